/*
 * Builds form-encoded hits from tables of parameter slots and posts them through a libcurl multi
 * handle. setParameter() fills the persistent table and sendTracking() the per-hit one;
 * assembleQueryString() merges both in slot order. HTTPenqueue() then adds the body as a pending
 * transfer, and HTTPflush() drives the pending transfers and frees them. The persistent table is
 * shared between threads under persistentLock, while the per-hit table, the query and the curl
 * handles are used without a lock.
 */
#include "core/UATracker.h"

#include <curl/curl.h>

#include <cstdio>

namespace {

// Indexed by field number, so the order has to match trackingField: entry 13, "sc", belongs to
// UA_SESSION_CONTROL.
char const* const kFirstSlotNames[59] = {
    "t",  "v",  "tid", "cid", "uid", "aip", "dp",  "dt",  "dl",  "dh",  "dr",  "de",  "qt",   "sc", "cn",
    "cs", "cm", "ck",  "cc",  "ci",  "sr",  "vp",  "sd",  "ul",  "an",  "av",  "aid", "aiid", "cd", "cd",
    "ec", "ea", "el",  "ev",  "ni",  "sa",  "sn",  "st",  "exd", "exf", "ti",  "ta",  "tr",   "ts", "tt",
    "cu", "ic", "in",  "iv",  "ip",  "iq",  "utc", "utv", "utl", "utt", "dns", "pdt", "rrt",  "tcp"};

char const* const kHitTypeNames[9] = {"pageview", "screenview", "screenview", "event",    "trans",
                                      "item",     "timing",     "social",     "exception"};

size_t curl_null_data_handler(char*, size_t size, size_t count, void*)
{
    // Discards the reply. libcurl treats a count other than the one it passed as a write error,
    // and without a handler it would print the reply to standard output.
    return size * count;
}

// Takes no lock itself; setParameter() holds persistentLock around it. A later value for the same
// slot replaces the earlier one, and a field without a slot is ignored.
void setParameterCore(std::array<UAParameter_t, UA_MAX_PARAMETERS>& parameters, UATracker_t const& tracker,
                      int field, unsigned slotId, std::string const& value)
{
    int const slot = slotIndex(field, slotId);
    if (slot < 0)
        return;
    parameters[size_t(slot)] = {field, slotId, tracker.slotNames[size_t(slot)], value};
}

void releasePending(UATracker_t* tracker)
{
    for (void* easy : tracker->pending) {
        // libcurl wants an easy handle removed from its multi handle before it is cleaned up.
        curl_multi_remove_handle(static_cast<CURLM*>(tracker->multiHandle), static_cast<CURL*>(easy));
        curl_easy_cleanup(static_cast<CURL*>(easy));
    }
    tracker->pending.clear();
}

void performAll(UATracker_t* tracker)
{
    auto* multi = static_cast<CURLM*>(tracker->multiHandle);
    int running = 0;
    // Blocks until no transfer is running; the timeouts set in HTTPenqueue() limit how long one
    // can last. The poll sleeps up to 100 ms for socket activity, so the loop does not spin.
    do {
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            break;
        if (running > 0)
            curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    } while (running > 0);
}

void HTTPsetup(UATracker_t* tracker)
{
    CURLM* multi = curl_multi_init();
    if (multi)
        curl_multi_setopt(multi, CURLMOPT_PIPELINING, long(CURLPIPE_MULTIPLEX));
    tracker->multiHandle = multi;
    tracker->pending.clear();
}

void HTTPflush(UATracker_t* tracker)
{
    if (!tracker->multiHandle)
        return;
    performAll(tracker);
    releasePending(tracker);
}

void HTTPcleanup(UATracker_t* tracker)
{
    HTTPflush(tracker);
    if (tracker->multiHandle)
        curl_multi_cleanup(static_cast<CURLM*>(tracker->multiHandle));
    // With the handle null, removeTracker() does not clean it up a second time and later hits are
    // not queued.
    tracker->multiHandle = nullptr;
}

void HTTPenqueue(UATracker_t* tracker, std::string const& url, std::string const& userAgent,
                 std::string const& query)
{
    if (!tracker->multiHandle || url.empty())
        return;
    // The eleventh hit first performs the ten that wait, and then starts a new queue.
    if (tracker->pending.size() >= size_t(UA_MAX_QUEUE_LEN))
        HTTPflush(tracker);
    CURL* easy = curl_easy_init();
    if (!easy)
        return;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    // Makes the request a POST and copies the body, which has to outlive the call: sendTracking()
    // clears the query while the transfer may still be waiting.
    curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, query.c_str());
    curl_easy_setopt(easy, CURLOPT_USERAGENT, userAgent.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, curl_null_data_handler);
    // Keeps libcurl from using signals for its timeouts, which would not suit a program with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // A slow endpoint must not hold the sender (and the exit that joins it) for long.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, 10000L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_multi_add_handle(static_cast<CURLM*>(tracker->multiHandle), easy);
    tracker->pending.push_back(easy);
}

} // namespace

