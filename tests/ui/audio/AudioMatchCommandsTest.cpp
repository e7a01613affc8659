#include "ui/audio/AudioMatchCommands.h"
#include "audio/AudioClipData.h"
#include "audio/AudioTestSupport.h"
#include "audio/ClipExternalAudio.h"
#include "audio/WavFileBuilder.h"
#include "timeline/TimelineTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>

#include <memory>

using namespace AudioMatchCommands;
using pellix::test::WavFileBuilder;

namespace {

void app()
{
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "test_audio";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's thread storage is gone by the time statics are.
    new QApplication(argc, argv);
}

// A clip with external audio (the clip base's own) at 24 fps from 10:00:00:00, 100 frames.
class SyncClip : public pellix::test::TimelineTestClip
{
public:
    explicit SyncClip(QString const& name) : TimelineTestClip(100, name)
    {
        auto const audio = external();
        audio->setFrameRate(TOVA::framerate_t{24, 1, 24.0});
        audio->setStartAbsTimeCode(TimeCode(QStringLiteral("10:00:00:00"), 24.0f));
        audio->setTotalFrameCount(100);
    }
    boost::shared_ptr<ClipExternalAudio> external() const { return m_audio; }
    boost::shared_ptr<ClipBaseAudio> getBaseAudio() const override { return m_audio; }
    void dropAudio() { m_audio.reset(); }

private:
    boost::shared_ptr<ClipExternalAudio> m_audio = boost::make_shared<ClipExternalAudio>();
};

class AudioMatchCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override { app(); }
    // A 48 kHz broadcast WAV of `seconds` seconds starting at `hours` o'clock.
    QString bwf(std::string const& name, int seconds, uint64_t hours)
    {
        std::string const path = dir.file(name);
        WavFileBuilder()
            .fmt(1, 1, 48000, 16)
            .bext("", "2026-01-01", hours * 3600 * 48000)
            .data(WavFileBuilder::samples(48000 * seconds, 1, 2))
            .write(path);
        return QString::fromStdString(path);
    }
    boost::shared_ptr<SyncClip> clip(QString const& name = QStringLiteral("A001"))
    {
        return boost::make_shared<SyncClip>(name);
    }
    static QString fileOf(boost::shared_ptr<SyncClip> const& c)
    {
        auto const file = c->external()->getAudioClip();
        return file ? file->GetFileName() : QString();
    }

    pellix::test::TempDir dir;
};

} // namespace

TEST_F(AudioMatchCommandsTest, AttachUndoesToTheEarlierFileWithItsValues)
{
    QString const first = bwf("first.wav", 2, 10);
    QString const second = bwf("second.wav", 2, 11);
    auto const c = clip();
    std::unique_ptr<QUndoCommand> attach(makeAttachAudioCommand(c, first, 0));
    EXPECT_EQ(attach->text(), QStringLiteral("Attach Audio"));
    EXPECT_EQ(attach->id(), -1);
    attach->redo();
    EXPECT_EQ(fileOf(c), first);
    attach->undo();
    EXPECT_EQ(fileOf(c), QString());
    attach->redo();
    EXPECT_EQ(fileOf(c), first);

    c->external()->initAudioData();
    c->external()->setExternalAudioFile(first, QStringLiteral("id-1"), 1200, 3, 48048);
    std::unique_ptr<QUndoCommand> replace(makeAttachAudioCommand(c, second, 0));
    replace->redo();
    EXPECT_EQ(fileOf(c), second);
    EXPECT_EQ(c->external()->getAudioClips().size(), 1);
    replace->undo();
    auto const restored = c->external()->getAudioClip();
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->GetFileName(), first);
    EXPECT_EQ(restored->GetId(), QStringLiteral("id-1"));
    EXPECT_EQ(restored->GetSlatePosition(), 1200);
    EXPECT_EQ(restored->GetOffset(), 3);
    EXPECT_EQ(c->external()->getAudioTCFrequencyOverride(), 48048);
}

