#pragma once

#include <array>
#include <mutex>
#include <string>
#include <vector>

// A client of the measurement protocol (version 1) used by the logger's usage analytics: each hit is
// one POST whose body is a form-encoded parameter list.

// Hit kinds; the text of each is sent as the "t" parameter.
enum trackingType : int
{
    UA_PAGEVIEW = 0,
    UA_APPVIEW = 1,
    UA_SCREENVIEW = 2,
    UA_EVENT = 3,
    UA_TRANSACTION = 4,
    UA_TRANSACTION_ITEM = 5,
    UA_TIMING = 6,
    UA_SOCIAL = 7,
    UA_EXCEPTION = 8,
};

// Parameter fields; 0 to 58 are slot indices, 60 and 61 select a custom dimension or metric by slot id.
enum trackingField : int
{
    UA_HIT_TYPE = 0,
    UA_VERSION_NUMBER = 1,
    UA_TRACKING_ID = 2,
    UA_CLIENT_ID = 3,
    UA_USER_ID = 4,
    UA_ANONYMIZE_IP = 5,
    UA_SESSION_CONTROL = 13,
    UA_SCREEN_RESOLUTION = 20,
    UA_USER_LANGUAGE = 23,
    UA_APP_NAME = 24,
    UA_APP_VERSION = 25,
    UA_APP_ID = 26,
    UA_SCREEN_NAME = 29,
    UA_EVENT_CATEGORY = 30,
    UA_EVENT_ACTION = 31,
    UA_EVENT_LABEL = 32,
    UA_EVENT_VALUE = 33,
    UA_EXCEPTION_DESCRIPTION = 38,
    UA_EXCEPTION_FATAL = 39,
    UA_CUSTOM_DIMENSION = 60,
    UA_CUSTOM_METRIC = 61,
};

enum UATrackerOption_t : int
{
    UA_OPTION_QUEUE = 0,
    UA_MAX_OPTIONS = 1,
};

constexpr int UA_MAX_PARAMETERS = 459;
constexpr int UA_MAX_QUERY_LEN = 4096;
constexpr int UA_MAX_QUEUE_LEN = 10;

struct UAParameter_t
{
    int field = -1;
    unsigned slotId = 0;
    std::string name;
    std::string value;
};

struct UAOptionNode_t
{
    int field = 0;
    unsigned slotId = 0;
    std::string value;
};

// The options of one hit; nodes with a field of 0 or below are ignored (so "t" cannot be set here).
struct UAOptions_t
{
    std::array<UAOptionNode_t, UA_MAX_PARAMETERS> options;
};

struct UATracker_t
{
    bool configured = false;
    std::array<bool, UA_MAX_OPTIONS> options{};
    // Written on the GUI thread while the sender builds hits from them.
    mutable std::mutex persistentLock;
    std::array<UAParameter_t, UA_MAX_PARAMETERS> persistent;
    std::array<UAParameter_t, UA_MAX_PARAMETERS> perHit;
    std::array<std::string, UA_MAX_PARAMETERS> slotNames;
    std::array<std::string, 9> hitTypeNames;
    std::string userAgent;
    // Where hits go; with none, nothing is sent.
    std::string endpoint;
    std::string query;
    void* multiHandle = nullptr;
    std::vector<void*> pending;
};

UATracker_t* createTracker(std::string const& trackingId, std::string const& clientId,
                           std::string const& userId);
void initTracker(UATracker_t* tracker, std::string const& trackingId, std::string const& clientId,
                 std::string const& userId);
// Performs what the queue holds (when configured), then frees the tracker.
void removeTracker(UATracker_t* tracker);
void cleanTracker(UATracker_t* tracker);
void setTrackerOption(UATracker_t* tracker, UATrackerOption_t option, bool value);
void setParameter(UATracker_t* tracker, int field, unsigned slotId, std::string const& value);
void setParameters(UATracker_t* tracker, UAOptions_t const& options);
void sendTracking(UATracker_t* tracker, trackingType type, UAOptions_t const& options);

// The slot a field and slot id select, -1 when none.
int slotIndex(int field, unsigned slotId);
// The body of the hit built from the per-hit and persistent parameters, at most UA_MAX_QUERY_LEN - 1 bytes.
std::string assembleQueryString(UATracker_t const& tracker);
// Form-encodes value into out, using at most room bytes; false when a control character ended it.
bool urlencode_put(std::string& out, std::string const& value, std::size_t room);
