// Exporter chains of each format and the preparation of timelines, clips and bins.
#include "CatcherTestSupport.h"

#include "clip/kinds/BinClip.h"
#include "clip/kinds/Clip3d.h"
#include "clip/kinds/LazyClip.h"
#include "export/writers/avid/ZarnImageExporterToAvid.h"
#include "export/writers/avid/ZarnImageExporterToAvidDNX.h"
#include "export/writers/quicktime/ZarnImageExporterToProRes.h"
#include "export/writers/stills/ZarnImageExporterToOpenEXR.h"
#include "timeline/Slug.h"
#include "timeline/Track.h"

#include <thread>

using namespace catchertest;

namespace {

// Calls ExportJobCatcher's static functions directly, without running an export, and checks what
// they leave behind. The fixture builds a format and hands it to makeImageProcessor; the later
// tests build presets and clips and pass them to prepareTimeline, prepareClips, prepareBin and
// convertJobDescriptionPtr. Results come back along several paths: return values, the pixel type
// and name passed in, the format inside the preset, values the test clips keep, and captured log
// lines. Formats and clips are shared pointers, so a call can change an object the test still
// holds. Log lines pile up between calls, so tests that look for a later call's messages clear
// them first.
class ExportSourcePreparationTest : public CatcherTest
{
protected:
    // The pixel type and the name go both ways: callers set a starting value, and afterwards see
    // either the exporter's choice or their own value untouched. The timeline may be left null.
    static boost::shared_ptr<ZarnImageProcessor> make(ExportFormatPtr const& format, int& pixel,
                                                      std::string& name,
                                                      ExportJobCatcher::TimelinePtr timeline = {})
    {
        // makeImageProcessor takes a pointer to the enum, so the caller's int is copied into a
        // local and copied back after the call.
        auto type = ZarnImage::PixelType(pixel);
        auto result = ExportJobCatcher::makeImageProcessor(format, timeline, &type, name, {});
        pixel = int(type);
        return result;
    }
    // Sets just the type and the exporter's XML; size, codec and 3D mode keep ExportFormat's
    // defaults until a test changes them.
    static ExportFormatPtr format(int type, QString const& data = QString())
    {
        auto f = boost::make_shared<ExportFormat>();
        f->formatType = ExportFormat::FormatType(type);
        f->exporterData = data;
        return f;
    }
};

} // namespace

// The exporter's XML can change the pixel type within one format: DPX gives 3 without data but 0
// with a bit depth of 16, and OpenEXR goes from 7 to 8 when ACES is set. TIFF chooses none, so the
// 99 passed in comes back.
TEST_F(ExportSourcePreparationTest, ChainsNameTheExporterAndItsPixelType)
{
    struct Case
    {
        int type;
        char const* data;
        char const* name;
        int pixel; // 99: left as passed
    } const cases[] = {
        {-1, "", "Speed Test ", 99},
        {0, "", "DPX", 3},
        {0, "<DPXS><BitDepth value=\"16\"/></DPXS>", "DPX", 0},
        {2, "", "OpenEXR", 7},
        {2, "<OEXR><ACES value=\"1\"/></OEXR>", "OpenEXR", 8},
        {1, "", "TIFF", 99},
        {201, "", "Apple ProRes 422", 13},
    };
    for (Case const& c : cases) {
        int pixel = 99;
        std::string name = "before";
        auto const exporter = make(format(c.type, QString::fromLatin1(c.data)), pixel, name);
        EXPECT_TRUE(exporter) << c.type;
        EXPECT_EQ(name, c.name) << c.type << " " << c.data;
        // The speed test's row is not held to its 99; its name and the exporter's existence are
        // what count.
        if (c.type != -1) {
            EXPECT_EQ(pixel, c.pixel) << c.type << " " << c.data;
        }
    }
    // A ProRes code of none of the six: still an exporter, the name as the caller had it.
    auto prores = format(201);
    prores->proResCodecType = 0x41424344u;
    int pixel = 0;
    std::string name = "before";
    auto const exporter = make(prores, pixel, name);
    ASSERT_TRUE(boost::dynamic_pointer_cast<ZarnImageExporterToProRes>(exporter));
    EXPECT_EQ(name, "before");
    // The unknown code reaches the exporter as given and is not replaced by a default codec.
    EXPECT_EQ(boost::dynamic_pointer_cast<ZarnImageExporterToProRes>(exporter)->codec(), 0x41424344u);
}

