// A look that syncs a sound file the render cannot read: the renderer and the window's renderer job end
// before any file, naming the clip and the file, as for a LUT they cannot read; with the file there the
// same look renders the camera's and the synced channels.
#include "RendererTestSupport.h"

#include "audio/ClipExternalAudio.h"
#include "audio/WavFileBuilder.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>

using namespace renderertest;

// Named: the suites of this folder are built as one unit.
namespace voltrunsyncedsound {

struct Ended
{
    int code = -1;
    QByteArray error;
};

Ended render(QStringList const& args)
{
    QProcess run;
    run.start(QStringLiteral(TEST_PROGRAM_FOLDER) + QStringLiteral("/VOLTrun"), args);
    Ended ended;
    if (!run.waitForFinished(120000))
        return ended;
    ended.code = run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
    ended.error = run.readAllStandardError();
    return ended;
}

class VoltrunSyncedSoundTest : public RendererTest
{
protected:
    // A clip with its camera's sound, a two-channel file synced to it at slate 0 and its look saved with
    // that file named; the file is then taken away when `away`.
    QString lookWithSound(bool away)
    {
        std::string const wav = home.file("take" + std::to_string(++takes) + ".wav");
        pellix::test::WavFileBuilder()
            .fmt(1, 2, 48000, 24)
            .bext("", "2027-01-02", 0)
            .data(pellix::test::WavFileBuilder::samples(4 * 2000, 2, 3))
            .write(wav);
        sound = QString::fromStdString(wav);
        auto const audio = boost::dynamic_pointer_cast<ClipExternalAudio>(clip->getBaseAudio());
        EXPECT_TRUE(audio);
        audio->setExternalAudioFile(sound, QStringLiteral("take"), 0, 0, 0);
        EXPECT_TRUE(audio->getAudioClip());
        QString const look = folder(QStringLiteral("looks")) + QStringLiteral("/synced%1.VMK").arg(takes);
        EXPECT_TRUE(clip->saveToVmk(look)) << clip->getVmkErrorMessage().toStdString();
        audio->initAudioData();
        if (away) {
            EXPECT_TRUE(QFile::remove(sound));
        }
        return look;
    }

    QStringList arguments(QString const& preset, QString const& look, QString const& out) const
    {
        return {QStringLiteral("--exportPreset"), preset, QStringLiteral("--i"), clip->path(),
                QStringLiteral("--outDir"), out, QStringLiteral("-s"), QStringLiteral("0"),
                QStringLiteral("-e"), QStringLiteral("3"), QStringLiteral("--loadVMK"), look};
    }

    QString expectedFault() const
    {
        return QStringLiteral("the look of %1 cannot be applied: its synced sound %2 cannot be read: the file "
                              "does not exist")
            .arg(clip->base_name(), sound);
    }

    boost::shared_ptr<TOVA::K7QClip> const clip = [this] {
        JobsClipOptions options;
        options.frames = 4;
        options.audio = true;
        return generatedClip(options);
    }();
    QString sound;
    int takes = 0;
};

} // namespace voltrunsyncedsound

using namespace voltrunsyncedsound;

TEST_F(VoltrunSyncedSoundTest, ALookWhoseSyncedSoundIsGoneEndsTheRenderWithTheLooksStatusNamingTheFile)
{
    ExportPresetPtr const preset = presetOf(ExportFormat::AppleProRes);
    preset->name = QStringLiteral("Synced");
    preset->formats.front()->proResCodecType = 0x61706368; // apch
    preset->formats.front()->trackAudioMask = 0xF;
    addTreePreset(preset);

    // With the file there: a movie of the camera's two channels and the file's two.
    {
        QString const out = folder(QStringLiteral("there"));
        Ended const ended = render(arguments(preset->name, lookWithSound(false), out));
        ASSERT_EQ(ended.code, 0) << ended.error.toStdString();
        QDirIterator movies(out, {QStringLiteral("*.mov")}, QDir::Files, QDirIterator::Subdirectories);
        ASSERT_TRUE(movies.hasNext());
        QJsonArray const streams = probeMedia(movies.next())[QStringLiteral("streams")].toArray();
        int channels = 0;
        for (auto const& stream : streams)
            channels += stream.toObject()[QStringLiteral("channels")].toInt();
        EXPECT_EQ(channels, 4);
    }

    // Gone: the renderer ends with the look's status before any frame and leaves no folder.
    QString const look = lookWithSound(true);
    QString const out = QString::fromStdString(home.path()) + QStringLiteral("/gone");
    Ended const ended = render(arguments(preset->name, look, out));
    EXPECT_EQ(ended.code, 5) << ended.error.toStdString();
    EXPECT_TRUE(ended.error.contains(QByteArray("VOLTrun: ") + expectedFault().toLocal8Bit()))
        << ended.error.toStdString();
    EXPECT_FALSE(ended.error.contains("Export Job frame complete.")) << ended.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));

    // The window's renderer job of the clip whose look came back without its sound.
    ASSERT_TRUE(clip->loadVmk(look)) << clip->getVmkErrorMessage().toStdString();
    ExportJobVoltrun::setRendererFolder(QStringLiteral(TEST_PROGRAM_FOLDER));
    preset->useVoltrun = true;
    preset->outputFolder = folder(QStringLiteral("window"));
    clip->setInAndOut(0, 3);
    ExportJobVoltrun job(clip, preset);
    runJob(job);
    EXPECT_EQ(job.getStatus(), BatchJob::FinishedWithError);
    EXPECT_TRUE(job.getDescription().contains(expectedFault())) << job.getDescription().toStdString();
    EXPECT_TRUE(QDir(preset->outputFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}
