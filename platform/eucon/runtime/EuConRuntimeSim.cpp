// A simulated EuCon runtime: it answers every call with 0 (or a failure a test asked for), keeps a log of
// the calls, and delivers surface events on a thread of its own, only to registered processors. With
// "EUCON_SURFACE_PORT" set it connects to a surface simulator on 127.0.0.1 at start: lines from the surface
// are events, and every text a display or knob cell is given goes back to it as a line.
#include "EuConRuntimeAbi.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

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

// One surface event, held by value so that it can wait in the queue after the caller has returned.
// A confirmation uses the numbers and the value but not the record.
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
    // Signalled by run after each event, for EuRuntimeSim_Drain to wait on.
    std::condition_variable idle;
    std::vector<std::string> log;
    // Return codes to hand out, by operation name; each is used up by the next call of that
    // operation.
    std::map<std::string, int> failures;
    std::set<unsigned long long> registered;
    std::deque<Event> queue;
    // True from the moment an event leaves the queue until its callback has returned. Without it
    // an empty queue could be mistaken for finished delivery.
    bool busy = false;
    bool running = false;
    std::thread thread;
    // When both locks are needed this one is taken first, as run and UnregisterProcessor do; the
    // opposite order could deadlock.
    std::mutex deliverMutex; // held while a callback runs
    EuRuntimePrimitiveFn callback = nullptr;
    void* context = nullptr;
    std::vector<std::string> confirmed; // values after confirmation

    // What the surface link needs to name a control: its processor, number and array member.
    std::map<unsigned long long, unsigned long long> primitiveControl, controlProcessor, arrayOf;
    // Keyed by the handle of the control: its number from attribute 35, and its position in the
    // array it was pushed into.
    std::map<unsigned long long, long long> number, member;
    std::map<unsigned long long, std::string> names;
    // Lets a line from the surface name a processor by text. It is filled at RegisterProcessor
    // with the name known at that moment, so the name attribute has to be set before registering.
    std::map<std::string, unsigned long long> processors;
    // The connected socket, or -1 without a surface, in which case texts are not sent anywhere.
    int surface = -1;
    std::thread reader;
};

Sim& sim()
{
    static Sim* instance = new Sim; // outlives static destruction of its users
    return *instance;
}

// Gives up silently when the connection fails, so a lost surface does not turn the client's call
// into an error.
void sendToSurface(Sim& s, std::string const& line)
{
    if (s.surface < 0)
        return;
    std::size_t done = 0;
    while (done < line.size()) {
        // May accept only part of the line: if 4 of 10 bytes are taken, the next round goes on
        // from the fifth. MSG_NOSIGNAL makes a closed connection an error result instead of a
        // SIGPIPE that would end the process.
        ssize_t const sent = ::send(s.surface, line.data() + done, line.size() - done, MSG_NOSIGNAL);
        if (sent <= 0)
            return;
        done += std::size_t(sent);
    }
}

// Tracks the objects the client declares; called with the log lock held.
void track(Sim& s, std::string const& op, unsigned long long object, long long const* args, int argc,
           std::string const& text)
{
    // Arguments the caller did not pass read as 0, so a short call does not read past the array.
    auto arg = [&](int i) { return i < argc ? args[i] : 0; };
    if (op == "GetPrimitive")
        s.primitiveControl[(unsigned long long)arg(1)] = object;
    else if (op == "SetAttribute" && arg(0) == 35)
        s.number[object] = arg(1);
    else if (op == "SetAttributeText" && arg(0) == 5)
        s.names[object] = text;
    else if (op == "AddControl")
        s.controlProcessor[(unsigned long long)arg(0)] = object;
    else if (op == "PushBack") {
        // The first argument is the handle of the cell or key, the second its member number; the
        // object is the array.
        s.arrayOf[(unsigned long long)arg(0)] = object;
        s.member[(unsigned long long)arg(0)] = arg(1);
    } else if (op == "RegisterProcessor")
        s.processors[s.names[(unsigned long long)arg(0)]] = (unsigned long long)arg(0);
    else if (op == "ChangeText" && s.surface >= 0) {
        // The text is set on a primitive, but the surface knows controls. The path goes from the
        // primitive to its control, then to the array if the control is in one, because AddControl
        // recorded the array and not its cells.
        auto const control = s.primitiveControl.find(object);
        if (control == s.primitiveControl.end())
            return;
        unsigned long long owner = control->second;
        auto const array = s.arrayOf.find(owner);
        long long const memberIndex = array == s.arrayOf.end() ? -1 : s.member[owner];
        if (array != s.arrayOf.end())
            owner = array->second;
        // A control outside an array is named by its number with member -1, an array cell by its
        // member with number -1. Control 7 of processor "Main" given "Vol" sends the fields Main,
        // 7, -1, Vol; the cell at position 2 sends Main, -1, 2, Vol.
        long long const controlNumber = array == s.arrayOf.end() && s.number.count(owner) ? s.number[owner] : -1;
        std::string const processor = s.names[s.controlProcessor[owner]];
        sendToSurface(s, "TEXT " + processor + "\t" + std::to_string(controlNumber) + "\t" +
                             std::to_string(memberIndex) + "\t" + text + "\n");
    }
}

