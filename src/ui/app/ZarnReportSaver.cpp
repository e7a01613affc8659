/*
 * Collects diagnostics into a zip: either logs, filtered preferences and crash reports, or a text
 * profile of the machine. The menu actions trigger the slots without parameters, which ask for a
 * path and hand it to the static functions. Both kinds of archive go through writeZipReplacing(),
 * so the destination changes only in a final rename. The report is built on the calling thread,
 * while the system information is built on a detached thread that uses no member of the saver.
 */
#include "ui/app/ZarnReportSaver.h"

#include "core/Logger.h"
#include "core/PooledWork.h"
#include "core/ZarnApplication.h"
#include "core/ZarnZipFile.h"
#include "ui/widgets/NoMemoryNotice.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <sys/utsname.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// Hands out a reference to one string for the whole process, so the constructor can replace the
// text in place and the change reaches every saver as well as fileFilter().
QString& sharedFilter()
{
    static QString filter = "PELLIX Report (*.zip)";
    return filter;
}

// Builds a zip in a private folder beside the destination and moves it over the destination only when
// complete: an old report is replaced whole, and a failed one leaves nothing half-written.
template <class Fill> bool writeZipReplacing(QString const& path, Fill fill)
{
    QFileInfo const target(path);
    // The folder is made next to the destination because rename() cannot move a file from one file
    // system to another. It is deleted with its contents when this object goes out of scope, on
    // the failing returns too.
    QTemporaryDir work(target.absolutePath() + "/.report-XXXXXX");
    if (!work.isValid()) {
        Logger::Instance().log(3, "Could not write report %s", path.toLocal8Bit().constData());
        return false;
    }
    QString const staged = work.filePath(target.fileName());
    {
        // The inner block destroys the zip object before the rename. The conditions run in order:
        // the fill step sees only an open archive, and a failed close() counts as a failed report.
        ZarnZipFile zip(staged);
        if (!zip.isOpen() || !fill(zip) || !zip.close())
            return false;
    }
    // One step: the old report stays whole until the new one takes its name.
    if (std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(path).constData()) != 0) {
        Logger::Instance().log(3, "Could not write report %s: %s", path.toLocal8Bit().constData(),
                               std::strerror(errno));
        return false;
    }
    return true;
}