int slotIndex(int field, unsigned slotId)
{
    if (field >= 0 && field <= 58)
        return field;
    // Dimensions 1 to 200 take slots 59 to 258, and metrics 1 to 200 take slots 259 to 458, the
    // last one.
    if (field == UA_CUSTOM_DIMENSION && slotId >= 1 && slotId <= 200)
        return int(slotId) + 58;
    if (field == UA_CUSTOM_METRIC && slotId >= 1 && slotId <= 200)
        return int(slotId) + 258;
    return -1;
}

void initTracker(UATracker_t* tracker, std::string const& trackingId, std::string const& clientId,
                 std::string const& userId)
{
    tracker->configured = true;
    for (int i = 0; i < 9; ++i)
        tracker->hitTypeNames[size_t(i)] = kHitTypeNames[i];
    for (int i = 0; i < UA_MAX_PARAMETERS; ++i) {
        char name[8];
        if (i < 59)
            std::snprintf(name, sizeof(name), "%s", kFirstSlotNames[i]);
        else if (i < 259)
            std::snprintf(name, sizeof(name), "cd%d", i - 58);
        else
            std::snprintf(name, sizeof(name), "cm%d", i - 258);
        // Filled before the setParameter() calls below, which copy the name into the slot; a
        // parameter with an empty name is left out of the query.
        tracker->slotNames[size_t(i)] = name;
    }
    tracker->query.clear();
    HTTPsetup(tracker);
    setParameter(tracker, UA_VERSION_NUMBER, 0, "1");
    setParameter(tracker, UA_TRACKING_ID, 0, trackingId);
    setParameter(tracker, UA_CLIENT_ID, 0, clientId);
    setParameter(tracker, UA_USER_ID, 0, userId);
    setTrackerOption(tracker, UA_OPTION_QUEUE, true);
}

UATracker_t* createTracker(std::string const& trackingId, std::string const& clientId,
                           std::string const& userId)
{
    auto* tracker = new UATracker_t;
    initTracker(tracker, trackingId, clientId, userId);
    return tracker;
}

void cleanTracker(UATracker_t* tracker)
{
    if (tracker && tracker->configured)
        HTTPcleanup(tracker);
}

void removeTracker(UATracker_t* tracker)
{
    if (!tracker)
        return;
    cleanTracker(tracker);
    // An unconfigured tracker drops its transfers without performing them.
    if (tracker->multiHandle) {
        releasePending(tracker);
        curl_multi_cleanup(static_cast<CURLM*>(tracker->multiHandle));
    }
    delete tracker;
}

void setTrackerOption(UATracker_t* tracker, UATrackerOption_t option, bool value)
{
    if (tracker && option >= 0 && option < UA_MAX_OPTIONS)
        tracker->options[size_t(option)] = value;
}