TEST_F(AudioMatchCommandsTest, AutoMatchKeepsWhatItMayChangeAndUndoesExactly)
{
    pellix::test::LogCatcher log;
    QString const hourTen = bwf("ten.wav", 3, 10);
    QString const hourTwelve = bwf("twelve.wav", 3, 12);
    QString const broken = QString::fromStdString(dir.file("broken.wav"));
    QFile(broken).open(QIODevice::WriteOnly);

    auto const matched = clip(QStringLiteral("M001")); // no audio yet: gets "ten"
    auto const keeps = clip(QStringLiteral("K001"));   // has a valid file: left out without override
    keeps->external()->setExternalAudioFile(hourTwelve, QStringLiteral("keep"), 5, 0, 0);
    auto const noAudio = clip(QStringLiteral("N001"));
    noAudio->dropAudio();
    auto const audioClip = pellix::test::makeAudioClip(pellix::test::writeMono16(dir, "clip.wav", 48000, 0),
                                                       24, 24, 1); // an audio file used as a clip

    AutoMatchCommand command(QList<ClipPtr>()
                                 << matched << keeps << ClipPtr() << noAudio << audioClip << matched,
                             QStringList() << broken << hourTen << hourTwelve, 0, false, nullptr);
    EXPECT_EQ(command.text(), QStringLiteral("Auto Match Audio"));
    EXPECT_EQ(command.clipCount(), 1); // the others have valid audio, none or are null
    EXPECT_EQ(log.count("already has external audio"), 2);
    EXPECT_EQ(log.count("A null clip was passed to AutoMatchCommand"), 1);
    QString const audioClipFile = audioClip->getBaseAudio()->getFileName();

    command.redo();
    EXPECT_EQ(fileOf(matched), hourTen);
    EXPECT_EQ(fileOf(keeps), hourTwelve);
    EXPECT_EQ(audioClip->getBaseAudio()->getFileName(), audioClipFile);
    EXPECT_EQ(log.count("is not a valid BWF file"), 1);

    command.undo();
    EXPECT_EQ(fileOf(matched), QString());
    EXPECT_EQ(fileOf(keeps), hourTwelve);
    EXPECT_EQ(audioClip->getBaseAudio()->getFileName(), audioClipFile);

    // With override, an audio file used as a clip is kept in the command but passed over.
    AutoMatchCommand overriding(QList<ClipPtr>() << audioClip << matched, QStringList() << hourTwelve, 0,
                                true, nullptr);
    EXPECT_EQ(overriding.clipCount(), 2);
    overriding.redo();
    EXPECT_EQ(audioClip->getBaseAudio()->getFileName(), audioClipFile);
    EXPECT_EQ(fileOf(matched), QString()); // twelve o'clock does not overlap the clip
    overriding.undo();
    EXPECT_EQ(audioClip->getBaseAudio()->getFileName(), audioClipFile);

    // With override and no files, every kept clip loses its audio; undo gives it back.
    AutoMatchCommand clearAll(QList<ClipPtr>() << keeps, QStringList(), 0, true, nullptr);
    EXPECT_EQ(clearAll.clipCount(), 1);
    clearAll.redo();
    EXPECT_EQ(fileOf(keeps), QString());
    clearAll.undo();
    EXPECT_EQ(fileOf(keeps), hourTwelve);
    EXPECT_EQ(keeps->external()->getAudioClip()->GetId(), QStringLiteral("keep"));
    EXPECT_EQ(keeps->external()->getAudioClip()->GetSlatePosition(), 5);
}

