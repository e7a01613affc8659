// What the look library suites share: a settings folder of their own per test, the log lines, waiting for
// the preset tree's worker thread, and the outside readers that check our files.
#pragma once

#include "core/Logger.h"
#include "core/TovaSettings.h"
#include "core/ZarnApplication.h"
#include "project/legacy/LookSettings.h"
#include "project/legacy/LookXml.h"
#include "ui/presets/PresetTreeModel.h"
#include "support/QtPrinters.h"
#include "ui/tools/ToolsTestSupport.h"
#include "support/CapturingLogSink.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThreadPool>

#include <sys/resource.h>

#include <csignal>

#include <boost/make_shared.hpp>

#include <functional>

namespace looktools {

inline boost::shared_ptr<pellix::test::CapturingSink> const& logSink()
{
    static boost::shared_ptr<pellix::test::CapturingSink> const sink =
        boost::make_shared<pellix::test::CapturingSink>();
    return sink;
}

inline pellix::test::CapturingSink& logLines()
{
    return *logSink();
}

// Other suites of the program may have dropped the sinks or lowered the level.
inline void captureLog()
{
    Logger::Instance().removeAllSinks();
    Logger::Instance().addSink(logSink());
    Logger::Instance().setLogLevel(11);
}

inline void clearLog()
{
    std::lock_guard<std::mutex> lock(logLines().mutex);
    logLines().lines.clear();
}

// The lines logged at this level that hold the text.
inline int logged(int level, std::string const& text)
{
    std::lock_guard<std::mutex> lock(logLines().mutex);
    int count = 0;
    for (auto const& line : logLines().lines)
        count += line.first == level && line.second.find(text) != std::string::npos;
    return count;
}

inline bool waitFor(std::function<bool()> const& condition, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// The output of an outside program, and whether it ended with 0.
inline bool run(QString const& program, QStringList const& arguments, QByteArray* output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(600000))
        return false;
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

inline bool xmllintReads(QString const& path)
{
    return run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
}

// Runs the work with files limited to this many bytes, as a full disk or a quota would stop a write.
inline void withFileSizeLimit(rlim_t bytes, std::function<void()> const& work)
{
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    auto const oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
    work();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
}

// A legacy single-file project holding only the given looks, each under its id.
inline void writeLegacyLooks(QString const& path, QMap<QString, boost::shared_ptr<LookSettings>> const& looks)
{
    QDomDocument document;
    document.appendChild(document.createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    document.appendChild(document.createElement(QStringLiteral("PlxProject")));
    QMap<boost::shared_ptr<LookSettings>, QString> byLook;
    for (auto it = looks.cbegin(); it != looks.cend(); ++it)
        byLook.insert(it.value(), it.key());
    LookXml::save(document, byLook, false);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(document.toByteArray());
}

inline boost::shared_ptr<LookSettings> legacyLook(QString const& name, float saturation)
{
    auto look = boost::make_shared<LookSettings>();
    look->setSetting(QStringLiteral("string"), QStringLiteral("Name"), QStringList{name});
    look->setSetting(QStringLiteral("float"), QStringLiteral("Saturation"), saturation);
    return look;
}

// The names of a folder's rows, in order.
inline QStringList rowNames(PresetTreeModel* model, QModelIndex const& folder = QModelIndex())
{
    QStringList names;
    for (int row = 0; row < model->rowCount(folder); ++row)
        names << model->getName(model->index(row, 0, folder));
    return names;
}

inline QModelIndex rowNamed(PresetTreeModel* model, QString const& name,
                            QModelIndex const& folder = QModelIndex())
{
    for (int row = 0; row < model->rowCount(folder); ++row) {
        QModelIndex const index = model->index(row, 0, folder);
        if (model->getName(index) == name)
            return index;
    }
    return QModelIndex();
}

// Every test keeps its presets and settings in a folder of its own.
class LookToolsTest : public ToolsTest
{
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        m_data = QString::fromStdString(m_dir.path()) + QStringLiteral("/data");
        qputenv("XDG_DATA_HOME", m_data.toLocal8Bit());
        QDir().mkpath(ZarnApplication::appSettingsPath());
        TovaSettings::App_Preferences_Path = ZarnApplication::appPreferencesPath();
        captureLog();
        clearLog();
    }
    void TearDown() override
    {
        // The tree's load jobs name presets on the pool until they end.
        QThreadPool::globalInstance()->waitForDone();
        ToolsTest::TearDown();
    }

    static int storedTarget(char const* group)
    {
        TovaSettings settings;
        settings.beginGroup(QString::fromLatin1(group));
        return settings.value(QStringLiteral("preset/target"), -1).toInt();
    }
    static void storeTarget(char const* group, int code)
    {
        TovaSettings settings;
        settings.beginGroup(QString::fromLatin1(group));
        settings.setValue(QStringLiteral("preset/target"), code);
    }

    QString m_data;
};

} // namespace looktools
