#pragma once
// A log sink that acts once when the program logs a line holding a text, on the thread that logs it: a file
// changed when an export says its frame is complete is changed before the frames after it are built.

#include "core/Logger.h"

#include <QByteArray>

#include <atomic>
#include <cstring>
#include <functional>
#include <utility>

namespace pellix::test {

class ActAtLogLine : public LogSink
{
public:
    // The act answers whether it was done; it is tried again at the next such line until it is.
    ActAtLogLine(QByteArray text, std::function<bool()> act) : mText(std::move(text)), mAct(std::move(act)) {}
    void log(int, char const* line, char const*) override
    {
        if (!mDone && !mDisarmed && std::strstr(line, mText.constData()))
            mDone = mAct();
    }
    void flush() override {}
    bool done() const { return mDone; }
    // The logger keeps its sinks: one whose case has ended acts no more.
    void disarm() { mDisarmed = true; }

private:
    QByteArray mText;
    std::function<bool()> mAct;
    std::atomic<bool> mDone{false};
    std::atomic<bool> mDisarmed{false};
};

} // namespace pellix::test
