/*
 * Supplies the camera-control library with what it needs from its host: heap memory, two locks,
 * logging, random numbers and a millisecond clock. The locks and the random engine are shared by
 * the whole process.
 */
#include "camera/protocol/host/mvn_hooks.h"

#include "core/Logger.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <random>

namespace {

// Created before main runs and destroyed at exit; recursive because callbacks call back in.
std::recursive_mutex g_locks[2];

// The engine changes its state on each draw, so mvn_rand holds the mutex while drawing.
struct RandomSource
{
    std::mutex mutex;
    std::mt19937 engine;
    std::uniform_int_distribution<int> distribution{0, 2147483647};

    RandomSource()
    {
        // Client ids must differ between processes started in the same second.
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), unsigned(std::time(nullptr))};
        engine.seed(seed);
    }
};

RandomSource& randomSource()
{
    // Built on first use; the language makes this initialisation happen once even when threads
    // race for it.
    static RandomSource source;
    return source;
}

} // namespace

extern "C" {

void* mvn_malloc(size_t size)
{
    return std::malloc(size);
}

void mvn_free(void* pointer)
{
    std::free(pointer);
}

void mvn_mutex_lock(int lock_id)
{
    // Lock and unlock ignore the same ids, so a pair with an unknown id stays balanced.
    if (lock_id == 0 || lock_id == 1)
        g_locks[lock_id].lock();
}

void mvn_mutex_unlock(int lock_id)
{
    if (lock_id == 0 || lock_id == 1)
        g_locks[lock_id].unlock();
}

void mvn_log(int level, void* connection, const char* text)
{
    (void)connection;
    if (!text)
        return;
    // Levels other than 0 and 1 are dropped here.
    if (level == 0)
        Logger::Instance().log(4, "MVN Error: %s", text);
    else if (level == 1)
        Logger::Instance().log(4, "MVN Warning: %s", text);
}

int mvn_rand(void)
{
    RandomSource& source = randomSource();
    std::lock_guard<std::mutex> guard(source.mutex);
    return source.distribution(source.engine);
}

uint32_t mvn_timestamp(void)
{
    using namespace std::chrono;
    std::time_t now = system_clock::to_time_t(system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    long long const offset = local.tm_gmtoff;
    long long const ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    // Local wall-clock milliseconds cut to 32 bits. The value wraps about every 49.7 days and
    // jumps when the clock or the UTC offset changes.
    return uint32_t(uint64_t(ms + offset * 1000));
}

} // extern "C"

std::string key_action_to_string(key_action_t action)
{
    return std::to_string(action);
}