// A file that cannot be opened and an empty file both give an empty array, so callers cannot tell
// them apart.
QByteArray readAll(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

ZarnReportSaver::ZarnReportSaver(int reportType, QObject* parent) : QObject(parent)
{
    if (reportType == Player)
        sharedFilter() = "Zarn Player Report (*.zip)";
}

QString ZarnReportSaver::fileFilter()
{
    return sharedFilter();
}

QAction* ZarnReportSaver::createSaveReportAction(QWidget* parent)
{
    auto* action = new QAction("Save Report...", parent);
    // The empty qOverload picks the slot that asks for a path, not the static function of the same
    // name that takes one.
    connect(action, &QAction::triggered, this, qOverload<>(&ZarnReportSaver::saveReport));
    return action;
}

QAction* ZarnReportSaver::createSaveSystemInformationAction(QWidget* parent)
{
    auto* action = new QAction("Save System Information...", parent);
    connect(action, &QAction::triggered, this, qOverload<>(&ZarnReportSaver::saveSystemInformation));
    return action;
}

QString ZarnReportSaver::normalizeSuffix(QString const& path)
{
    // Only the last suffix counts, and case matters: "a.tar.zip" is kept, "notes.txt" becomes
    // "notes.txt.zip" and "notes.ZIP" becomes "notes.ZIP.zip".
    if (QFileInfo(path).suffix() == "zip")
        return path;
    return path.endsWith('.') ? path + "zip" : path + ".zip";
}

QString ZarnReportSaver::askForPath(QString const& caption)
{
    QString const chosen = TovaWidgetFactory::getSaveFileName(caption, m_lastPath, sharedFilter());
    // An empty choice must be returned before normalizing, which would turn it into ".zip"; the
    // two slots take an empty path as a sign to do nothing.
    if (chosen.isEmpty())
        return {};
    return normalizeSuffix(chosen);
}

void ZarnReportSaver::saveReport()
{
    QString const path = askForPath("Save Report As");
    if (path.isEmpty())
        return;
    saveReport(path);
    // Remembered as the starting point of the next dialog, whatever the write returned; a
    // cancelled dialog keeps the earlier path.
    m_lastPath = path;
}

void ZarnReportSaver::saveSystemInformation()
{
    QString const path = askForPath("Save System Information As");
    if (path.isEmpty())
        return;
    saveSystemInformation(path);
    m_lastPath = path;
}

// Filters the raw text line by line, taking what stands before the first '=' as the key.
// "ApiToken=abc" is dropped whole, while section headers, blank lines and lines without '=' pass
// through.
QByteArray ZarnReportSaver::redactPreferences(QByteArray const& ini)
{
    static QRegularExpression const secret("password|token|secret",
                                           QRegularExpression::CaseInsensitiveOption);
    QByteArray out;
    for (QByteArray const& line : ini.split('\n')) {
        int const eq = line.indexOf('=');
        QByteArray const key = eq > 0 ? line.left(eq) : QByteArray();
        if (!key.isEmpty() && !line.trimmed().startsWith('[') &&
            secret.match(QString::fromUtf8(key)).hasMatch())
            continue;
        out += line + '\n';
    }
    // Splitting yields one piece more than there are newlines, and each kept piece got a newline.
    // "a=1\nb=2\n" splits into three pieces and ends with one newline too many, which this
    // removes. On an empty result chop() does nothing.
    out.chop(1);
    return out;
}

bool ZarnReportSaver::saveReport(QString const& path)
{
    // The fill step returns true whatever it finds, so absent logs, preferences or crash reports
    // make a smaller archive and not a failed one.
    return writeZipReplacing(path, [](ZarnZipFile& zip) {
        zip.FlattenPaths();
        std::string const logFile = Logger::Instance().getFilename();
        if (logFile.empty()) {
            Logger::Instance().log(3, "File Log Sink not set up!");
        } else {
            QDir const logs = QFileInfo(QString::fromStdString(logFile)).absoluteDir();
            // Takes every .log file in the folder of the current log, not just the one in use.
            for (QFileInfo const& log : logs.entryInfoList({"*.log"}, QDir::Files))
                zip.AddFile(log.absoluteFilePath());
        }
        QString const preferences = ZarnApplication::appPreferencesPath();
        if (QFileInfo(preferences).isFile())
            zip.AddData(QFileInfo(preferences).fileName(), redactPreferences(readAll(preferences)));
        // A folder that does not exist lists no entries, so the loop then adds nothing.
        QDir const crashes(ZarnApplication::platformPath("~/Library/Logs/CrashReporter"));
        for (QFileInfo const& crash : crashes.entryInfoList({"*.crash"}, QDir::Files))
            zip.AddFile(crash.absoluteFilePath());
        return true;
    });
}

// Each part is left out when its source cannot be read; an empty result means that none could, and
// writeSystemInformation() treats that as a failure.
QByteArray ZarnReportSaver::systemProfile()
{
    QByteArray profile;
    struct utsname name;
    if (::uname(&name) == 0) {
        profile += "Kernel:\n";
        // The uname fields are arrays: name them as texts, or QByteArray's operator+ is ambiguous.
        auto text = [](const char* field) { return QByteArray(field); };
        profile += "  System: " + text(name.sysname) + "\n  Release: " + text(name.release) +
                   "\n  Version: " + text(name.version) + "\n  Machine: " + text(name.machine) +
                   "\n  Node: " + text(name.nodename) + "\n\n";
    }
    struct Section
    {
        char const* title;
        char const* path;
    };
    for (Section const& section : {Section{"Operating system (os-release)", "/etc/os-release"},
                                   Section{"Processors (/proc/cpuinfo)", "/proc/cpuinfo"},
                                   Section{"Memory (/proc/meminfo)", "/proc/meminfo"}}) {
        // Files under /proc report a size of zero, but readAll() reads on to their end and still
        // gets the text.
        QByteArray text = readAll(section.path);
        if (text.isEmpty() && QByteArray(section.path) == "/etc/os-release")
            text = readAll("/usr/lib/os-release");
        if (text.isEmpty())
            continue;
        profile += QByteArray(section.title) + ":\n" + text + "\n";
    }
    return profile;
}

bool ZarnReportSaver::writeSystemInformation(QString const& path)
{
    QTemporaryFile profileFile(QDir::tempPath() + "/zarn_sys_profile_XXXXXX.txt");
    if (!profileFile.open()) {
        Logger::Instance().log(3, "Could not create the system profile file");
        return false;
    }
    QByteArray const profile = systemProfile();
    // The flush matters because the zip step reads the file through its path, and data still in
    // this object's buffer would be missing there. Comparing the count with the size catches a
    // short write.
    if (profile.isEmpty() || profileFile.write(profile) != profile.size() || !profileFile.flush()) {
        // The temporary file goes away with its owner.
        Logger::Instance().log(3, "Could not gather the system profile");
        return false;
    }
    QString const profilePath = profileFile.fileName();
    bool const zipped = writeZipReplacing(
        path, [&](ZarnZipFile& zip) { return zip.AddFile(profilePath, QFileInfo(profilePath).fileName()); });
    if (zipped)
        profileFile.setAutoRemove(false);
    else
        Logger::Instance().log(3, "Could not write system information to %s", path.toLocal8Bit().constData());
    return zipped;
}

void ZarnReportSaver::saveSystemInformation(QString const& path)
{
    // The path is captured by value because the detached thread goes on after this function has
    // returned and its argument may be gone.
    std::thread([path] {
        // The staged zip goes with its folder, so an old file at the path stays whole; the window says so.
        if (PooledWork::ranWhole([&path] { writeSystemInformation(path); }))
            return;
        PooledWork::ranWhole([&path] {
            // The queued call runs the notice in the application object's thread, since widgets
            // must not be used from this worker. It takes its own copy of the path, as it runs
            // after this lambda may have ended.
            if (QCoreApplication* const app = QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    app,
                    [path] { tellNoMemory(QStringLiteral("save the system information to %1").arg(path)); },
                    Qt::QueuedConnection);
        });
    }).detach();
}
