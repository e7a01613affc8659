/*
 * Makes wrapper movies by running a separate helper program once per clip and talking to it over a
 * local socket. The job's thread picks one of three forms (a timeline, a single clip, a clip
 * list), and each form ends in the same per-clip step, which wraps the clip in a one-clip timeline
 * and hands it to the helper run. That run sends the timeline and preset as XML and gets back a
 * movie path. The timeline form gathers those paths by clip and writes its edit lists last, since
 * they refer to the finished movies.
 */
#include "export/catcher/kinds/ExportJobQTWrapper.h"

#include "clip/Clip.h"
#include "clip/LookLutProblems.h"
#include "clip/SyncedSoundFault.h"
#include "core/BoostConnectionList.h"
#include "core/Logger.h"
#include "core/ThreadName.h"
#include "export/formats/ExportFormatExporterData.h"
#include "export/formats/ExportPreset.h"
#include "export/writers/helper/ExportClientListener.h"
#include "export/writers/helper/ExportClientState.h"
#include "export/writers/helper/SockEnvironment.h"
#include "interchange/ExportDocumentFile.h"
#include "interchange/FcpXmlFileExporter.h"
#include "interchange/XMLFileExporter.h"
#include "project/XmlUtilities.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <boost/make_shared.hpp>

#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <memory>

namespace {

char const* const kWrapperJobName = "ExportJobQTWrapper";

// Without a preset or a format this gives an empty text instead of reading the front of an empty
// list.
QString wrapperExporterData(boost::shared_ptr<ExportPreset> const& preset)
{
    return preset && !preset->formats.isEmpty() ? preset->formats.front()->exporterData : QString();
}

// Whatever way a helper run ends, its listener thread ends and is waited for before the state, the data
// and the environment it uses go.
class HelperRun
{
public:
    HelperRun() { sock_server_init(&env); }
    ~HelperRun()
    {
        // The listener is still set here only when a run was left early. A run that got its answer
        // has already waited for it and reset it.
        if (listener) {
            state.set_abandoned();
            // Shutting the socket down ends a blocked read but keeps the descriptor's number
            // taken. It is closed only after the wait, so the thread cannot touch a number the
            // system has given out again.
            if (env.connection > 0)
                ::shutdown(env.connection, SHUT_RDWR);
            listener->wait();
        }
        if (env.connection > 0)
            ::close(env.connection);
        if (env.listening > 0)
            ::close(env.listening);
        sock_server_uninit(&env);
    }

    sock_environment env{};
    export_client_state state;
    export_client_data data;
    std::unique_ptr<export_client_listener> listener;
};

// What the helper said last of itself in its log: the reason of a run that made no movie.
QString helperReason(QString const& logPath)
{
    QFile log(logPath);
    if (logPath.isEmpty() || !log.open(QIODevice::ReadOnly))
        return {};
    // Only the log's last 64 KiB are searched: of a log of 102400 bytes, reading starts at byte
    // 36864.
    qint64 const tail = 64 * 1024;
    if (log.size() > tail)
        log.seek(log.size() - tail);
    QByteArray const text = log.readAll();
    QByteArray const mark("zarnexport: ");
    int const at = text.lastIndexOf(mark);
    if (at < 0)
        return {};
    // The reason runs from the mark to the end of its line, or to the end of the log if no newline
    // follows. With "zarnexport: disk full" and a newline at 21, at is 0 and the mark is 12 long,
    // so 9 characters are taken: "disk full".
    int const end = text.indexOf('\n', at);
    return QString::fromLocal8Bit(text.mid(at + mark.size(), end < 0 ? -1 : end - at - mark.size()))
        .trimmed();
}

} // namespace

ExportJobQTWrapper::ExportJobQTWrapper(boost::shared_ptr<TOVA::Clip> const& clip,
                                       boost::shared_ptr<ExportPreset> const& preset)
    : mClip(clip), mTimelineForm(false), mPreset(preset),
      mOptions(getExporterData(wrapperExporterData(preset)))
{
}

ExportJobQTWrapper::ExportJobQTWrapper(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline,
                                       boost::shared_ptr<ExportPreset> const& preset)
    : mTimeline(timeline), mTimelineForm(true), mPreset(preset),
      mOptions(getExporterData(wrapperExporterData(preset)))
{
}

// The options stay at their defaults, as the list form writes no edit lists. An empty list makes
// run() take the single-clip branch with a null clip, which ends with "the job names no clip".
ExportJobQTWrapper::ExportJobQTWrapper(QList<boost::shared_ptr<TOVA::Clip>> const& clips,
                                       boost::shared_ptr<ExportPreset> const& preset)
    : mClips(clips), mTimelineForm(false), mPreset(preset)
{
}