TEST_F(AudioMatchCommandsTest, ClearAndSlateCommandsUndoExactly)
{
    pellix::test::LogCatcher log;
    QString const file = bwf("f.wav", 2, 10);
    auto const withFile = clip(QStringLiteral("W001"));
    withFile->external()->setExternalAudioFile(file, QStringLiteral("w"), 0, 0, 0);
    auto const noAudio = clip(QStringLiteral("N001"));
    noAudio->dropAudio();
    ClearAudioCommand clear(QList<ClipPtr>() << withFile << noAudio, nullptr);
    EXPECT_EQ(clear.clipCount(), 1);
    EXPECT_EQ(log.count("does not have attached audio"), 1);
    int changes = 0;
    withFile->external()->audioChanged.connect([&] { ++changes; });
    clear.redo();
    EXPECT_EQ(fileOf(withFile), QString());
    EXPECT_GE(changes, 1);
    clear.undo();
    EXPECT_EQ(fileOf(withFile), file);

    // The audio slate needs a file; the video slate does not.
    auto const bare = clip(QStringLiteral("B001"));
    std::unique_ptr<QUndoCommand> audioSlate(makeSetAudioSlatePointCommand(bare, 4800));
    audioSlate->redo();
    audioSlate->undo();
    EXPECT_EQ(bare->external()->getAudioSlatePosition(), 0);
    std::unique_ptr<QUndoCommand> videoSlate(makeSetVideoSlatePointCommand(bare, 12));
    EXPECT_EQ(videoSlate->text(), QStringLiteral("Set Video Slate Position"));
    videoSlate->redo();
    EXPECT_EQ(bare->external()->getVideoSlateFrame(), 12);
    videoSlate->undo();
    EXPECT_EQ(bare->external()->getVideoSlateFrame(), 0);

    std::unique_ptr<QUndoCommand> slate(makeSetAudioSlatePointCommand(withFile, 4800));
    slate->redo();
    EXPECT_EQ(withFile->external()->getAudioClip()->GetSlatePosition(), 4800);
    slate->undo();
    EXPECT_EQ(withFile->external()->getAudioClip()->GetSlatePosition(), 0);
    // A second redo after an undo saves again: its undo returns to the state before it.
    withFile->external()->setAudioSlatePosition(100);
    slate->redo();
    slate->undo();
    EXPECT_EQ(withFile->external()->getAudioClip()->GetSlatePosition(), 100);

    int const before = withFile->external()->getAudioTCFrequencyOverride();
    std::unique_ptr<QUndoCommand> rate(makeSetAudioTCRateOverrideCommand(withFile, 47952));
    rate->redo();
    EXPECT_EQ(withFile->external()->getAudioTCFrequencyOverride(), 47952);
    rate->undo();
    EXPECT_EQ(withFile->external()->getAudioTCFrequencyOverride(), before);
}

// A match request weighs its own files only: what the clip once had, cleared or undone, does not make a
// shorter overlap lose; undo puts back the record the clip had.
TEST_F(AudioMatchCommandsTest, EachMatchComparesAfreshAndUndoRestoresTheRecord)
{
    // The clip runs 10:00:00:00 for 100 frames at 24 fps; 2000 samples a frame.
    auto const from = [this](std::string const& name, uint64_t frame) {
        std::string const path = dir.file(name);
        WavFileBuilder()
            .fmt(1, 1, 48000, 16)
            .bext("", "2026-01-01", uint64_t(10) * 3600 * 48000 + frame * 2000)
            .data(WavFileBuilder::samples(48000 * 6, 1, 2))
            .write(path);
        return QString::fromStdString(path);
    };
    QString const longer = from("longer.wav", 6);    // overlaps 94 frames
    QString const shorter = from("shorter.wav", 25); // overlaps 75 frames
    auto const c = clip();

    AutoMatchCommand first(QList<ClipPtr>() << c, QStringList() << longer, 0, true, nullptr);
    first.redo();
    ASSERT_EQ(fileOf(c), longer);
    EXPECT_EQ(c->external()->getPrimaryAudioClipOverlappingFrames(), 94);
    first.undo();
    EXPECT_EQ(fileOf(c), QString());
    EXPECT_EQ(c->external()->getPrimaryAudioClipOverlappingFrames(), 0) << "undo gives back the record";

    AutoMatchCommand second(QList<ClipPtr>() << c, QStringList() << shorter, 0, true, nullptr);
    second.redo();
    EXPECT_EQ(fileOf(c), shorter) << "a fresh clip would take it";
    EXPECT_EQ(c->external()->getPrimaryAudioClipOverlappingFrames(), 75);
    EXPECT_EQ(second.matchedClips(), 1);

    // Replacing the longer file's match with the shorter one: the clip ends with the shorter one.
    second.undo();
    first.redo();
    ASSERT_EQ(fileOf(c), longer);
    AutoMatchCommand replace(QList<ClipPtr>() << c, QStringList() << shorter, 0, true, nullptr);
    replace.redo();
    EXPECT_EQ(fileOf(c), shorter);
    replace.undo();
    EXPECT_EQ(fileOf(c), longer);
    EXPECT_EQ(c->external()->getPrimaryAudioClipOverlappingFrames(), 94);
    EXPECT_EQ(c->external()->getMatchedStartTimeCode(), 10 * 3600 * 24 + 6);
    EXPECT_EQ(c->external()->getMatchedEndTimeCode(), 10 * 3600 * 24 + 100);

    // Within one request the larger overlap still wins, whatever the order.
    AutoMatchCommand both(QList<ClipPtr>() << c, QStringList() << longer << shorter, 0, true, nullptr);
    both.redo();
    EXPECT_EQ(fileOf(c), longer);
    both.undo();
}