// Declared ahead because surfaceLine uses it and its body stands further down.
void queueEvent(Sim& s, unsigned long long processor, int confirm, int event, unsigned int control,
                unsigned int member, unsigned int primitive, unsigned short value, int x, int y,
                unsigned short position);

// One line from the surface: "EVENT" or "CONFIRM", the processor's name, then tab-separated numbers.
void surfaceLine(Sim& s, std::string const& line)
{
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    bool const confirm = line.rfind("CONFIRM ", 0) == 0;
    if (!confirm && line.rfind("EVENT ", 0) != 0)
        return;
    std::vector<std::string> fields;
    std::string rest = line.substr(line.find(' ') + 1);
    // Cuts off one field at each tab; what remains after the last tab is the final field, added
    // below the loop.
    for (std::size_t tab; (tab = rest.find('\t')) != std::string::npos; rest = rest.substr(tab + 1))
        fields.push_back(rest.substr(0, tab));
    fields.push_back(rest);
    // A confirmation has the processor name, control, member, primitive and value. An event has
    // the name, event, control, member, primitive, value, x, y and position. Lines with any other
    // count are ignored, which keeps the indexes into n below within range.
    std::size_t const wanted = confirm ? 5 : 9;
    if (fields.size() != wanted)
        return;
    std::vector<long long> n;
    // Starts at 1 because field 0 is the name. A field that is not a number counts as 0.
    for (std::size_t i = 1; i < fields.size(); ++i)
        n.push_back(std::strtoll(fields[i].c_str(), nullptr, 10));
    unsigned long long processor = 0;
    {
        // Held only for the lookup: queueEvent takes the same lock itself.
        std::lock_guard<std::mutex> lock(s.mutex);
        auto const it = s.processors.find(fields[0]);
        if (it == s.processors.end())
            return;
        processor = it->second;
    }
    if (confirm)
        queueEvent(s, processor, 1, 0, unsigned(n[0]), unsigned(n[1]), unsigned(n[2]), (unsigned short)n[3], 0, 0, 0);
    else
        queueEvent(s, processor, 0, int(n[0]), unsigned(n[1]), unsigned(n[2]), unsigned(n[3]), (unsigned short)n[4],
                   int(n[5]), int(n[6]), (unsigned short)n[7]);
}

// Body of the reader thread. It ends when recv reports a closed or failed connection, which
// Destroy brings about by shutting the socket down.
void readSurface(int fd)
{
    std::string pending;
    char buffer[4096];
    for (;;) {
        ssize_t const got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            return;
        // TCP does not keep line boundaries. A piece such as "EVE" stays here until the rest and
        // its newline arrive, and one read may also complete several lines.
        pending.append(buffer, std::size_t(got));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
            surfaceLine(sim(), pending.substr(0, end));
    }
}

// One attempt at the surface simulator on 127.0.0.1, when a port is set.
void connectSurface(Sim& s)
{
    char const* port = std::getenv("EUCON_SURFACE_PORT");
    // Text that is not a number gives 0 and is treated like an unset port, so the runtime starts
    // without a surface.
    int const number = port ? std::atoi(port) : 0;
    if (number <= 0 || number > 65535)
        return;
    int const fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(number));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return;
    }
    // The caller holds the log lock, so the reader's first processor lookup waits until this setup
    // is complete.
    s.surface = fd;
    s.reader = std::thread(readSurface, fd);
}