// A multi-view OpenEXR format holds both eyes in one file: the 3D output off and every layout of both eyes
// turn to the multi-view mode; an eye alone, or each eye in files of its own, stays as asked (Separate Eyes
// wrote the same two-view file for each eye).
TEST_F(ExportSourcePreparationTest, AMultiViewOpenEXRFormatTurnsRendersOfBothEyesToModeNine)
{
    struct Case
    {
        int mode, expected;
    } const cases[] = {{0, 9}, {2, 9}, {7, 9}, {10, 10}, {11, 11}, {12, 12}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.mode);
        auto f = format(2, QStringLiteral("<OEXR><MultiView value=\"1\"/></OEXR>"));
        f->export3dMode = Export3dMode(c.mode);
        int pixel = 0;
        std::string name;
        ASSERT_TRUE(make(f, pixel, name));
        // The mode is rewritten in the caller's own format object, so whoever reads the format
        // after the chain is made sees 9 where 0, 2 or 7 was asked.
        EXPECT_EQ(int(f->export3dMode), c.expected);
    }
}

// The order matters: the refused formats come first, to show that a refusal does not prepare the
// library, and the accepted format comes last because it enables it.
TEST_F(ExportSourcePreparationTest, AvidFormatsAreCheckedBeforeTheMediaLibrary)
{
    // A run of the whole program may have prepared the library in an earlier case.
    bool const wasEnabled =
        ZarnImageExporterToAvid::isAvidEnabled() || aviddnx::ZarnImageExporterToAvidDNX::isAvidEnabled();
    // These formats have no exporter data, size or timeline. Types 17 and 204 do get an exporter
    // in the threaded test below, where the one addition is the <AVID/> data.
    for (int type : {12, 17, 204}) {
        // Without this, the message of the previous type would satisfy the check for the current
        // one.
        lines->lines.clear();
        int pixel = 0;
        std::string name;
        EXPECT_FALSE(make(format(type), pixel, name)) << type;
        EXPECT_EQ(levelOf("Invalid export settings for Avid export"), 1) << type;
        // The refused format still names its exporter; DNx also leaves its pixel type.
        EXPECT_EQ(name, type == 204 ? "Avid DNX" : "Avid");
        // The pixel type starts at 0, so 0 here means untouched, while 14 was written by the DNX
        // branch before it refused.
        EXPECT_EQ(pixel, type == 204 ? 14 : 0);
    }
    // The enabled state belongs to the process, not to a fixture. It can show that the refusals
    // left the library alone only if it was off at the start.
    if (!wasEnabled) {
        EXPECT_FALSE(ZarnImageExporterToAvid::isAvidEnabled());
        EXPECT_FALSE(aviddnx::ZarnImageExporterToAvidDNX::isAvidEnabled());
    }

    TestClipPtr const clip = testClip("A");
    auto const timeline = timelineOf({clip});
    auto avid = format(12, QStringLiteral("<AVID/>"));
    avid->width = 1920;
    avid->height = 1080;
    avid->audioOnly = true;
    avid->useExtAudio = false;
    avid->trackAudioMask = 5;
    int pixel = 0;
    std::string name;
    // The cast gives null both when no exporter was made and when it is of another class, so the
    // assertion below covers both.
    auto const exporter =
        boost::dynamic_pointer_cast<ZarnImageExporterToAvid>(make(avid, pixel, name, timeline));
    ASSERT_TRUE(exporter);
    EXPECT_TRUE(ZarnImageExporterToAvid::isAvidEnabled());
    EXPECT_EQ(exporter->desiredWidth(), 1920u);
    EXPECT_EQ(exporter->desiredHeight(), 1080u);
    EXPECT_EQ(exporter->inPoint(), 0);
    // The out point is inclusive: a timeline of 10 frames would run from 0 to 9.
    EXPECT_EQ(exporter->outPoint(), std::int32_t(timeline->Total()) - 1);
    EXPECT_TRUE(exporter->audioOnly());
    EXPECT_FALSE(exporter->externalAudio());
    EXPECT_EQ(exporter->audioChannelMask(), 5);
    EXPECT_EQ(exporter->timeline(), timeline);
}

