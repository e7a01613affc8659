#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>

// Events to other applications, addressed by application signature. No receiving application runs on
// this platform: every event is recorded, so a caller can see what it would have sent, and the send
// answers that the application is not running.
namespace zarn::os {

typedef std::uint32_t OSType;

// A four-character code, its first character in the most significant byte.
constexpr OSType fourCharCode(char const (&code)[5])
{
    return (OSType(std::uint8_t(code[0])) << 24) | (OSType(std::uint8_t(code[1])) << 16) |
           (OSType(std::uint8_t(code[2])) << 8) | OSType(std::uint8_t(code[3]));
}

enum AppleEventStatus : int
{
    AppleEventOk = 0,
    AppleEventProcessNotFound = -600,
    AppleEventDescriptorNotFound = -1701,
};

struct AppleEventParameter
{
    OSType keyword = 0;
    OSType type = 0;
    QByteArray data;
};

// What one send handed over.
struct SentAppleEvent
{
    OSType targetSignature = 0;
    OSType eventClass = 0;
    OSType eventId = 0;
    int sendMode = 0;
    QList<AppleEventParameter> parameters;
};

class AppleEvent
{
public:
    AppleEvent() = default;
    AppleEvent(OSType targetSignature, OSType eventClass, OSType eventId);

    void putParameter(OSType keyword, OSType type, QByteArray const& data);
    // AppleEventDescriptorNotFound when the event holds no parameter of that keyword and type.
    int getParameter(OSType keyword, OSType type, QByteArray& data) const;

    // Records the event and answers AppleEventProcessNotFound; the reply, when given, stays empty.
    int send(int sendMode, int priority, long timeout, AppleEvent* reply) const;

private:
    SentAppleEvent m_event;
};

// The events sent in this process, oldest first; safe from any thread.
QList<SentAppleEvent> sentAppleEvents();
void clearSentAppleEvents();

} // namespace zarn::os
