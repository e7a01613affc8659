/*
 * Keeps events in memory instead of delivering them. An AppleEvent gathers its address and
 * parameters in a SentAppleEvent; send appends a copy with the send mode to one process-wide list,
 * which sentAppleEvents copies out and clearSentAppleEvents empties. All three take the same mutex
 * around the list.
 */
#include "platform/os/AppleEvents.h"

#include <mutex>

namespace zarn::os {

namespace {

std::mutex& sentMutex()
{
    static std::mutex mutex;
    return mutex;
}

QList<SentAppleEvent>& sentList()
{
    static QList<SentAppleEvent> list;
    return list;
}

} // namespace

AppleEvent::AppleEvent(OSType targetSignature, OSType eventClass, OSType eventId)
{
    m_event.targetSignature = targetSignature;
    m_event.eventClass = eventClass;
    m_event.eventId = eventId;
}

void AppleEvent::putParameter(OSType keyword, OSType type, QByteArray const& data)
{
    // A keyword is held at most once: putting it again replaces type and data and keeps its place
    // in the order.
    for (AppleEventParameter& parameter : m_event.parameters) {
        if (parameter.keyword == keyword) {
            parameter.type = type;
            parameter.data = data;
            return;
        }
    }
    m_event.parameters.append(AppleEventParameter{keyword, type, data});
}

int AppleEvent::getParameter(OSType keyword, OSType type, QByteArray& data) const
{
    for (AppleEventParameter const& parameter : m_event.parameters) {
        // The type must match exactly, as nothing is converted; on a miss the caller's data stays
        // untouched.
        if (parameter.keyword == keyword && parameter.type == type) {
            data = parameter.data;
            return AppleEventOk;
        }
    }
    return AppleEventDescriptorNotFound;
}

int AppleEvent::send(int sendMode, int priority, long timeout, AppleEvent* reply) const
{
    (void)priority;
    (void)timeout;
    SentAppleEvent event = m_event;
    event.sendMode = sendMode;
    {
        std::lock_guard<std::mutex> lock(sentMutex());
        sentList().append(event);
    }
    if (reply)
        *reply = AppleEvent();
    return AppleEventProcessNotFound;
}

QList<SentAppleEvent> sentAppleEvents()
{
    std::lock_guard<std::mutex> lock(sentMutex());
    return sentList();
}

void clearSentAppleEvents()
{
    std::lock_guard<std::mutex> lock(sentMutex());
    sentList().clear();
}

} // namespace zarn::os