// Body of the delivery thread: takes events one at a time in the order they were queued and runs
// the callback for each.
void run()
{
    Sim& s = sim();
    std::unique_lock<std::mutex> lock(s.mutex);
    for (;;) {
        s.wake.wait(lock, [&] { return !s.running || !s.queue.empty(); });
        // Stopping does not cut the queue short: events still waiting are delivered first, and the
        // loop ends once none is left.
        if (s.queue.empty() && !s.running)
            break;
        Event e = s.queue.front();
        s.queue.pop_front();
        s.busy = true;
        bool const known = s.registered.count(e.processor) != 0;
        // Released for the callback, because client code may call EuRuntime_Call from it, and that
        // takes this lock.
        lock.unlock();
        {
            std::lock_guard<std::mutex> deliver(s.deliverMutex);
            if (known && s.callback) {
                if (e.confirm) {
                    // The callback may change this copy through the pointer; what it leaves is
                    // logged as the confirmed value.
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

// Takes the log lock itself, so callers must not hold it.
void queueEvent(Sim& s, unsigned long long processor, int confirm, int event, unsigned int control,
                unsigned int member, unsigned int primitive, unsigned short value, int x, int y,
                unsigned short position)
{
    // The empty braces zero the whole record, so bytes not written below are 0. The copies put x
    // in bytes 4 to 7, y in 8 to 11 and the position in 88 and 89, whatever the alignment of the
    // array.
    Event e{processor, confirm, event, control, member, primitive, value, {}};
    std::memcpy(e.record + 4, &x, 4);
    std::memcpy(e.record + 8, &y, 4);
    std::memcpy(e.record + 88, &position, 2);
    std::lock_guard<std::mutex> lock(s.mutex);
    s.queue.push_back(e);
    s.wake.notify_all();
}

} // namespace

extern "C" {

// Every operation goes through here in the same order: it is logged and tracked, then a requested
// failure is looked up, and only then does it take effect. A call made to fail therefore shows in
// the log but starts, stops or registers nothing.
__attribute__((visibility("default"))) int EuRuntime_Call(char const* operation, unsigned long long object,
                                                          long long const* args, int argc, char const* text)
{
    Sim& s = sim();
    std::string const op = operation ? operation : "";
    std::ostringstream line;
    line << op << " #" << object;
    // Gives lines such as: SetAttribute #3 35,7,0 for object 3 with three arguments. Text, if
    // there is some, follows in quotes.
    for (int i = 0; i < argc; ++i)
        line << (i ? "," : " ") << args[i];
    if (text && *text)
        line << " \"" << text << '"';
    int result = 0;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.log.push_back(line.str());
        track(s, op, object, args, argc, text ? text : "");
        auto const failure = s.failures.find(op);
        if (failure != s.failures.end()) {
            result = failure->second;
            // Removed once used, so the following call of the same operation succeeds again.
            s.failures.erase(failure);
        }
    }
    if (result != 0)
        return result;
    if (op == "EuConManager::Initialize") {
        std::lock_guard<std::mutex> lock(s.mutex);
        // Calling Initialize again while the runtime runs starts no second thread and no second
        // connection.
        if (!s.running) {
            s.running = true;
            s.thread = std::thread(run);
            connectSurface(s);
        }
    } else if (op == "EuConManager::Destroy") {
        std::thread worker;
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            s.running = false;
            s.wake.notify_all();
            // Moved out so that the join can happen after the lock is released; run needs that
            // lock to see the stop and finish.
            worker = std::move(s.thread);
        }
        if (worker.joinable() && worker.get_id() != std::this_thread::get_id())
            worker.join();
        std::thread reader;
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            // Wakes the reader from a blocking recv. The descriptor is closed only after the join,
            // since its number could otherwise be reused while the reader still reads from it.
            if (s.surface >= 0)
                ::shutdown(s.surface, SHUT_RDWR);
            reader = std::move(s.reader);
        }
        if (reader.joinable())
            reader.join();
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.surface >= 0)
            ::close(s.surface);
        s.surface = -1;
        s.registered.clear();
        // The reader ends after the delivery thread, so it may have queued events that nobody
        // would deliver; they are discarded.
        s.queue.clear();
        s.processors.clear();
    } else if (op == "RegisterProcessor" && argc > 0) {
        std::lock_guard<std::mutex> lock(s.mutex);
        // The object of the call is the node; the processor is the first argument.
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
    // Waits for a running callback, so once this returns the previous function is no longer
    // called. For the same reason it must not be called from inside a callback.
    std::lock_guard<std::mutex> deliver(s.deliverMutex);
    s.callback = callback;
    s.context = context;
}

__attribute__((visibility("default"))) int EuRuntime_Version(char* text, int size, int* numbers)
{
    // Pads with zeros but adds no terminator when the text fills the whole size, so the caller has
    // to keep a zero byte beyond it. The numbers array needs room for four values.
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
    // A second request for the same operation before it is called replaces the first code.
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
    // The size the full text needs, terminator included, even if the buffer was too small or null.
    // A caller can ask for the size first, without clearing, and then fetch the text.
    return int(all.size()) + 1;
}

// Queues one surface event; x and y land at bytes 4 and 8, the knob position at byte 88.
__attribute__((visibility("default"))) void EuRuntimeSim_Inject(unsigned long long processor, int confirm,
                                                                int event, unsigned int control,
                                                                unsigned int member, unsigned int primitive,
                                                                unsigned short value, int x, int y,
                                                                unsigned short position)
{
    queueEvent(sim(), processor, confirm, event, control, member, primitive, value, x, y, position);
}

// Waits until every queued event has been delivered; the confirmed values so far, comma-separated.
__attribute__((visibility("default"))) int EuRuntimeSim_Drain(char* confirmed, int size)
{
    Sim& s = sim();
    std::unique_lock<std::mutex> lock(s.mutex);
    // Also satisfied when the runtime is not running, as no thread would then empty the queue.
    // Calling this from a callback would wait forever, since busy stays true until that callback
    // returns.
    s.idle.wait(lock, [&] { return !s.running || (s.queue.empty() && !s.busy); });
    std::string all;
    for (auto const& v : s.confirmed)
        all += (all.empty() ? "" : ",") + v;
    // Emptied on each call, so the next one reports only values confirmed after this one.
    s.confirmed.clear();
    if (confirmed && size > 0) {
        std::strncpy(confirmed, all.c_str(), std::size_t(size - 1));
        confirmed[size - 1] = 0;
    }
    return 0;
}
}
