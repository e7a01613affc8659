#include "TestClipKinds.h"
#include "support/K7QFixture.h"
#include "support/TempDir.h"

#include "clip/AutoSaveVmkManager.h"
#include "clip/ClipZarnInfo.h"
#include "clip/K7QMarker.h"
#include "clip/kinds/K7QClip.h"
#include "clip/kinds/StillClip.h"
#include "core/ZarnResources.h"
#include "decode/sdk/Sdk.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using pellix::test::makeRangeClip;
using TOVA::StillClip;

// The optional data stays empty in all these tests.
boost::shared_ptr<StillClip> stillOf(boost::shared_ptr<TOVA::Clip> const& clip, long in, long out,
                                     QString const& id, QByteArray const& data = QByteArray())
{
    return boost::shared_ptr<StillClip>(new StillClip(clip, in, out, id, data));
}

class StillClipTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite; the tests use the autosave manager through
    // Instance(), which Init has to precede.
    static void SetUpTestSuite()
    {
        pellix::test::ensureGuiApplication();
        ZarnResourcesInit();
        AutoSaveVmkManager::Init();
    }
};

TEST_F(StillClipTest, CameraStillPathNameAndPinnedRange)
{
    // The marker is put on the source before the still is made, so that there is something for the
    // copy to lose.
    auto source = makeRangeClip("/media/A001_C002_001.K7Q");
    source->addMarker(MarkerFactory::makeMarker(3, 0, "a", "", ""));
    auto still = stillOf(source, 12, 12, "0");

    EXPECT_EQ(still->getClipType(), 13);
    EXPECT_EQ(still->getStillKind(), StillClip::CameraStill);
    // The path is made of the source's path, the id, and the first and last frame padded to seven
    // digits: 12 becomes 0000012. LazyClip reads the kind of still back from the field after the
    // first bar.
    EXPECT_EQ(still->path(), "/media/A001_C002_001.K7Q|0|0000012|0000012|.still");
    // The name joins the base name, which has lost the segment number "_001", with the padded
    // first frame.
    EXPECT_EQ(still->name(), "A001_C002|0000012");
    EXPECT_EQ(still->base_name(), "A001_C002");
    EXPECT_EQ(still->getIn(), 12);
    EXPECT_EQ(still->getOut(), 12);
    EXPECT_EQ(still->getClip()->getPosterFrame(), 12);
    EXPECT_EQ(still->getOriginalClip(), source);
    // The still works on a copy, so changes made through it leave the source as it was.
    EXPECT_NE(still->getClip(), source);
    // The copy loses the source's markers; the source keeps them.
    EXPECT_TRUE(still->getMarkers().isEmpty());
    EXPECT_EQ(source->getMarkers().size(), 1);
    // The range is fixed; the count is the whole copy's.
    still->setIn(3);
    still->setInAndOut(1, 2);
    // Both setters were ignored. The copy's poster frame also sits on the pinned frame, 12.
    EXPECT_EQ(still->getIn(), 12);
    EXPECT_EQ(still->frame_count(), 100);
    // Audio: no channels of its own, the copy's other properties.
    EXPECT_EQ(still->audio_channel_count(), 0u);
    EXPECT_EQ(still->audio_sample_rate(), 48000u);
    still->setName("Hero");
    EXPECT_EQ(still->name(), "Hero");
}

TEST_F(StillClipTest, KindsDecideAutosaveAndMarkers)
{
    // The id is compared as text: only "0" is a camera still and only the empty id a virtual one.
    // "00" has the same numeric value as "0" but counts as a sidecar still.
    struct Case
    {
        QString id;
        StillClip::StillKind kind;
        bool camera;
    };
    for (Case const& c :
         {Case{"0", StillClip::CameraStill, true}, Case{"7", StillClip::SidecarStill, false},
          Case{"", StillClip::VirtualStill, false}, Case{"00", StillClip::SidecarStill, false}}) {
        SCOPED_TRACE(c.id.toStdString());
        auto still = stillOf(makeRangeClip("/media/A001_C002_001.K7Q"), 4, 9, c.id);
        EXPECT_EQ(still->getStillKind(), c.kind);
        // Asked of every kind, but only a camera still takes it; for the others the call has no
        // effect.
        still->setAutoSaveEnabled(true);
        EXPECT_EQ(still->isAutoSaveEnabled(), c.camera);
        // The still registers itself, never its copy.
        EXPECT_FALSE(AutoSaveVmkManager::Instance()->isRegistered(still->getClip()));
        still->addMarker(MarkerFactory::makeMarker(5, 0, "m", "", ""));
        // An accepted marker is stored in the copy, and the still reads it from there, so both
        // counts agree. For the other kinds it is dropped.
        EXPECT_EQ(still->getMarkers().size(), c.camera ? 1 : 0);
        EXPECT_EQ(still->getClip()->getMarkers().size(), c.camera ? 1 : 0);
        // The cast holds because copying a RangeClip gives a RangeClip; its counter shows whether
        // the save really reached the copy.
        auto* copy = static_cast<pellix::test::RangeClip*>(still->getClip().get());
        EXPECT_EQ(still->saveToVmk(), c.camera);
        EXPECT_EQ(copy->saves, c.camera ? 1 : 0);
        still->setAutoSaveEnabled(false);
        EXPECT_FALSE(still->isAutoSaveEnabled());
        // Always empty for every kind.
        EXPECT_FALSE(still->getStillStore());
        EXPECT_FALSE(still->getBaseAudio());
        EXPECT_FALSE(still->getRightExternalAudio());
    }
}