// Every pass has its own format, pixel type and name, so any state the threads share lies inside
// makeImageProcessor. Odd threads make type 204 and even ones type 17, which runs both Avid
// exporters' set-up side by side.
TEST_F(ExportSourcePreparationTest, ChainsAreMadeFromSeveralThreadsAtOnce)
{
    std::vector<std::thread> threads;
    std::atomic<int> made{0};
    for (int t = 0; t < 6; ++t) {
        // The thread number is captured by value because the loop changes it while the threads
        // run; the counter is captured by reference and is atomic because all six add to it.
        threads.emplace_back([&made, t] {
            for (int i = 0; i < 50; ++i) {
                auto f = format(t % 2 ? 204 : 17, QStringLiteral("<AVID/>"));
                auto type = ZarnImage::PixelType(0);
                std::string name;
                made += bool(ExportJobCatcher::makeImageProcessor(f, {}, &type, name, {}));
            }
        });
    }
    // The joins must come before the count is read, and before the vector goes away, since
    // destroying a joinable std::thread ends the program.
    for (auto& thread : threads)
        thread.join();
    // Six threads of 50 passes each: a single refused chain would leave the sum below 300.
    EXPECT_EQ(made.load(), 300);
}

TEST_F(ExportSourcePreparationTest, UnavailablePluginsAreNamedInTheLog)
{
    auto f = format(100);
    f->pluginFilename = QStringLiteral("com.example.exporter");
    int pixel = 0;
    std::string name = "kept";
    EXPECT_FALSE(make(f, pixel, name));
    EXPECT_EQ(name, "kept");
    // rfind with position 0 can match only at the start of the line, so a result of 0 means the
    // line begins with this text; anything may follow it.
    EXPECT_EQ(lineWith("Your selected Plugin")
                  .rfind("Your selected Plugin for export \"com.example.exporter\" is not available.  Please "
                         "check the Manage "
                         "Plugins dialog to ensure the plugin is installed and enabled.\r\n",
                         0),
              0u);
    // Unlike the missing plugin, these types yield no exporter and no log line, so a null result
    // is the caller's only sign.
    for (int type : {11, 13, 14, 15, 16, 18, 23, 102, 103, 104, 105, 107, 200, 300}) {
        lines->lines.clear();
        EXPECT_FALSE(make(format(type), pixel, name)) << type;
        EXPECT_TRUE(lines->lines.empty()) << type;
    }
}

// Half or quarter size is taken from the clip, and half wins when the full clip size is asked for
// too. A crop then replaces just the dimensions it gives: with half size and a crop of 1000x0, the
// width is 1000 and the height stays 2161 / 2 = 1080.
TEST_F(ExportSourcePreparationTest, SizeRulesFollowTheClip)
{
    struct Case
    {
        char const* what;
        bool clip, half, quarter, crop;
        QSize cropSize;
        QSize expected;
        // The format's own size.
        QSize given{640, 360};
    } const cases[] = {
        {"clip", true, false, false, false, {}, {4096, 2160}},
        {"clip and half", true, true, false, false, {}, {2048, 1080}},
        {"half and an empty crop", true, true, false, true, {0, 0}, {2048, 1080}},
        {"quarter", false, false, true, false, {}, {1024, 540}},
        {"crop", false, false, false, true, {1000, 500}, {1000, 500}},
        {"crop of one dimension", false, true, false, true, {1000, 0}, {1000, 1080}},
        {"none", false, false, false, false, {}, {640, 360}},
        // A format that gives no size of its own takes the clip's, as the renderer does, then its rules.
        {"no size of its own", false, false, false, false, {}, {4096, 2161}, {0, 0}},
        {"no height of its own", false, false, false, false, {}, {4096, 2161}, {640, 0}},
        {"an empty crop of no size", false, false, false, true, {0, 0}, {4096, 2161}, {0, 0}},
        {"half of no size", false, true, false, false, {}, {2048, 1080}, {0, 0}},
    };
    for (Case const& c : cases) {
        ExportPresetPtr p = presetOf(0);
        ExportFormat& f = *p->formats.first();
        f.width = c.given.width(), f.height = c.given.height();
        f.useClipResolution = c.clip, f.useHalfClipResolution = c.half,
        f.useQuarterClipResolution = c.quarter, f.useCropResolution = c.crop;
        TestClipPtr const clip = testClip("A", QSize(4096, 2161));
        // Rows written with {} hold a default QSize, which is -1 by -1. Those values reach the
        // framing settings as well, but must have no effect while the crop flag is off.
        clip->getFramingSettings()->setCropWidth(c.cropSize.width());
        clip->getFramingSettings()->setCropHeight(c.cropSize.height());
        // An odd height: integer division truncates.
        QSize expected = c.expected;
        // The table gives 2160 for the plain clip row, while the clip is 2161 high; at full size
        // nothing is divided, so the odd line is kept.
        if (c.clip && !c.half && !c.crop)
            expected.setHeight(2161);
        ASSERT_TRUE(ExportJobCatcher::prepareTimeline(timelineOf({clip}), p, nullptr)) << c.what;
        // The resolved size is stored in the format itself, not just handed to the clip.
        EXPECT_EQ(QSize(f.width, f.height), expected) << c.what;
        EXPECT_EQ(clip->custom, expected) << c.what;
        // The flags are cleared once resolved, so the stored numbers become the format's fixed
        // size.
        EXPECT_FALSE(f.useClipResolution || f.useHalfClipResolution || f.useQuarterClipResolution ||
                     f.useCropResolution)
            << c.what;
    }
}

