#pragma once
// What the batch and export job suites share: the application, a home and preferences file of their own,
// the log lines, and waiting on the event loop.

#include "clip/kinds/K7QClip.h"
#include "core/ScopedLoggerState.h"
#include "core/TovaSettings.h"
#include "core/WidgetApplication.h"
#include "decode/sdk/Sdk.h"
#include "export/formats/ExportPreset.h"
#include "export/jobs/BatchJob.h"
#include "support/CapturingLogSink.h"
#include "support/K7QFixture.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <ostream>

inline void PrintTo(QString const& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// What ffprobe reads of a media file: its streams and format, empty when it reads nothing.
inline QJsonObject probeMedia(QString const& path)
{
    QProcess process;
    process.start(QStringLiteral("ffprobe"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"),
                   QStringLiteral("-show_format"), QStringLiteral("-of"), QStringLiteral("json"), path});
    process.waitForFinished(600000);
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

// What a generated test clip looks like.
struct JobsClipOptions
{
    uint64_t frames = 4;
    uint32_t width = 64;
    uint32_t height = 32;
    bool audio = false;
    int64_t absTimecodeStart = 0;
    int64_t edgeTimecodeStart = 0;
    // The name's reel and clip numbers; clip 0 takes the test's running count.
    unsigned reel = 1;
    unsigned clip = 0;
    char const* olpfInterchangeable = nullptr; // "1" or "0"; unset when null
    uint32_t fpsNumerator = 0;                 // 0: the fixture's own rate
    uint32_t fpsDenominator = 1;
    // The sensor's picture for (spec, track, frame); the fixture's noise ramp when empty.
    std::function<std::vector<uint16_t>(k7q::ClipSpec const&, unsigned, uint64_t)> mosaic = nullptr;
    // Frames whose index entry points at another frame's block (K7QFixtureOptions::indexPointsAt).
    std::map<uint64_t, uint64_t> indexPointsAt = {};
    // Bits flipped once the clip is written (K7QFixtureOptions::flippedItemLengths, flippedPictureBit).
    std::vector<pellix::test::K7QFixtureOptions::FlippedItemLength> flippedItemLengths = {};
    std::set<uint64_t> flippedPictureBit = {};
    k7q::Codec codec = k7q::Codec::R1;
    std::set<uint64_t> markers = {}; // frames with a still-frame marker
    // The header's sound channel count rewritten once the clip is written (setHeaderSoundChannels).
    std::optional<uint16_t> headerSoundChannels = std::nullopt;
    unsigned headerSoundSegment = 1; // the segment whose header takes it
    uint64_t rotationSize = 0;       // a new segment past this many bytes; 0: the fixture's own
    std::set<uint64_t> droppedSound = {}; // frames whose sound block the camera dropped
    std::set<uint64_t> dropped = {};      // frames the camera dropped
};

class JobsTest : public ::testing::Test
{
protected:
    JobsTest() : lines(boost::make_shared<pellix::test::CapturingSink>())
    {
        testapplication::shared<QApplication>("test_export_jobs");
        home.redirectHome();
        savedPreferences = TovaSettings::App_Preferences_Path;
        TovaSettings::App_Preferences_Path = QString::fromStdString(home.file("prefs.ini"));
        Logger::Instance().setLogLevel(11);
        Logger::Instance().addSink(lines);
    }
    ~JobsTest() override
    {
        Logger::Instance().removeAllSinks();
        TovaSettings::App_Preferences_Path = savedPreferences;
    }

    // Generated clips open through the SDK library built beside the tests.
    static bool sdkReady()
    {
        static int const code = [] {
            char const* folder = std::getenv("K7QSDKPATH");
            return K7QSDK::InitializeSdk(folder ? folder : "", K7QSDK::ApplicationOptions);
        }();
        return code == 0;
    }

    // A generated raw clip in a folder of its own; every clip gets its own clip number and name.
    boost::shared_ptr<TOVA::K7QClip> generatedClip(JobsClipOptions const& options = JobsClipOptions())
    {
        EXPECT_TRUE(sdkReady());
        std::string const where = home.path() + "/clips/" + std::to_string(++clipNumber);
        QDir().mkpath(QString::fromStdString(where));
        k7q::ClipSpec clipSpec = pellix::test::tinySpec();
        clipSpec.clip = options.clip ? options.clip : unsigned(clipNumber);
        clipSpec.reel = options.reel;
        clipSpec.edgeTimecodeStart = options.edgeTimecodeStart;
        clipSpec.width = options.width;
        clipSpec.height = options.height;
        clipSpec.audio = options.audio;
        clipSpec.codec = options.codec;
        clipSpec.absTimecodeStart = options.absTimecodeStart;
        if (options.olpfInterchangeable) {
            EXPECT_TRUE(clipSpec.setItem("sensor_olpf_interchangeable", options.olpfInterchangeable));
        }
        if (options.rotationSize > 0)
            clipSpec.rotationSize = options.rotationSize;
        if (options.fpsNumerator > 0) {
            clipSpec.fpsNumerator = options.fpsNumerator;
            clipSpec.fpsDenominator = options.fpsDenominator;
        }
        pellix::test::K7QFixtureOptions fixture;
        fixture.frames = options.frames;
        fixture.mosaic = options.mosaic;
        fixture.indexPointsAt = options.indexPointsAt;
        fixture.flippedItemLengths = options.flippedItemLengths;
        fixture.flippedPictureBit = options.flippedPictureBit;
        fixture.markers = options.markers;
        fixture.droppedSound = options.droppedSound;
        fixture.dropped = options.dropped;
        std::string const path = pellix::test::makeK7QClip(where, clipSpec, fixture);
        if (options.headerSoundChannels)
            pellix::test::setHeaderSoundChannels(
                path.substr(0, path.size() - 7) + std::string(2 - (options.headerSoundSegment > 9), '0') +
                    std::to_string(options.headerSoundSegment) + ".K7Q",
                *options.headerSoundChannels);
        auto made = boost::make_shared<TOVA::K7QClip>(QString::fromStdString(path));
        EXPECT_TRUE(made->is_loaded());
        return made;
    }

    // A preset named "Dailies" with one format of the type.
    static ExportPresetPtr presetOf(int formatType, int mode = 0, QString const& folder = QString())
    {
        auto p = boost::make_shared<ExportPreset>();
        p->name = QStringLiteral("Dailies");
        p->outputFolderSelMode = mode;
        p->outputFolder = folder;
        auto format = boost::make_shared<ExportFormat>();
        format->formatType = ExportFormat::FormatType(formatType);
        p->formats.append(format);
        return p;
    }

    // As the batch list runs a job: queued, running, then its thread. A job may start the renderer once a
    // frame, and each instrumented run beside a loaded machine can take tens of seconds: the deadline is the
    // one the suites give a renderer run.
    static void runJob(BatchJob& job)
    {
        job.setStatus(BatchJob::Queued);
        job.setStatus(BatchJob::Running);
        job.start();
        ASSERT_TRUE(job.wait(600000)) << "the job is still running, status " << int(job.getStatus());
    }

    QString folder(QString const& name) const
    {
        QString const path = QString::fromStdString(home.path()) + QLatin1Char('/') + name;
        QDir().mkpath(path);
        return path;
    }

    // The level of the first line holding the text, 0 when none does.
    int levelOf(std::string const& text)
    {
        std::lock_guard<std::mutex> lock(lines->mutex);
        for (auto const& line : lines->lines)
            if (line.second.find(text) != std::string::npos)
                return line.first;
        return 0;
    }
    int countOf(std::string const& text)
    {
        std::lock_guard<std::mutex> lock(lines->mutex);
        int count = 0;
        for (auto const& line : lines->lines)
            count += line.second.find(text) != std::string::npos;
        return count;
    }
    std::string lineWith(std::string const& text)
    {
        std::lock_guard<std::mutex> lock(lines->mutex);
        for (auto const& line : lines->lines)
            if (line.second.find(text) != std::string::npos)
                return line.second;
        return {};
    }

    static bool processUntil(std::function<bool()> const& condition, int milliseconds = 60000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!condition()) {
            if (clock.elapsed() > milliseconds)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(1);
        }
        return true;
    }

    ScopedLoggerState loggerState;
    pellix::test::TempDir home;
    QString savedPreferences;
    boost::shared_ptr<pellix::test::CapturingSink> lines;
    int clipNumber = 0;
};
