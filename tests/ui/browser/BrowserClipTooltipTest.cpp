/*
 * Compares the tooltip text for raw clips, stills and sound files line by line with what the
 * generated media should give, and follows a sidebar icon from request to delivery. Each tooltip
 * test writes its media into a temporary folder, opens it as a clip, and splits the returned text
 * at the line breaks. The icon test works asynchronously: a receiver object takes the icon and row
 * through a slot while the test runs the event loop.
 */
#include "BrowserTestSupport.h"
#include "audio/WavFileBuilder.h"

#include "support/K7QFixture.h"

#include "clip/ClipPath.h"
#include "clip/kinds/AudioClip.h"
#include "clip/kinds/BinClip.h"
#include "clip/kinds/FolderClip.h"
#include "clip/kinds/GenericFileClip.h"
#include "clip/kinds/K7QClip.h"
#include "clip/kinds/LazyClip.h"
#include "ui/browser/model/BrowserClipThumbnailHandler.h"
#include "ui/browser/model/BrowserSidebarIconSetter.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

namespace {

TEST(ClipTooltip, ARawClipListsItsMediaAndSize)
{
    browsertest::app();
    pellix::test::TempDir dir;
    QString const path =
        QString::fromStdString(pellix::test::makeK7QClip(dir.path(), pellix::test::tinySpec(), 24));
    auto const clip = boost::make_shared<TOVA::K7QClip>(path, true, 0, __FILE__, __LINE__);
    ASSERT_TRUE(clip->is_loaded());
    QStringList const lines = BrowserClipThumbnailHandler::getMetadataText(clip).split('\n');
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines[0], "Name: " + clip->name());
    EXPECT_EQ(lines[1], "Type: K7Q-R1") << "the codec the writer stores";
    EXPECT_TRUE(lines[2].startsWith("Resolution: 64 x 32 ")) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].startsWith("Color Science: "));
    EXPECT_EQ(lines[4], "Frame Count: 24");
    EXPECT_EQ(lines[5], "Project Time Base: 24 fps");
    EXPECT_EQ(lines.last(), "File Size: 0 MB") << "a small clip truncates to 0";

    // A still of the clip: its codec and origin, and no frame, rate or size lines.
    auto const still = TOVA::LazyClip(TOVA::ClipPath::makeStillPath(path, "s1", "3", "3"), 0).getClip();
    ASSERT_TRUE(still && still->is_loaded());
    QStringList const stillLines = BrowserClipThumbnailHandler::getMetadataText(still).split('\n');
    ASSERT_EQ(stillLines.size(), 4) << stillLines.join('|').toStdString();
    EXPECT_EQ(stillLines[1], "Type: K7Q-R1 VMK Still");

    EXPECT_TRUE(BrowserClipThumbnailHandler::getMetadataText({}).isEmpty());
    EXPECT_TRUE(BrowserClipThumbnailHandler::getErrorText({}).isEmpty());
    // No file is made under this name, so the clip object exists but is not loaded: it has no
    // metadata text, while the error text still names the file.
    auto const missing = boost::make_shared<TOVA::K7QClip>(QString::fromStdString(dir.file("gone_001.K7Q")),
                                                           true, 0, __FILE__, __LINE__);
    EXPECT_TRUE(BrowserClipThumbnailHandler::getMetadataText(missing).isEmpty()) << "not loaded";
    EXPECT_TRUE(BrowserClipThumbnailHandler::getErrorText(missing).startsWith("Filename: gone_001.K7Q\n"));
}

TEST(ClipTooltip, ARawClipNamesItsCodecOrK7QWithoutOne)
{
    browsertest::app();
    for (auto const& [codec, type] :
         {std::pair{"OSTREL 422 HQ", "Type: OSTREL 422 HQ"}, std::pair{"", "Type: K7Q"}}) {
        SCOPED_TRACE(codec);
        // A fresh folder for each round, since both rounds start from the same spec and differ in
        // the codec item alone.
        pellix::test::TempDir dir;
        k7q::ClipSpec spec = pellix::test::tinySpec();
        ASSERT_TRUE(spec.setItem("ostrel", codec));
        QString const path = QString::fromStdString(pellix::test::makeK7QClip(dir.path(), spec, 2));
        auto const clip = boost::make_shared<TOVA::K7QClip>(path, true, 0, __FILE__, __LINE__);
        ASSERT_TRUE(clip->is_loaded());
        // value(1) gives an empty string when there is no second line, so a short text fails the
        // comparison instead of reading past the list.
        EXPECT_EQ(BrowserClipThumbnailHandler::getMetadataText(clip).split('\n').value(1), type);
    }
}