// Contrasts the two entry points: prepareTimeline settles the size once in the preset, whereas
// prepareClips works it out again for each clip and leaves the preset as it was.
TEST_F(ExportSourcePreparationTest, APreparedFormatKeepsItsSizeForTheNextTimeline)
{
    ExportPresetPtr p = presetOf(0);
    p->formats.first()->useHalfClipResolution = true;
    ASSERT_TRUE(
        ExportJobCatcher::prepareTimeline(timelineOf({testClip("A", QSize(4000, 2000))}), p, nullptr));
    TestClipPtr const second = testClip("B", QSize(1000, 500));
    ASSERT_TRUE(ExportJobCatcher::prepareTimeline(timelineOf({second}), p, nullptr));
    // The first timeline turned half of 4000x2000 into a fixed 2000x1000 and dropped the flag, so
    // this clip gets that size and not its own half, 500x250.
    EXPECT_EQ(second->custom, QSize(2000, 1000));

    // Clip preparation keeps the flags, so each clip follows its own size.
    ExportPresetPtr q = presetOf(0);
    q->formats.first()->useHalfClipResolution = true;
    TestClipPtr const a = testClip("A", QSize(4000, 2000));
    TestClipPtr const b = testClip("B", QSize(1000, 500));
    ASSERT_TRUE(ExportJobCatcher::prepareClips({a, b}, q, nullptr));
    EXPECT_EQ(a->custom, QSize(2000, 1000));
    EXPECT_EQ(b->custom, QSize(500, 250));
    EXPECT_TRUE(q->formats.first()->useHalfClipResolution);

    // A format that gives no size of its own gives each clip the clip's own, and stays so.
    ExportPresetPtr r = presetOf(0);
    // With no flags and a size of 0x0, the clip's size is used; were it written back to the
    // format, the second clip would come out at 4000x2000.
    ASSERT_TRUE(ExportJobCatcher::prepareClips({a, b}, r, nullptr));
    EXPECT_EQ(a->custom, QSize(4000, 2000));
    EXPECT_EQ(b->custom, QSize(1000, 500));
    EXPECT_EQ(QSize(r->formats.first()->width, r->formats.first()->height), QSize(0, 0));
}

