#pragma once
// A preferences file of its own, the simulated runtime, a receiver in the main window's place and a copy
// of every log line.
#include "EuConRuntimeSim.h"
#include "prefs/PreferencesTestSupport.h"
#include "surfaces/ActionEventReceiver.h"
#include "surfaces/PLXActionEventHandler.h"
#include "surfaces/eucon/EuConDevice.h"
#include "surfaces/eucon/EuphonixNode.h"
#include "surfaces/eucon/ZarnColorProcessor.h"
#include "support/CapturingLogSink.h"

#include <QCoreApplication>

#include <boost/make_shared.hpp>

#include <memory>

struct Posted
{
    int type;
    double analogValue;
    bool pressed;
    bool operator==(Posted const&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, Posted const& p)
{
    return out << "{" << p.type << ", " << p.analogValue << ", " << p.pressed << "}";
}

class EuConFixture : public PreferencesTest
{
protected:
    using H = PLXActionEventHandler;

    EuConFixture()
    {
        Logger::Instance().setLogLevel(Logger::LevelVerbose);
        Logger::Instance().addSink(m_log);
        H::Instance().setActionEventTarget(&m_receiver);
    }
    ~EuConFixture() override { H::Instance().setActionEventTarget(nullptr); }

    // Delivers what is queued for the calling thread and empties the receiver, so each call
    // returns only the actions since the last one.
    std::vector<Posted> posted()
    {
        QCoreApplication::sendPostedEvents();
        std::vector<Posted> result;
        for (auto const& action : m_receiver.received)
            result.push_back({action.type, action.analogValue, action.pressed});
        m_receiver.received.clear();
        return result;
    }
    // The level of the first line holding the text, or -1.
    int loggedLevel(std::string const& text)
    {
        // Lines can also be logged from other threads, such as the runtime's.
        std::lock_guard<std::mutex> lock(m_log->mutex);
        for (auto const& line : m_log->lines)
            if (line.second.find(text) != std::string::npos)
                return line.first;
        return -1;
    }

    ScopedLoggerState m_loggerState;
    boost::shared_ptr<pellix::test::CapturingSink> m_log = boost::make_shared<pellix::test::CapturingSink>();
    ActionEventReceiver m_receiver;
    EuConRuntimeSim m_sim;
};
