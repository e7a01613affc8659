/*
 * Gives preset tests access to the log output, a QCoreApplication on demand and helpers that read
 * or write a whole file. LogCapture joins the process logger on the first call of instance, so
 * earlier lines are not kept, and tests in one process share its list until clear is called.
 */
#pragma once

#include "core/LogSink.h"
#include "core/Logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <boost/make_shared.hpp>

#include <mutex>
#include <string>

namespace PresetTest {

// Collects the log lines of the whole test program; the preset code logs through the process logger.
class LogCapture : public LogSink
{
public:
    static LogCapture& instance()
    {
        static boost::shared_ptr<LogCapture> const capture = [] {
            auto sink = boost::make_shared<LogCapture>();
            Logger::Instance().setLogLevel(11);
            Logger::Instance().addSink(sink);
            return sink;
        }();
        return *capture;
    }
    void log(int, char const* line, char const*) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.append(QString::fromLocal8Bit(line).trimmed());
    }
    void flush() override {}
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.clear();
    }
    QStringList lines()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    // Matches text anywhere within a line. The lock is taken inside lines(), so it must not be
    // held here as well: std::mutex is not recursive.
    bool contains(QString const& text) { return !lines().filter(text).isEmpty(); }

private:
    std::mutex m_mutex;
    QStringList m_lines;
};

inline QCoreApplication* coreApp()
{
    if (!QCoreApplication::instance()) {
        // Static because QCoreApplication keeps references to argc and argv for as long as it
        // lives.
        static int argc = 1;
        static char name[] = "test_presets";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
    return QCoreApplication::instance();
}

inline QByteArray readAll(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeAll(QString const& path, QByteArray const& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace PresetTest
