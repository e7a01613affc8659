/*
 * Runs one test body in two processes. The parent makes audio files with sox and ffmpeg, edits and
 * saves a clip of each listed file, then starts the same test again with two environment variables
 * set. The child sees the first variable, loads the clips from the folder named by the second and
 * checks the edit. Since the processes share nothing but that folder, the values the child finds
 * must have come from disk.
 */
#include "support/ChildRun.h"
#include "support/TempDir.h"

#include "clip/ClipZarnInfo.h"
#include "clip/K7QMarker.h"
#include "clip/kinds/AudioClip.h"
#include "sidecar/ClipVmkAdapter.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

char const* const kChildVariable = "PELLIX_AUDIO_SIDECAR_CHILD";
char const* const kFolderVariable = "PELLIX_AUDIO_SIDECAR_FOLDER";

// True only for a program that started, ended by itself within ten minutes and returned 0; a
// missing tool therefore fails the caller's assertion.
bool run(QString const& program, QStringList const& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Empty only when the file cannot be opened: the hash of an empty file still has 32 bytes.
QByteArray digest(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// The media files as other programs write them, each with the sidecar it should get (none for AIFF).
struct AudioCase
{
    char const* media;
    char const* sidecar;
};
// The two names follow different rules: take.wav swaps its suffix for VMK, while song.mp3 keeps
// its own and has VMK added after it.
AudioCase const kCases[] = {{"take.wav", "take.VMK"}, {"song.mp3", "song.mp3.VMK"}};

} // namespace

// The edit, markers and metadata of a WAV or MP3 clip reach a sidecar beside it, and a fresh process reads
// them back; the media files are left as they were.
TEST(VmkAudioClipSidecar, wavAndMp3ClipsGetTheirSidecarAndAFreshProcessReadsItBack)
{
    // This branch has to come first and return, or the child would make the media anew and start a
    // child of its own.
    if (std::getenv(kChildVariable)) {
        QString const folder = QString::fromLocal8Bit(std::getenv(kFolderVariable));
        for (auto const& c : kCases) {
            TOVA::AudioClip clip(folder + QLatin1Char('/') + QLatin1String(c.media));
            QString error;
            ASSERT_TRUE(ClipVmkAdapter::load(clip, error)) << c.media << ": " << error.toStdString();
            auto const markers = clip.getMarkers();
            // Stops here on any other count, since front() on an empty list is undefined.
            ASSERT_EQ(markers.size(), 1) << c.media;
            EXPECT_EQ(markers.front()->getFrameNumber(), 7) << c.media;
            EXPECT_EQ(markers.front()->getName(), QStringLiteral("clap")) << c.media;
            EXPECT_EQ(clip.getIn(), 2) << c.media;
            EXPECT_EQ(clip.getOut(), 9) << c.media;
            EXPECT_EQ(clip.getZarnInfo()->getString(QStringLiteral("scene")), QStringLiteral("12"))
                << c.media;
        }
        return;
    }

    pellix::test::TempDir dir;
    QString const folder = QString::fromStdString(dir.path());
    QString const wav = folder + QStringLiteral("/take.wav");
    QString const mp3 = folder + QStringLiteral("/song.mp3");
    QString const aiff = folder + QStringLiteral("/room.aiff");
    ASSERT_TRUE(run(QStringLiteral("sox"),
                    {"-n", "-r", "48000", "-c", "2", "-b", "24", wav, "synth", "1", "sine", "1000"}));
    ASSERT_TRUE(run(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i",
                                               "sine=frequency=440:duration=1", "-c:a", "libmp3lame", mp3}));
    ASSERT_TRUE(
        run(QStringLiteral("sox"), {"-n", "-r", "48000", "-c", "1", aiff, "synth", "1", "sine", "500"}));

    for (auto const& c : kCases) {
        QString const media = folder + QLatin1Char('/') + QLatin1String(c.media);
        QByteArray const before = digest(media);
        // Without this check, two failed reads would give equal empty digests and the comparison
        // after the save would pass.
        ASSERT_FALSE(before.isEmpty()) << c.media;
        TOVA::AudioClip clip(media);
        clip.addMarker(MarkerFactory::makeMarker(7, 0, QStringLiteral("clap"), QString(), QString()));
        // An audio clip's sidecar keeps no look; its edit is the in and out points.
        clip.setInAndOut(2, 9);
        // Confirms that the clip took the out point before it is saved, so a different value in
        // the child points to the save or the load.
        ASSERT_EQ(clip.getOut(), 9) << c.media;
        clip.getZarnInfo()->setValue(QStringLiteral("scene"), QStringLiteral("12"), QStringLiteral("string"));
        QString error;
        ASSERT_TRUE(ClipVmkAdapter::save(clip, error)) << c.media << ": " << error.toStdString();
        QString const sidecar = folder + QLatin1Char('/') + QLatin1String(c.sidecar);
        EXPECT_TRUE(QFileInfo(sidecar).isFile()) << c.sidecar;
        EXPECT_EQ(digest(media), before) << c.media;
    }

    // Other audio kinds keep no sidecar: the save succeeds and writes nothing.
    QByteArray const aiffBefore = digest(aiff);
    {
        TOVA::AudioClip clip(aiff);
        QString error;
        EXPECT_TRUE(ClipVmkAdapter::save(clip, error)) << error.toStdString();
    }
    // Both naming rules are tried, room.aiff.VMK and room.VMK, so a sidecar made under either one
    // is noticed.
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/room.aiff.VMK")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/room.VMK")));
    EXPECT_EQ(digest(aiff), aiffBefore);

    // The name passed here must match this test's suite and case, as it selects what the child
    // runs. The temporary folder lives until the end of the body, so the files are still there
    // while the child reads them.
    auto const child = pellix::test::runCaseInFreshProcess(
        kChildVariable,
        QStringLiteral("VmkAudioClipSidecar.wavAndMp3ClipsGetTheirSidecarAndAFreshProcessReadsItBack"),
        {{QString::fromLatin1(kFolderVariable), folder}});
    // Checked before the exit code, which means something only for a child that finished.
    ASSERT_TRUE(child.finished);
    EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
}