// Turns of 90, 270 and -270 degrees swap width and height. 180 does not, and 89.9 shows that the
// angle is not rounded to the nearest quarter turn.
TEST_F(ExportSourcePreparationTest, RotatedClipsSwapTheirSizeOnlyAtAQuarterTurn)
{
    struct Case
    {
        float rotation;
        bool rotate;
        QSize expected;
    } const cases[] = {
        {90.0f, true, {360, 640}}, {-270.0f, true, {360, 640}}, {270.0f, true, {360, 640}},
        {89.9f, true, {640, 360}}, {180.0f, true, {640, 360}},  {90.0f, false, {640, 360}},
    };
    for (Case const& c : cases) {
        ExportPresetPtr p = presetOf(0);
        p->formats.first()->width = 640;
        p->formats.first()->height = 360;
        p->formats.first()->rotateClip = c.rotate;
        TestClipPtr const clip = testClip("A");
        clip->getFramingSettings()->setRotation(c.rotation);
        ASSERT_TRUE(ExportJobCatcher::prepareClips({clip}, p, nullptr));
        EXPECT_EQ(clip->custom, c.expected) << c.rotation << " " << c.rotate;
        // The swap applies to the clip's size alone. Swapping the format's would turn the next
        // clip prepared from the same preset the wrong way.
        EXPECT_EQ(p->formats.first()->width, 640);
    }
}

// The widths sit on both sides of each limit: below 1800, from 1800, from 2800 and from 3800. The
// lower limit belongs to the upper class, so 1799 takes the first setting and 1800 the second.
TEST_F(ExportSourcePreparationTest, EachClipGetsTheDebayerOfItsSizeClass)
{
    struct Case
    {
        int width;
        int mode;
    } const cases[] = {{1799, 11}, {1800, 12}, {2799, 12}, {2800, 13}, {3799, 13}, {3800, 14}};
    ExportPresetPtr p = presetOf(0);
    // The four settings are ordered from the smallest class to the largest; distinct values show
    // which entry was picked.
    p->debayerSettings = {11, 12, 13, 14};
    for (Case const& c : cases) {
        TestClipPtr const clip = testClip("A", QSize(c.width, 1000));
        ASSERT_TRUE(ExportJobCatcher::prepareClips({clip}, p, nullptr));
        EXPECT_EQ(clip->frameMode, c.mode) << c.width;
    }
    // The pixel type passed wins over the format's.
    p->formats.first()->pixelType = 4;
    TestClipPtr const clip = testClip("A");
    auto type = ZarnImage::PixelType(6);
    ASSERT_TRUE(ExportJobCatcher::prepareClips({clip}, p, &type));
    EXPECT_EQ(clip->pixelType, 6);
    // With no pixel type passed, the same clip falls back to the format's 4, replacing the 6 from
    // the call before.
    ASSERT_TRUE(ExportJobCatcher::prepareClips({clip}, p, nullptr));
    EXPECT_EQ(clip->pixelType, 4);
}

// Clips are prepared in list order and there is no rollback: after a failure, the clips before the
// refused one stay prepared.
TEST_F(ExportSourcePreparationTest, AcesWithSennavelBlendingStopsAtThatClip)
{
    TestClipPtr const first = testClip("A");
    TestClipPtr const blended = testClip("B");
    TestClipPtr const last = testClip("C");
    blended->getHdrBlendSettings()->setHdrSetting(HdrBlendSettings::Sennavel);
    ExportPresetPtr p = presetOf(2);
    auto aces = ZarnImage::PixelType(8);
    EXPECT_FALSE(ExportJobCatcher::prepareClips({first, blended, last}, p, &aces));
    EXPECT_EQ(levelOf("Cannot export ACES with Sennavel. Not Supported."), 1);
    EXPECT_EQ(first->pixelType, 8);
    EXPECT_EQ(first->frameMode, 1);
    // The refused clip already has its pixel type, so the check comes after that assignment; a set
    // pixel type does not prove that a clip was accepted.
    EXPECT_EQ(blended->pixelType, 8);
    // -1 is the test clip's value before any preparation, so the third clip was never reached.
    EXPECT_EQ(last->pixelType, -1);
    // Other pixel types, or another blend, pass.
    auto half = ZarnImage::PixelType(7);
    EXPECT_TRUE(ExportJobCatcher::prepareClips({blended}, p, &half));
    blended->getHdrBlendSettings()->setHdrSetting(HdrBlendSettings::Duospan);
    EXPECT_TRUE(ExportJobCatcher::prepareClips({blended}, p, &aces));
}