ExportJobQTWrapper::~ExportJobQTWrapper()
{
    // The thread has to end here, while the members run() uses still exist; the base class's
    // destructor would come too late.
    stopThread();
}

ExportJobQTWrapper::Options ExportJobQTWrapper::getExporterData(QString const& text)
{
    // A text that cannot be parsed gives these defaults. In one that can, a flag is on for any
    // number but 0, and off when missing or not a number; a missing or unreadable WrapperLink
    // falls back to 1, while a stated 0 is kept.
    Options options;
    ExportFormatExporterData data(QStringLiteral("QTWrappers"));
    if (!data.setContent(text))
        return options;
    auto read = [&data](char const* key, bool* ok) {
        return data.getProperty(QString::fromLatin1(key)).toInt(ok);
    };
    auto flag = [&read](char const* key) {
        bool ok = false;
        int const value = read(key, &ok);
        return ok && value != 0;
    };
    options.fcpXml = flag("FCPXML");
    options.fcpxXml = flag("FCPX_XML");
    options.sendToFcp = flag("SendToFcp");
    options.framing = flag("Framing");
    bool ok = false;
    int const link = read("WrapperLink", &ok);
    options.wrapperLink = ok ? link : 1;
    return options;
}

void ExportJobQTWrapper::run()
{
    VOS::thread_setname(kWrapperJobName);
    mStart.start();
    bool ok = false;
    // As the other front ends: no wrapper is made of a look that cannot be applied, and the job says why
    // before any file is written.
    if (QString const fault = lookFault(); !fault.isEmpty()) {
        Logger::Instance().log(1, "ExportJobQTWrapper: %s", fault.toLocal8Bit().constData());
        setDescription(fault);
        setStatus(FinishedWithError);
    } else if (mTimelineForm) {
        ok = exportQTWrappersTimeline();
    } else if (mClips.isEmpty()) {
        QString finalPath;
        ok = exportQTWrappersClip(mClip, getFolder(), getName(), finalPath);
        // From here the job's folder holds the path of the movie made, or is empty when the run
        // failed.
        setFolder(finalPath);
    } else {
        ok = exportQTWrappersClips(mClips);
    }
    // The abort is asked first, so a stop that comes after the last wrapper still ends the job as
    // aborted. A failed clip or edit list has already set its own status and description, which
    // stay as they are.
    if (shouldAbort()) {
        setStatus(Aborted);
    } else if (ok) {
        Logger::Instance().log(5, "ExportJobQTWrapper complete and successful.");
        setStatus(Finished);
        // Only a run that made its wrappers is whole.
        setProgress(1.0f);
    }
    storeElapsed();
    mClip.reset();
    mClips.clear();
    mTimeline.reset();
    exportClipFinished();
}

QString ExportJobQTWrapper::lookFault() const
{
    QList<boost::shared_ptr<TOVA::Clip>> clips = mClips;
    if (mClip)
        clips.append(mClip);
    if (mTimeline)
        for (auto const& clip : mTimeline->getAllClips())
            clips.append(clip);
    // The qualified name reaches the free function; unqualified, it would find this member, which
    // takes no clip.
    for (auto const& clip : clips)
        if (QString const fault = clip ? TOVA::lookFault(*clip) : QString(); !fault.isEmpty())
            return fault;
    return {};
}

