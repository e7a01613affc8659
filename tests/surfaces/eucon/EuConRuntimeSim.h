#pragma once
// The test side of our simulated EuCon runtime: its call log, failures on request and surface events
// delivered on the runtime's own thread.
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

class EuConRuntimeSim
{
public:
    // The simulated runtime beside the test program, made the one the client loads.
    static std::string path()
    {
        return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath().toStdString() + "/libEuCon2Sim.so";
    }

    EuConRuntimeSim()
    {
        ::setenv("EUCON_RUNTIME_PATH", path().c_str(), 1);
        m_library = ::dlopen(path().c_str(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_TRUE(m_library) << ::dlerror();
        m_takeLog = reinterpret_cast<TakeLog>(::dlsym(m_library, "EuRuntimeSim_TakeLog"));
        m_failNext = reinterpret_cast<FailNext>(::dlsym(m_library, "EuRuntimeSim_FailNext"));
        m_inject = reinterpret_cast<Inject>(::dlsym(m_library, "EuRuntimeSim_Inject"));
        m_drain = reinterpret_cast<Drain>(::dlsym(m_library, "EuRuntimeSim_Drain"));
        take(); // nothing left from an earlier test
        drain();
    }
    ~EuConRuntimeSim()
    {
        if (m_library)
            ::dlclose(m_library);
    }

    // The calls since the last take, one per line.
    QStringList take()
    {
        std::vector<char> buffer(std::size_t(m_takeLog(nullptr, 0, 0)) + 4096);
        m_takeLog(buffer.data(), int(buffer.size()), 1);
        return QString::fromUtf8(buffer.data()).split('\n', Qt::SkipEmptyParts);
    }
    void failNext(char const* operation, int code) { m_failNext(operation, code); }
    void event(unsigned long long processor, int type, unsigned control, unsigned member, unsigned primitive,
               unsigned short value, int x = 0, int y = 0, unsigned short position = 0)
    {
        m_inject(processor, 0, type, control, member, primitive, value, x, y, position);
    }
    void confirm(unsigned long long processor, unsigned control, unsigned member, unsigned primitive,
                 unsigned short value)
    {
        m_inject(processor, 1, 0, control, member, primitive, value, 0, 0, 0);
    }
    // Waits for every queued event; the values confirmations left, comma-separated.
    QString drain()
    {
        char confirmed[1024] = {};
        m_drain(confirmed, sizeof confirmed);
        return QString::fromLatin1(confirmed);
    }

private:
    using TakeLog = int (*)(char*, int, int);
    using FailNext = void (*)(char const*, int);
    using Inject = void (*)(unsigned long long, int, int, unsigned, unsigned, unsigned, unsigned short, int, int,
                            unsigned short);
    using Drain = int (*)(char*, int);

    void* m_library = nullptr;
    TakeLog m_takeLog = nullptr;
    FailNext m_failNext = nullptr;
    Inject m_inject = nullptr;
    Drain m_drain = nullptr;
};