TEST_F(StillClipTest, TheCopysSignalsReachTheStill)
{
    auto still = stillOf(makeRangeClip("/m/A001_C002_001.K7Q"), 1, 1, "");
    int framing = 0, look = 0, colour = 0;
    still->framingChanged.connect([&] { ++framing; });
    still->currentLookChanged.connect([&] { ++look; });
    still->colorCorrectionChanged.connect([&] { ++colour; });
    // A look change on the copy comes out of the still as framingChanged, and the still's own
    // currentLookChanged stays silent. That is why framing stands at 2 after the next two signals.
    still->getClip()->currentLookChanged();
    EXPECT_EQ(framing, 1);
    EXPECT_EQ(look, 0);
    still->getClip()->framingChanged();
    still->getClip()->colorCorrectionChanged();
    EXPECT_EQ(framing, 2);
    EXPECT_EQ(colour, 1);

    // The connections go with the still; a holder of the copy may still emit.
    auto copy = still->getClip();
    // The test holds the copy itself, so it outlives the still. If a connection remained, the
    // emission below would call into a destroyed object.
    still.reset();
    copy->framingChanged();
}

TEST_F(StillClipTest, StillPortionOfASidecar)
{
    // Still 6 has a processing instruction, which is left out of the result, and still 66 checks
    // that the id is matched whole and not by its beginning.
    QByteArray document = "<?xml version=\"1.0\"?><sidecar><still id=\"5\"><a x=\"1\"/></still>"
                          "<still id=\"6\"><?skip me?><b>text</b><c/></still><still id=\"66\"><d/></still>"
                          "</sidecar>";
    QBuffer device(&document);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    const QByteArray portion = StillClip::getXmlStillPortion(&device, "6");
    EXPECT_EQ(portion, "<b>text</b><c/>");
    // The first call has read from the device, so it is wound back; otherwise an empty answer for
    // "7" would prove nothing.
    device.seek(0);
    EXPECT_TRUE(StillClip::getXmlStillPortion(&device, "7").isEmpty());
    EXPECT_TRUE(StillClip::getXmlStillPortion(nullptr, "6").isEmpty());
}

TEST_F(StillClipTest, SidecarStillReadsItsOwnPortion)
{
    char const* folder = std::getenv("K7QSDKPATH");
    ASSERT_EQ(K7QSDK::InitializeSdk(folder ? folder : "", K7QSDK::ApplicationOptions), 0);
    pellix::test::TempDir dir;
    const QString path =
        QString::fromStdString(pellix::test::makeK7QClip(dir.path(), pellix::test::tinySpec(), 4));
    boost::shared_ptr<TOVA::Clip> raw(new TOVA::K7QClip(path));
    ASSERT_TRUE(raw->is_loaded());

    // A sidecar whose still 6 holds the document of a clip rated 4.
    auto rated = raw->copy(false, false);
    // Rated on a copy, so that raw keeps rating 0 and a 4 can only come from the sidecar.
    rated->setRating(4);
    QByteArray stillDocument;
    ASSERT_TRUE(rated->saveToVmk(stillDocument));
    // Cuts the XML declaration off, which may stand only at the very start of a document and not
    // inside the still element.
    stillDocument = stillDocument.mid(stillDocument.indexOf("<sidecar"));
    QFile sidecar(raw->getVmkPath(QString()));
    ASSERT_TRUE(sidecar.open(QIODevice::WriteOnly));
    sidecar.write("<?xml version=\"1.0\"?>\n<sidecar><still id=\"5\"/><still id=\"6\" name=\"s\">" +
                  stillDocument + "</still></sidecar>");
    // Closing writes out what is buffered; the still opens the file by itself in loadVmk.
    sidecar.close();

    auto still = stillOf(raw, 2, 2, "6");
    EXPECT_EQ(still->name(), QString::fromStdString(pellix::test::tinySpec().baseName()) + "|0000002");
    EXPECT_TRUE(still->loadVmk());
    EXPECT_EQ(still->getRating(), 4);
    EXPECT_EQ(still->getClip()->getRating(), 4);
    // The rating went into the still's copy and not into the clip it was made from.
    EXPECT_EQ(raw->getRating(), 0);

    // A file that cannot be opened reads as an empty portion; the copy keeps what it had.
    EXPECT_NO_FATAL_FAILURE(still->loadVmk(QString::fromStdString(dir.file("missing.VMK"))));
    EXPECT_EQ(still->getRating(), 4);
}