bool ExportJobQTWrapper::exportQTWrappersTimeline()
{
    if (!mTimeline)
        return false;
    // A wrapper is a picture's: the sound slugs' lists name their camera clip's wrapper, so they get none.
    auto const pictures = [](TIMELINE::TrackPtr const& track) {
        return track && track->trackType() == TIMELINE::TrackVideo;
    };
    // Slugs are counted before the first helper run so that progress spans all picture tracks:
    // with tracks of 3 and 2 slugs, two finished wrappers give 2 / 5 = 0.4. The description counts
    // within the current track instead.
    mTotal = 0;
    for (auto const& track : mTimeline->getTracks())
        if (pictures(track))
            mTotal += track->numSlugs();
    std::map<boost::shared_ptr<TOVA::Clip>, QString> wrappers;
    for (auto const& track : mTimeline->getTracks()) {
        if (!pictures(track))
            continue;
        unsigned long const count = track->numSlugs();
        for (unsigned long i = 0; i < count; ++i) {
            auto const slug = track->getSlug(i);
            boost::shared_ptr<TOVA::Clip> const clip =
                slug ? slug->getClip() : boost::shared_ptr<TOVA::Clip>();
            if (!clip) {
                Logger::Instance().log(
                    11, "ExportJobQTWrapper::exportQTWrappersTimeline() - Skipping null clip #%d", int(i));
                continue;
            }
            setName(clip->base_name());
            setDescription(QStringLiteral("QT Wrappers: Clip %1 of %2").arg(i + 1).arg(count));
            QString finalPath;
            if (!exportQTWrappersClip(clip, getFolder(), clip->base_name(), finalPath))
                return false;
            // Keyed by clip, not by slug: a clip used in two slugs goes through the helper twice,
            // and the later path is the one kept.
            wrappers[clip] = finalPath;
            ++mDone;
            setProgress(mTotal ? float(mDone) / float(mTotal) : 1.0f);
            storeElapsed();
        }
    }
    setName(QStringLiteral("-"));
    // Takes the handles off the clips themselves, not off copies, once all wrappers are made and
    // before the edit lists are written. In 100 and out 199 with handles of 10 become 110 and 189.
    for (auto const& clip : mTimeline->getAllClips())
        if (clip)
            clip->setInAndOut(clip->getIn() + clip->getHandleInSize(),
                              clip->getOut() - clip->getHandleOutSize());
    // File names are appended without a separator, so the folder has to end in a slash: "/out/"
    // gives "/out/sequence.xml".
    QString const folder = getFolder();
    // Collects the outcome of both lists, so a failure of the first does not keep the second from
    // being written.
    QStringList failed;
    if (mOptions.fcpXml) {
        fileexport::XMLFileExporter xml({mTimeline}, {});
        xml.setBasePath(folder);
        xml.sendToFcp(mOptions.sendToFcp);
        xml.encodeQTProxies(wrappers, mOptions.wrapperLink);
        xml.includeFraming(mOptions.framing);
        failed << fileexport::saveOrSayWhy(
            xml, QStringLiteral("%1%2").arg(folder, QStringLiteral("sequence.xml")));
    }
    if (mOptions.fcpxXml) {
        fileexport::FcpXmlFileExporter fcpx;
        fcpx.setSequence(mTimeline);
        fcpx.setBasePath(folder);
        fcpx.useQtWrappers(wrappers, mOptions.wrapperLink);
        failed << fileexport::saveOrSayWhy(
            fcpx, QStringLiteral("%1%2").arg(folder, QStringLiteral("sequence.fcpxml")));
    }
    failed.removeAll(QString());
    // The wrappers are there, but what points at them is not: the job did not do what it was asked.
    if (!failed.isEmpty()) {
        QString const said = failed.join(QLatin1Char(' '));
        Logger::Instance().log(1, "ExportJobQTWrapper: %s", said.toLocal8Bit().constData());
        setDescription(said);
        setStatus(Error);
        return false;
    }
    return true;
}

bool ExportJobQTWrapper::exportQTWrappersClips(QList<boost::shared_ptr<TOVA::Clip>> const& clips)
{
    mTotal = std::uint64_t(clips.size());
    QString finalPath;
    for (auto const& clip : clips) {
        if (!clip)
            continue;
        QString const name = clip->base_name();
        // Each wrapper goes beside its source: for "/media/A001/shot.mov" the folder is
        // "/media/A001/". The slash is added because absolutePath() leaves it off.
        QString const folder = QFileInfo(clip->path()).absolutePath() + QLatin1Char('/');
        setName(name);
        setDescription(QStringLiteral("QT Wrappers: Clip %1 of %2").arg(mDone + 1).arg(mTotal));
        // The first failure ends the list; wrappers made before it stay on disk.
        if (!exportQTWrappersClip(clip, folder, name, finalPath))
            return false;
        ++mDone;
        setProgress(mTotal ? float(mDone) / float(mTotal) : 1.0f);
        storeElapsed();
    }
    setName(QStringLiteral("-"));
    // The folder ends up as the path of the last movie made.
    setFolder(finalPath);
    return true;
}

