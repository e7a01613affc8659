#pragma once

#include <QElapsedTimer>

#include <string>

// One named step of a program's shut-down, timed from construction to destruction: a step that takes
// longer than half a second is logged with its time, so a slow exit names the step that held it. Made and
// ended on the thread that shuts down.
class ShutDownStep
{
public:
    static constexpr qint64 SlowMilliseconds = 500;

    explicit ShutDownStep(std::string name);
    ~ShutDownStep();
    ShutDownStep(ShutDownStep const&) = delete;
    ShutDownStep& operator=(ShutDownStep const&) = delete;

    // Runs one step under its name.
    template <class F> static void run(std::string name, F&& step)
    {
        ShutDownStep const timed(std::move(name));
        step();
    }

private:
    std::string m_name;
    QElapsedTimer m_took;
};