TEST_F(StillClipTest, CopiesOfTheStillOrOfItsClip)
{
    auto source = makeRangeClip("/m/A001_C002_001.K7Q");
    auto still = stillOf(source, 3, 8, "9");
    // Set through the still but kept by its copy, which is how it reaches both kinds of copy
    // below.
    still->setLookPresetName("warm");

    // With the second argument true, the result is a copy of the clip inside; with false, as
    // below, it is another still with the same id and range.
    auto inner = still->copy(false, true);
    ASSERT_TRUE(inner);
    EXPECT_NE(inner->getClipType(), 13);
    EXPECT_EQ(inner->getLookPresetName(), "warm");

    auto again = boost::dynamic_pointer_cast<StillClip>(still->copy(false, false));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->path(), still->path());
    EXPECT_EQ(again->getStillId(), "9");
    EXPECT_EQ(again->getLookPresetName(), "warm");
    // Made from a temporary copy, which is gone once copy has returned.
    EXPECT_FALSE(again->getOriginalClip());
    EXPECT_EQ(again->getIn(), 3);
    EXPECT_EQ(again->getOut(), 8);
}

TEST_F(StillClipTest, StillOfNoClipAnswersNeutrally)
{
    // A still without a clip is valid: each question gets an empty or zero answer, even getIn,
    // which was given 1. Look settings are the exception and are always there, so callers need no
    // null check for them.
    auto still = stillOf(boost::shared_ptr<TOVA::Clip>(), 1, 2, "0");
    EXPECT_FALSE(still->getClip());
    EXPECT_FALSE(still->getOriginalClip());
    EXPECT_FALSE(still->is_loaded());
    EXPECT_EQ(still->frame_count(), 0);
    EXPECT_EQ(still->getIn(), 0);
    EXPECT_TRUE(still->path().isEmpty());
    EXPECT_TRUE(still->getLookSettings());
    EXPECT_TRUE(still->getMarkers().isEmpty());
    EXPECT_FALSE(still->isAutoSaveEnabled());
    // Having nothing to load counts as success.
    EXPECT_TRUE(still->loadVmk());
    TOVA::FrameContext request;
    std::string key;
    unsigned long w = 0, h = 0;
    EXPECT_FALSE(still->createDecodeGraph(nullptr, request, key, w, h));
    // Copying as a still gives another empty still, while copying the clip inside gives an empty
    // pointer, as there is none.
    auto copy = boost::dynamic_pointer_cast<StillClip>(still->copy(true, false));
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->getClip());
    EXPECT_FALSE(still->copy(false, true));
}

TEST_F(StillClipTest, ThumbnailCarriesThePolaroidInTheCorner)
{
    QImage image(320, 180, QImage::Format_RGB32);
    // A single plain colour makes every changed pixel stand out.
    image.fill(QColor(0, 0, 255));
    const QImage thumbnail = StillClip::createThumbnail(image);
    ASSERT_EQ(thumbnail.size(), image.size());
    const QRgb blue = qRgb(0, 0, 255);
    // Side 72 at x 248, y 0: the picture's front photo covers the square's middle.
    EXPECT_NE(thumbnail.pixel(248 + 20, 36), blue);
    // The square covers x 248 to 319 and y 0 to 71, as 248 + 72 = 320 is the image's width. Column
    // 247 and row 72 are the first pixels outside it and must stay blue.
    EXPECT_EQ(thumbnail.pixel(247, 36), blue);
    EXPECT_EQ(thumbnail.pixel(284, 72), blue);
    EXPECT_EQ(thumbnail.pixel(10, 10), blue);
}

} // namespace