bool ExportJobQTWrapper::exportQTWrappersClip(boost::shared_ptr<TOVA::Clip> const& clip,
                                              QString const& folder, QString const& name, QString& finalPath)
{
    if (!clip) {
        setDescription(QStringLiteral("the job names no clip"));
        setStatus(Error);
        return false;
    }
    // Held until this method returns, so that the clip is not closed while the helper works from
    // it.
    BoostConnectionList veto;
    veto.add(clip->aboutToClose.connect(TOVA::DenyClipClose(QString::fromLatin1(kWrapperJobName))));
    auto const single = boost::make_shared<TIMELINE::TimeLine_Core>(clip, true);
    QString logPath, why;
    bool const ok = exportWrappers(name, folder, mPreset, single, finalPath, logPath, this, &why);
    // Set on failure too, when the log is needed most.
    if (!logPath.isEmpty())
        setLogFile(logPath);
    // After an abort nothing is said here: run() sets the status.
    if (!ok && !shouldAbort()) {
        setDescription(QStringLiteral("%1: %2").arg(clip->base_name(), why));
        setStatus(Error);
    }
    return ok;
}

bool ExportJobQTWrapper::exportWrappers(QString const& name, QString const& folder,
                                        boost::shared_ptr<ExportPreset> const& preset,
                                        boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline,
                                        QString& finalPath, QString& logPath, BatchJob const* job,
                                        QString* why)
{
    finalPath.clear();
    auto const fail = [why](QString const& text) {
        if (why)
            *why = text;
        return false;
    };
    HelperRun run;
    // Both documents are filled in before the listener starts, as its thread is given a pointer to
    // them.
    run.data.timelineXml = XmlUtilities::saveTimelineToXml(timeline);
    run.data.presetXml = XmlUtilities::saveExportPresetToXml(preset);
    std::uint16_t port = 0;
    // Listens on the loopback address only; the port reported back is passed to the helper so it
    // can connect.
    if (int const result = sock_server_listen(&run.env, "127.0.0.1", &port); result != 0) {
        Logger::Instance().log(
            3, "%s %d", "ZarnImageExporterToExternal::preProcessing unable to start tcp server", result);
        return fail(QStringLiteral("the export helper's connection could not be opened"));
    }
    run.listener = std::make_unique<export_client_listener>(&run.env, &run.state, &run.data);
    run.listener->start(QThread::NormalPriority);

    char log[1024] = {};
    // The listener is already running when the helper starts, ready for its connection. Base64
    // keeps the name and folder plain ASCII, whatever spaces or letters they contain.
    int const started =
        export_server_start_client(&run.env, name.toUtf8().toBase64(), folder.toUtf8().toBase64(), log,
                                   sizeof log, port, QByteArray().toBase64(), Logger::Instance().logLevel());
    if (started != 0) {
        Logger::Instance().log(1, "%s %d", "ExportJobQTWrapper unable to start export client.", started);
        return fail(QStringLiteral("the export helper could not be started"));
    }
    logPath = QString::fromLocal8Bit(log);
    Logger::Instance().log(5, "ExportJobQTWrapper zarnexport log file: %s", log);

    // Without a job nothing can abort, and the waits end only by the helper's state.
    auto const aborted = [job] { return job && job->shouldAbort(); };
    if (!run.state.wait_for_client_initialized(aborted)) {
        if (aborted())
            Logger::Instance().log(5, "ExportJobQTWrapper aborted before the helper started.");
        QString const said = helperReason(logPath);
        return fail(said.isEmpty() ? QStringLiteral("the export helper did not start its export") : said);
    }
    // A missing stop message alone does not fail the run; the path read below decides.
    if (!run.state.wait_for_client_stopped(aborted)) {
        if (aborted()) {
            // The helper stops its export; the shutdown then ends the listener's wait for messages.
            export_server_abort(&run.env);
            return false;
        }
        Logger::Instance().log(3, "%s", "ExportJobQTWrapper failed to receive stop message from client.");
    }
    // The path arrives as base64 and may carry a terminating zero: "L2EubW92AA==" decodes to 7
    // bytes with the zero at 6, leaving "/a.mov".
    QByteArray const decoded = QByteArray::fromBase64(run.state.get_client_final_filepath());
    int const zero = decoded.indexOf('\0');
    finalPath = QString::fromUtf8(zero < 0 ? decoded : decoded.left(zero));
    run.listener->wait();
    // A bad exit is only logged: if a path was reported, the wrapper still counts as made.
    if (export_server_stop_client(&run.env) != 0)
        Logger::Instance().log(1, "%s", "ExportJobQTWrapper export client crashed or was forceably killed.");
    run.listener.reset();
    // A helper that reported no movie made none the job can point at.
    if (finalPath.isEmpty()) {
        Logger::Instance().log(1, "%s", "ExportJobQTWrapper export client reported no wrapper file.");
        QString const said = helperReason(logPath);
        return fail(said.isEmpty() ? QStringLiteral("the export helper made no movie") : said);
    }
    return true;
}