void setParameter(UATracker_t* tracker, int field, unsigned slotId, std::string const& value)
{
    if (!tracker)
        return;
    std::lock_guard<std::mutex> lock(tracker->persistentLock);
    setParameterCore(tracker->persistent, *tracker, field, slotId, value);
}

void setParameters(UATracker_t* tracker, UAOptions_t const& options)
{
    for (UAOptionNode_t const& node : options.options) {
        if (node.field > 0)
            setParameter(tracker, node.field, node.slotId, node.value);
    }
}

// Turns "a b/" into "a+b%2f". Running out of room cuts the value short but still returns true.
bool urlencode_put(std::string& out, std::string const& value, std::size_t room)
{
    static char const hex[] = "0123456789abcdef";
    for (unsigned char const c : value) {
        bool const plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           c == '-' || c == '.' || c == '~';
        if (c == ' ' || plain) {
            if (room < 1)
                return true;
            out += c == ' ' ? '+' : char(c);
            room -= 1;
        } else if (c >= 33 || c == '\t' || c == '\n' || c == '\r') {
            // An escape is written whole or not at all, so the output never ends in half of one.
            if (room < 3)
                return true;
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
            room -= 3;
        } else {
            // Any other control character ends the value.
            if (room >= 1)
                out += '*';
            return false;
        }
    }
    return true;
}

std::string assembleQueryString(UATracker_t const& tracker)
{
    std::string query;
    std::size_t const capacity = UA_MAX_QUERY_LEN - 1;
    std::lock_guard<std::mutex> lock(tracker.persistentLock);
    for (int slot = 0; slot < UA_MAX_PARAMETERS; ++slot) {
        UAParameter_t const& hit = tracker.perHit[size_t(slot)];
        UAParameter_t const& persistent = tracker.persistent[size_t(slot)];
        // An empty per-hit value does not hide the persistent one; the slot falls back to it.
        bool const useHit = !hit.name.empty() && !hit.value.empty();
        std::string const& name = useHit ? hit.name : persistent.name;
        std::string const& value = useHit ? hit.value : persistent.value;
        if (name.empty() || value.empty())
            continue;
        // Counts the name, the "=" and, past slot 0, the "&": "tid" needs 5 bytes. A parameter
        // whose head does not fit is skipped, but a later one with a shorter name may still go in.
        // The check also keeps the room passed to urlencode_put() from wrapping below zero.
        std::size_t const head = name.size() + 1 + (slot == 0 ? 0 : 1);
        if (query.size() + head > capacity)
            continue;
        // Slot 0 holds the hit type, which sendTracking() sets before building the query, so each
        // later parameter has something to follow.
        if (slot != 0)
            query += '&';
        query += name;
        query += '=';
        urlencode_put(query, value, capacity - query.size());
    }
    return query;
}

void sendTracking(UATracker_t* tracker, trackingType type, UAOptions_t const& options)
{
    if (!tracker || type < 0 || type > 8)
        return;
    for (UAOptionNode_t const& node : options.options) {
        if (node.field > 0)
            setParameterCore(tracker->perHit, *tracker, node.field, node.slotId, node.value);
    }
    setParameterCore(tracker->perHit, *tracker, UA_HIT_TYPE, 0, tracker->hitTypeNames[size_t(type)]);
    tracker->query = assembleQueryString(*tracker);
    HTTPenqueue(tracker, tracker->endpoint, tracker->userAgent, tracker->query);
    // Without queueing the hit is performed before this returns; otherwise it waits for a full
    // queue or for cleanTracker().
    if (!tracker->options[UA_OPTION_QUEUE])
        HTTPflush(tracker);
    tracker->query.clear();
    // Each hit carries only its own parameters: nothing set for this one travels with the next.
    for (UAParameter_t& parameter : tracker->perHit)
        parameter = UAParameter_t();
}