// An offline clip does not fail the preparation: it is removed from the timeline passed in, and
// the remaining clips are prepared.
TEST_F(ExportSourcePreparationTest, OfflineClipsAreLoggedOnceAndTakenOut)
{
    TestClipPtr const online = testClip("On");
    TestClipPtr const offline = testClip("Off");
    offline->setLoaded(false);
    auto const timeline = timelineOf({online, offline});
    ExportPresetPtr p = presetOf(0);
    p->formats.first()->width = 320;
    p->formats.first()->height = 180;
    ASSERT_TRUE(ExportJobCatcher::prepareTimeline(timeline, p, nullptr));
    EXPECT_EQ(countOf("Ignoring offline clip Off for export."), 1);
    EXPECT_EQ(levelOf("Ignoring offline clip"), 2);
    EXPECT_EQ(timeline->getAllClips(), ClipptrList{online});
    EXPECT_EQ(online->custom, QSize(320, 180));
    // Still -1, so the clip was taken out before pixel types were handed out.
    EXPECT_EQ(offline->pixelType, -1);
}

TEST_F(ExportSourcePreparationTest, ClipPreparationLogsTheFramingAndClosesTheBlock)
{
    ExportPresetPtr p = presetOf(0);
    // Even an empty list succeeds and writes the closing rule of 55 equals signs.
    ASSERT_TRUE(ExportJobCatcher::prepareClips({}, p, nullptr));
    EXPECT_EQ(levelOf(std::string(55, '=')), 5);

    lines->lines.clear();
    // A test clip made without a size measures 4096x2160, which is where the source dimensions in
    // the log come from.
    TestClipPtr const clip = testClip("A001");
    auto const framing = clip->getFramingSettings();
    framing->setCropSetting(ClipFramingSettings::CustomCrop);
    framing->setCropEnabled(true);
    framing->setCropOriginX(4), framing->setCropOriginY(5), framing->setCropWidth(100),
        framing->setCropHeight(50);
    framing->setFlipVertically(true);
    framing->setRotation(90.0f);
    ASSERT_TRUE(ExportJobCatcher::prepareClips({clip}, p, nullptr));
    EXPECT_EQ(levelOf("Clip: A001 Source Dimensions: 4096x2160"), 8);
    EXPECT_EQ(levelOf("Use Crop: True"), 8);
    EXPECT_EQ(levelOf("Crop Origin: 4x5"), 8);
    EXPECT_EQ(levelOf("Crop Dimensions: 100x50"), 8);
    EXPECT_EQ(levelOf("Flip V: True H: False"), 8);
    // The angle is logged with six decimals, so the text must match to the last zero.
    EXPECT_EQ(levelOf("Rotation: 90.000000"), 8);
    EXPECT_EQ(countOf("Cropping disabled"), 0);
}

TEST_F(ExportSourcePreparationTest, StereoClipsGiveTheirEyesTheAdjustedFraming)
{
    TestClipPtr const left = testClip("L");
    TestClipPtr const right = testClip("R");
    auto const stereo = boost::make_shared<TOVA::Clip3d>(left, right, 0);
    // Held so that the comparison below can tell a replaced settings object from one edited in
    // place.
    auto const before = left->getFramingSettings();
    ExportPresetPtr p = presetOf(0);
    p->formats.first()->width = 200;
    p->formats.first()->height = 100;
    ASSERT_TRUE(ExportJobCatcher::prepareClips({stereo}, p, nullptr));
    EXPECT_NE(left->getFramingSettings(), before);
    EXPECT_TRUE(right->getFramingSettings());
    // The stereo clip takes the output size itself; its eyes are checked for their framing alone.
    EXPECT_EQ(stereo->customSize(), QSize(200, 100));
}