TEST(ClipTooltip, AnAudioFileListsEncodingFrequencyAndChannels)
{
    browsertest::app();
    pellix::test::TempDir dir;
    using pellix::test::WavFileBuilder;
    WavFileBuilder()
        .fmt(1, 2, 48000, 16)
        .data(WavFileBuilder::samples(480, 2, 2))
        .write(dir.file("take.wav"));
    // The file with a bext chunk is listed as BWF below, the one without as WAV.
    WavFileBuilder()
        .fmt(1, 1, 96000, 24)
        .bext("scene 4", "2026-01-02", 0)
        .data(WavFileBuilder::samples(960, 1, 3))
        .write(dir.file("take_bext.wav"));
    ASSERT_TRUE(
        pellix::test::runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=0.5",
                                 "-ac", "1", "-c:a", "libmp3lame", dir.file("tone.mp3")}));
    // MPEG layer II sound wrapped in a WAV container: the type then follows the container and the
    // encoding follows the content.
    ASSERT_TRUE(
        pellix::test::runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=32000:duration=0.5",
                                 "-ac", "2", "-c:a", "mp2", "-f", "wav", dir.file("layer2.wav")}));
    struct Case
    {
        char const* file;
        char const* type;
        char const* encoding;
        char const* frequency;
        char const* channels;
    } const cases[] = {
        {"take.wav", "WAV", "LPCM", "48 kHz", "2"},
        {"take_bext.wav", "BWF", "LPCM", "96 kHz", "1"},
        // A whole number of kHz, rounded down; layer III alone keeps its trailing blank.
        {"tone.mp3", "MP3", "MPEG L3 ", "44 kHz", "1"},
        {"layer2.wav", "WAV", "MPEG L2 ", "32 kHz", "2"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.file);
        auto const clip = boost::make_shared<TOVA::AudioClip>(QString::fromStdString(dir.file(c.file)));
        ASSERT_TRUE(clip->is_loaded());
        QStringList const lines = BrowserClipThumbnailHandler::getMetadataText(clip).split('\n');
        // Comparing whole lists also catches an extra, missing or reordered line.
        EXPECT_EQ(lines,
                  (QStringList{"Name: " + clip->name(), QString("Type: ") + c.type,
                               QString("Encoding: ") + c.encoding, QString("Frequency: ") + c.frequency,
                               QString("Channels: ") + c.channels, "File Size: 0 MB"}));
    }
}

// Takes what the icon setter hands out.
class IconReceiver : public QObject
{
    Q_OBJECT
public:
    QIcon icon;
    // Minus one means that nothing has arrived; the wait in the test ends once the requested row
    // is stored here.
    int row = -1;
public slots:
    // Qt drops the const reference when it normalizes signatures, so SLOT(take(QIcon, int)) finds
    // this slot. Such a string is matched at run time, and a mistyped one would not stop the
    // build.
    void take(QIcon const& got, int gotRow)
    {
        icon = got;
        row = gotRow;
    }
};

TEST(SidebarIcon, TheIconArrivesWithItsRowAndAGoneReceiverIsSafe)
{
    browsertest::app();
    IconReceiver receiver;
    BrowserSidebarIconSetter::setIcon(4, "/", &receiver, SLOT(take(QIcon, int)));
    // Runs the event loop until the slot was called, for at most 60 seconds, and goes on as soon
    // as row 4 is in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.row == 4; }, 60000));
    EXPECT_FALSE(receiver.icon.isNull());

    auto* gone = new IconReceiver;
    BrowserSidebarIconSetter::setIcon(2, "/", gone, SLOT(take(QIcon, int)));
    delete gone;
    // The fetch ends after its receiver went: the icon is dropped, nothing is called on the dead object.
    QTest::qWait(300);
    // Carries out pending deleteLater calls now. Nothing is asserted after the delete: the test
    // passes by getting through this without a crash.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

#include "BrowserClipTooltipTest.moc"
