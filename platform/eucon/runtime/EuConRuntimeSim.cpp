// A simulated EuCon runtime: it answers every call with 0 (or a failure a test asked for), keeps a log of
// the calls, and delivers surface events on a thread of its own, only to registered processors.
#include "EuConRuntimeAbi.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Event
{
    unsigned long long processor;
    int confirm;
    int event;
    unsigned int control, member, primitive;
    unsigned short value;
    unsigned char record[96];
};

struct Sim
{
    std::mutex mutex; // log, failures, queue
    std::condition_variable wake;
    std::condition_variable idle;
    std::vector<std::string> log;
    std::map<std::string, int> failures;
    std::set<unsigned long long> registered;
    std::deque<Event> queue;
    bool busy = false;
    bool running = false;
    std::thread thread;
    std::mutex deliverMutex; // held while a callback runs
    EuRuntimePrimitiveFn callback = nullptr;
    void* context = nullptr;
    std::vector<std::string> confirmed; // values after confirmation
};

Sim& sim()
{
    static Sim* instance = new Sim; // outlives static destruction of its users
    return *instance;
}

void run()
{
    Sim& s = sim();
    std::unique_lock<std::mutex> lock(s.mutex);
    for (;;) {
        s.wake.wait(lock, [&] { return !s.running || !s.queue.empty(); });
        if (s.queue.empty() && !s.running)
            break;
        Event e = s.queue.front();
        s.queue.pop_front();
        s.busy = true;
        bool const known = s.registered.count(e.processor) != 0;
        lock.unlock();
        {
            std::lock_guard<std::mutex> deliver(s.deliverMutex);
            if (known && s.callback) {
                if (e.confirm) {
                    unsigned short value = e.value;
                    s.callback(s.context, e.processor, 1, 0, e.control, e.member, e.primitive, &value, nullptr);
                    std::lock_guard<std::mutex> guard(s.mutex);
                    s.confirmed.push_back(std::to_string(value));
                } else {
                    s.callback(s.context, e.processor, 0, e.event, e.control, e.member, e.primitive, &e.value,
                               e.record);
                }
            }
        }
        lock.lock();
        s.busy = false;
        s.idle.notify_all();
    }
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int EuRuntime_Call(char const* operation, unsigned long long object,
                                                          long long const* args, int argc, char const* text)
{
    Sim& s = sim();
    std::string const op = operation ? operation : "";
    std::ostringstream line;
    line << op << " #" << object;
    for (int i = 0; i < argc; ++i)
        line << (i ? "," : " ") << args[i];
    if (text && *text)
        line << " \"" << text << '"';
    int result = 0;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.log.push_back(line.str());
        auto const failure = s.failures.find(op);
        if (failure != s.failures.end()) {
            result = failure->second;
            s.failures.erase(failure);
        }
    }
    if (result != 0)
        return result;
    if (op == "EuConManager::Initialize") {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.running) {
            s.running = true;
            s.thread = std::thread(run);
        }
    } else if (op == "EuConManager::Destroy") {
        std::thread worker;
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            s.running = false;
            s.wake.notify_all();
            worker = std::move(s.thread);
        }
        if (worker.joinable() && worker.get_id() != std::this_thread::get_id())
            worker.join();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.registered.clear();
        s.queue.clear();
    } else if (op == "RegisterProcessor" && argc > 0) {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.registered.insert((unsigned long long)args[0]);
    } else if (op == "UnregisterProcessor" && argc > 0) {
        // Waits for a callback in flight, so the processor can be deleted afterwards.
        std::lock_guard<std::mutex> deliver(s.deliverMutex);
        std::lock_guard<std::mutex> lock(s.mutex);
        s.registered.erase((unsigned long long)args[0]);
    }
    return 0;
}

__attribute__((visibility("default"))) void EuRuntime_SetCallback(EuRuntimePrimitiveFn callback, void* context)
{
    Sim& s = sim();
    std::lock_guard<std::mutex> deliver(s.deliverMutex);
    s.callback = callback;
    s.context = context;
}

__attribute__((visibility("default"))) int EuRuntime_Version(char* text, int size, int* numbers)
{
    std::strncpy(text, "Simulated EuCon", std::size_t(size));
    numbers[0] = 2;
    numbers[1] = 1;
    numbers[2] = 4;
    numbers[3] = 0;
    return 0;
}

// What tests drive.

__attribute__((visibility("default"))) void EuRuntimeSim_FailNext(char const* operation, int code)
{
    std::lock_guard<std::mutex> lock(sim().mutex);
    sim().failures[operation] = code;
}

// The log lines joined with newlines, and the log emptied when asked.
__attribute__((visibility("default"))) int EuRuntimeSim_TakeLog(char* buffer, int size, int clear)
{
    Sim& s = sim();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::string all;
    for (auto const& line : s.log)
        all += line + "\n";
    if (clear)
        s.log.clear();
    if (buffer && size > 0) {
        std::strncpy(buffer, all.c_str(), std::size_t(size - 1));
        buffer[size - 1] = 0;
    }
    return int(all.size()) + 1;
}

// Queues one surface event; x and y land at bytes 4 and 8, the knob position at byte 88.
__attribute__((visibility("default"))) void EuRuntimeSim_Inject(unsigned long long processor, int confirm,
                                                                int event, unsigned int control,
                                                                unsigned int member, unsigned int primitive,
                                                                unsigned short value, int x, int y,
                                                                unsigned short position)
{
    Event e{processor, confirm, event, control, member, primitive, value, {}};
    std::memcpy(e.record + 4, &x, 4);
    std::memcpy(e.record + 8, &y, 4);
    std::memcpy(e.record + 88, &position, 2);
    Sim& s = sim();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.queue.push_back(e);
    s.wake.notify_all();
}

// Waits until every queued event has been delivered; the confirmed values so far, comma-separated.
__attribute__((visibility("default"))) int EuRuntimeSim_Drain(char* confirmed, int size)
{
    Sim& s = sim();
    std::unique_lock<std::mutex> lock(s.mutex);
    s.idle.wait(lock, [&] { return !s.running || (s.queue.empty() && !s.busy); });
    std::string all;
    for (auto const& v : s.confirmed)
        all += (all.empty() ? "" : ",") + v;
    s.confirmed.clear();
    if (confirmed && size > 0) {
        std::strncpy(confirmed, all.c_str(), std::size_t(size - 1));
        confirmed[size - 1] = 0;
    }
    return 0;
}
}