// The outer bin holds A and a nested bin holding B, each inside a LazyClip, so reaching B means
// unwrapping and descending one level.
TEST_F(ExportSourcePreparationTest, BinsArePreparedToAnyDepthAndStopAtTheFirstFailure)
{
    TestClipPtr const a = testClip("A");
    TestClipPtr const b = testClip("B");
    auto inner = boost::make_shared<TOVA::BinClip>(QStringLiteral("inner"));
    inner->insertClip(0, boost::make_shared<TOVA::LazyClip>(b, 0));
    TOVA::BinClip outer(QStringLiteral("outer"));
    outer.insertClip(0, boost::make_shared<TOVA::LazyClip>(a, 0));
    outer.insertClip(1, boost::make_shared<TOVA::LazyClip>(boost::shared_ptr<TOVA::Clip>(inner), 0));
    ExportPresetPtr p = presetOf(0);
    ASSERT_TRUE(ExportJobCatcher::prepareBin(outer, p, nullptr));
    // The move from -1 to the format's 0 shows that both clips were visited, B through the nested
    // bin.
    EXPECT_EQ(a->pixelType, 0);
    EXPECT_EQ(b->pixelType, 0);

    TOVA::BinClip empty(QStringLiteral("empty"));
    EXPECT_TRUE(ExportJobCatcher::prepareBin(empty, p, nullptr));

    // Clip A now fails under ACES, pixel type 8, which comes from the format because no type is
    // passed. B is reset to -1 so that a visit would show.
    a->getHdrBlendSettings()->setHdrSetting(HdrBlendSettings::Sennavel);
    p->formats.first()->pixelType = 8;
    b->pixelType = -1;
    EXPECT_FALSE(ExportJobCatcher::prepareBin(outer, p, nullptr));
    // A's failure ends the walk before the nested bin is entered.
    EXPECT_EQ(b->pixelType, -1);

    ClipptrList marked;
    TestClipPtr const mark = testClip("A_mark");
    b->marked = {mark};
    // The collection descends through nested bins too: the marker belongs to B, in the inner bin,
    // and is added to the caller's list.
    ExportJobCatcher::getStillsOrMarkersFromBin(outer, marked, false);
    EXPECT_EQ(marked, ClipptrList{mark});
}

TEST_F(ExportSourcePreparationTest, OneClipDescriptionsCarryTheirOwnPresetAndName)
{
    TestClipPtr const clip = testClip("A");
    ExportPresetPtr p = presetOf(0);
    auto list = boost::make_shared<TestClipListDescription>(p, ClipptrList{clip});
    auto const one = ExportJobCatcher::convertJobDescriptionPtr(clip, list);
    ASSERT_TRUE(one);
    EXPECT_TRUE(one->promptForFilename());
    EXPECT_EQ(one->getFilename(), list->names.value(clip));
    // Both the preset and its format must be new objects. Preparing a timeline writes the size
    // into the format and clears its flags, which would otherwise leak into the list's other
    // clips.
    EXPECT_NE(one->getPreset(), p);
    EXPECT_NE(one->getPreset()->formats.first(), p->formats.first());
    EXPECT_EQ(one->getTimeline()->getFirstClip(), clip);
    EXPECT_EQ(boost::dynamic_pointer_cast<ExportClipJobDescription>(one)->getClip(), clip);

    list->names.clear();
    // A clip without a name in the list gets no description, so callers must handle null.
    EXPECT_FALSE(ExportJobCatcher::convertJobDescriptionPtr(clip, list));

    // A stereo clip's eye: a copy with that eye active, named by the eye clip.
    TestClipPtr const left = testClip("L");
    TestClipPtr const right = testClip("R");
    auto const stereo = boost::make_shared<TOVA::Clip3d>(left, right, 0);
    // The names were cleared above, so the right eye's is now the only one in the list.
    list->names.insert(right, filename(QStringLiteral("R_R"), QStringLiteral("/out/")));
    // The last argument picks the eye, 0 for left and 1 for right; the name is looked up by that
    // eye's clip, not by the stereo clip.
    auto const eye = ExportJobCatcher::convertJobDescriptionPtr(stereo, list, 1);
    ASSERT_TRUE(eye);
    EXPECT_EQ(eye->getFilename()->name, QStringLiteral("R_R"));
    auto const copy = boost::dynamic_pointer_cast<TOVA::Clip3d>(eye->getTimeline()->getFirstClip());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, stereo);
    EXPECT_TRUE(copy->isRightActive());
    // The eye is switched on the copy, so the original keeps its left eye active and can serve the
    // other eye's description.
    EXPECT_TRUE(stereo->isLeftActive());
    // The left eye has no name in the list, so its description is refused although the right one
    // was made.
    EXPECT_FALSE(ExportJobCatcher::convertJobDescriptionPtr(stereo, list, 0));
}
