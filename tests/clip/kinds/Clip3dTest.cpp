/*
 * Checks a pair made of a left and a right eye clip joined by a frame offset: frame mapping,
 * clamped in and out points, eye swapping, convergence, cache keys, sidecars, copies and colour
 * matching. The pair keeps its state twice, in plain members and as string keys on the left eye's
 * info object, so many tests change the pair and then read the left eye, or write keys and let
 * loadVmkValues bring them into the pair. The first fixture runs on fake range clips that record
 * the calls they get. The second opens generated raw clips through the library, which has to start
 * before a clip is opened.
 */
#include "TestClipKinds.h"
#include "support/K7QFixture.h"
#include "support/TempDir.h"

#include "clip/AutoSaveVmkManager.h"
#include "clip/ClipFactory.h"
#include "clip/ClipMetadataStore.h"
#include "clip/ClipZarnInfo.h"
#include "clip/kinds/Clip3d.h"
#include "clip/kinds/Clip3dMatching.h"
#include "clip/kinds/ColorMatchResult.h"
#include "clip/kinds/K7QClip.h"
#include "decode/ClipFramingSettings.h"
#include "decode/sdk/Clip.h"
#include "decode/sdk/Sdk.h"
#include "look/DummyClipLookSettings.h"
#include "project/ProjectXmlBundle.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using pellix::test::makeRangeClip;
using pellix::test::RangeClip;
using TOVA::Clip3d;
typedef boost::shared_ptr<Clip3d> PairPtr;

// Hands the pair straight to a shared_ptr, because loadVmkValues throws on a pair that no
// shared_ptr owns.
PairPtr makePair(boost::shared_ptr<TOVA::Clip> const& left, boost::shared_ptr<TOVA::Clip> const& right,
                 int offset)
{
    return PairPtr(new Clip3d(left, right, offset));
}

// Reads a key through a const reference, while tests that plant values take the info object
// through the non-const pointer. Values come back as text, so numbers are compared as strings.
QString keyOf(boost::shared_ptr<TOVA::Clip> const& eye, char const* key)
{
    return static_cast<TOVA::Clip const&>(*eye).getZarnInfo()->getString(QLatin1String(key));
}

class Clip3dTest : public ::testing::Test
{
protected:
    // Runs once, before the first test of the suite and so before SetUp builds a clip.
    static void SetUpTestSuite()
    {
        pellix::test::ensureGuiApplication();
        AutoSaveVmkManager::Init();
    }
    void SetUp() override
    {
        // The eyes differ in length on purpose, so that a test shows which one limits the pair. At
        // offset 0 the shorter right eye does, which gives 90 frames.
        left = makeRangeClip("/media/L/A001_C002_001.K7Q", 100);
        right = makeRangeClip("/media/R/B001_C002_001.K7Q", 90);
    }
    boost::shared_ptr<RangeClip> left, right;
};

// A positive offset skips frames at the head of the left eye, a negative one at the head of the
// right. The length is what both eyes still cover, and at least 1.
TEST_F(Clip3dTest, OffsetMapsFramesAndSetsTheLength)
{
    struct Case
    {
        int offset;
        long count, leftFrame0, rightFrame0;
    };
    // Offset 5 leaves 95 left and 90 right frames, so 90. Offset -20 leaves 100 and 70, so 70.
    // Offsets 500 and -90 leave no overlap, and the count stops at 1. The mapping itself is not
    // clamped: at 500, frame 0 asks for left frame 500 of a 100-frame clip.
    for (Case const& c : {Case{5, 90, 5, 0}, Case{-20, 70, 0, 20}, Case{0, 90, 0, 0}, Case{500, 1, 500, 0},
                          Case{-90, 1, 0, 90}}) {
        SCOPED_TRACE(c.offset);
        auto pair = makePair(left, right, c.offset);
        EXPECT_EQ(pair->frame_count(), c.count);
        EXPECT_EQ(pair->getOut(), c.count - 1);
        EXPECT_EQ(pair->getIn(), 0);
        EXPECT_EQ(pair->getLeftClipFrameNum(0), c.leftFrame0);
        EXPECT_EQ(pair->getRightClipFrameNum(0), c.rightFrame0);
        // Construction alone already writes the keys, and it writes them to the left eye.
        EXPECT_EQ(keyOf(left, "offset3d"), QString::number(c.offset));
        EXPECT_EQ(keyOf(left, "out_3d"), QString::number(c.count - 1));
    }
    auto pair = makePair(left, right, 5);
    EXPECT_EQ(pair->getClipType(), 3);
    // The path joins both eye paths and the offset with bars, which is why an eye path may not
    // contain a bar itself.
    EXPECT_EQ(pair->path(), "/media/L/A001_C002_001.K7Q|/media/R/B001_C002_001.K7Q|5|.clip3d");
    EXPECT_EQ(pair->base_name(), "A001_C002|B001_C002");
    // The right eye is stored relative to the left clip's folder: from /media/L the way to
    // /media/R is ../R.
    EXPECT_EQ(keyOf(left, "right_clip_path_3d"), "../R/B001_C002_001.K7Q");
    EXPECT_EQ(keyOf(left, "in_3d"), "0");
    // The active eye gets its key when it is first set, not at construction, so a new pair has
    // none.
    EXPECT_FALSE(static_cast<TOVA::Clip const&>(*left).getZarnInfo()->contains("active_eye_3d"));
    EXPECT_TRUE(static_cast<TOVA::Clip const&>(*right).getZarnInfo()->getKeys().isEmpty());
    EXPECT_EQ(pair->getId(), left->getId());
    // Two pairs on the same eyes share the left eye's id, so the transient id is what tells them
    // apart.
    EXPECT_NE(pair->getTransientId(), makePair(left, right, 5)->getTransientId());

    // Frame arithmetic is signed 64-bit.
    EXPECT_EQ(pair->getLeftClipFrameNum(4000000000ll), 4000000005ll);
    // The second argument 1 picks the right eye. At offset 5 that eye is not shifted and 7 stays
    // 7; at -3 it skips three frames and 7 becomes 10.
    EXPECT_EQ(pair->_getClipFrameNum(7, 1), 7);
    pair->setOffsetBetweenEyes(-3);
    EXPECT_EQ(pair->_getClipFrameNum(7, 1), 10);
}

TEST_F(Clip3dTest, InAndOutAreClamped)
{
    auto pair = makePair(left, right, 0);
    // With 90 common frames the last valid index is 89, so 500 becomes 89. The key receives the
    // clamped value, not the one asked for.
    pair->setIn(500);
    EXPECT_EQ(pair->getIn(), 89);
    EXPECT_EQ(keyOf(left, "in_3d"), "89");
    pair->setInAndOut(-3, 200);
    EXPECT_EQ(pair->getIn(), 0);
    EXPECT_EQ(pair->getOut(), 89);
    // An out point before the in point is raised to it, which leaves a range of one frame at 50.
    pair->setInAndOut(50, 10);
    EXPECT_EQ(pair->getIn(), 50);
    EXPECT_EQ(pair->getOut(), 50);
    EXPECT_EQ(keyOf(left, "out_3d"), "50");
    // The offset resets the out point only.
    pair->setOffsetBetweenEyes(60);
    // Offset 60 leaves 40 left frames, so the out point moves to 39 while the in point stays at
    // 50. After an offset change the in point can therefore lie behind the out point.
    EXPECT_EQ(pair->getOut(), 39);
    EXPECT_EQ(pair->getIn(), 50);
    pair->setHandleInSize(7);
    EXPECT_EQ(pair->getHandleInSize(), 7);
}

TEST_F(Clip3dTest, SwapActiveEyeAndLookLocking)
{
    auto pair = makePair(left, right, 5);
    // Swapping exchanges the clips and negates the offset, so the same pictures stay together:
    // file A frame 5 still meets file B frame 0. The length stays 90, and the keys now go to the
    // clip that has become the left eye.
    pair->swapEyes();
    EXPECT_EQ(pair->getOffsetBetweenEyes(), -5);
    EXPECT_EQ(pair->frame_count(), 90);
    EXPECT_EQ(pair->getLeftClip(), right);
    EXPECT_EQ(keyOf(right, "offset3d"), "-5");
    // Swaps back, so that left and right below mean the pair's own eyes again.
    pair->swapEyes();

    std::vector<bool> emitted;
    // The signal carries true for the left eye, so activating the right one must emit false.
    pair->activeEyeChanged.connect([&](bool leftActive) { emitted.push_back(leftActive); });
    pair->setRightActive(true);
    EXPECT_EQ(emitted, std::vector<bool>{false});
    EXPECT_TRUE(pair->isRightActive());
    EXPECT_EQ(pair->getActiveClip(), right);
    EXPECT_EQ(keyOf(left, "active_eye_3d"), "R");
    // A positive offset shifts the left eye only, so the active right eye reports 0 and not 5.
    EXPECT_EQ(pair->getActiveClipOffset(), 0);
    pair->setActiveEyeEnabledOnly();
    EXPECT_FALSE(pair->isLeftEnabled());
    EXPECT_TRUE(pair->isRightEnabled());
    // Questions go to the active eye.
    right->frameSize = QSize(320, 180);
    EXPECT_EQ(pair->frame_size(TOVA::ModeFull), QSize(320, 180));

    left->setLookSettings(boost::make_shared<DummyClipLookSettings>());
    right->setLookSettings(boost::make_shared<DummyClipLookSettings>());
    EXPECT_FALSE(pair->areLookSettingsLockedBetweenEyes());
    // Locked eyes hold one and the same settings object, which the pointer comparison below shows.
    // Unlocking must still leave the right eye with settings of its own to return.
    pair->lockLookSettingsBetweenEyes(true);
    EXPECT_TRUE(pair->areLookSettingsLockedBetweenEyes());
    EXPECT_EQ(right->getLookSettings(), left->getLookSettings());
    pair->lockLookSettingsBetweenEyes(false);
    EXPECT_FALSE(pair->areLookSettingsLockedBetweenEyes());
    EXPECT_TRUE(right->getLookSettings());
}

TEST_F(Clip3dTest, ConvergenceMovesTheEyesApart)
{
    // The centred crop starts at (4096 - 4000) / 2 = 48 across and (2160 - 2000) / 2 = 80 down.
    // The origins expected below are counted from there.
    auto framing = left->getFramingSettings();
    framing->setCropSetting(ClipFramingSettings::CenterCrop);
    framing->setCropSourceWidth(4096);
    framing->setCropWidth(4000);
    framing->setCropSourceHeight(2160);
    framing->setCropHeight(2000);
    // Both eyes start from the same crop, so any difference between the adjusted origins comes
    // from convergence alone.
    right->getFramingSettings()->setFrom(framing);
    auto pair = makePair(left, right, 0);
    pair->setHorizontalConvergence(10);
    pair->setVerticalConvergence(-4);
    EXPECT_EQ(keyOf(left, "horizontal_convergence_3d"), "10");
    EXPECT_EQ(keyOf(left, "vertical_convergence_3d"), "-4");

    auto adjustedLeft = pair->getAdjustedLeftFramingSettings();
    auto adjustedRight = pair->getAdjustedRightFramingSettings();
    // A shifted crop is no longer centred, so the result switches to a custom crop with an
    // explicit origin.
    EXPECT_EQ(adjustedLeft->getCropSetting(), ClipFramingSettings::CustomCrop);
    // The left eye subtracts the convergence and the right eye adds it: 48 - 10 = 38 and 48 + 10 =
    // 58. Vertically, -4 gives 80 + 4 = 84 for the left and 80 - 4 = 76 for the right.
    EXPECT_EQ(adjustedLeft->getCropOriginX(), 38);
    EXPECT_EQ(adjustedRight->getCropOriginX(), 58);
    EXPECT_EQ(adjustedLeft->getCropOriginY(), 84);
    EXPECT_EQ(adjustedRight->getCropOriginY(), 76);
    // New objects; the eyes' own framing is untouched.
    EXPECT_EQ(framing->getCropSetting(), ClipFramingSettings::CenterCrop);

    // A horizontal flip mirrors the picture, so the horizontal shift changes sign and the two
    // origins trade places.
    left->getFramingSettings()->setFlipHorizontally(true);
    right->getFramingSettings()->setFlipHorizontally(true);
    EXPECT_EQ(pair->getAdjustedLeftFramingSettings()->getCropOriginX(), 58);
    EXPECT_EQ(pair->getAdjustedRightFramingSettings()->getCropOriginX(), 38);

    // A custom crop moves from where it is.
    left->getFramingSettings()->setCropSetting(ClipFramingSettings::CustomCrop);
    left->getFramingSettings()->setCropOriginX(100);
    // The left eye is still flipped, so its shift is added: 100 + 10 = 110.
    EXPECT_EQ(pair->getAdjustedLeftFramingSettings()->getCropOriginX(), 110);
}

// The key has to change with whatever changes the picture, or a cached frame of another state
// would be shown. Its ending tells the states apart.
TEST_F(Clip3dTest, CacheKeyFollowsModeEyeAndLock)
{
    left->setLookSettings(boost::make_shared<DummyClipLookSettings>());
    right->setLookSettings(boost::make_shared<DummyClipLookSettings>());
    auto pair = makePair(left, right, 2);
    TIMELINE::frame_t frame(boost::shared_ptr<TIMELINE::TimeLine_Core>(), 3);
    const std::string single = pair->getKey(frame);
    EXPECT_EQ(single.back(), 'L');
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(single.rfind(left->getId().toStdString() + "3d0LC" + left->getId().toStdString() + "RC" +
                               right->getId().toStdString(),
                           0),
              0u);
    pair->setRightActive(true);
    EXPECT_EQ(pair->getKey(frame).back(), 'R');
    frame.export3dMode = Export3dMode(2);
    // The right eye is still active here, yet in this mode the key no longer ends with an eye
    // letter.
    const std::string combined = pair->getKey(frame);
    EXPECT_NE(combined.back(), 'R');
    EXPECT_NE(combined.back(), 'K');
    // The lock adds exactly one character to the end of the combined key, so locked and unlocked
    // frames never share an entry.
    pair->lockLookSettingsBetweenEyes(true);
    EXPECT_EQ(pair->getKey(frame).back(), 'K');
    EXPECT_EQ(pair->getKey(frame).size(), combined.size() + 1);
}

// The fake eyes log each frame they are asked for. At offset 4 the active left eye must see 3 + 4
// = 7, once for each of the two calls.
TEST_F(Clip3dTest, TimeCodesAskTheMappedEyeFrame)
{
    auto pair = makePair(left, right, 4);
    TimeCode code;
    EXPECT_TRUE(pair->getAbsoluteTimeCode(code, 3));
    EXPECT_TRUE(pair->getPreferredTimeCode(code, 3));
    EXPECT_EQ(left->timeCodeFrames, (std::vector<long>{7, 7}));
    pair->setRightActive(true);
    // A negative offset shifts the right eye instead, so pair frame 3 again becomes eye frame 7,
    // this time in the right eye's log.
    pair->setOffsetBetweenEyes(-4);
    EXPECT_TRUE(pair->getSubClipAbsoluteTimeCode(code, 3));
    EXPECT_EQ(right->timeCodeFrames, std::vector<long>{7});
    // Preferred and absolute agree when the eye prefers absolute time codes, for any offset.
    for (int offset : {-9, 0, 6}) {
        pair->setOffsetBetweenEyes(offset);
        TimeCode absolute, preferred;
        pair->getAbsoluteTimeCode(absolute, 11);
        pair->getPreferredTimeCode(preferred, 11);
        EXPECT_EQ(absolute.toString(), preferred.toString());
    }
}

TEST_F(Clip3dTest, LoadingTheKeysRestoresThePair)
{
    auto pair = makePair(left, right, 0);
    ClipZarnInfo* info = left->getZarnInfo();
    // Written behind the pair's back, as a loaded sidecar would do it. The pair keeps its old
    // members until loadVmkValues runs.
    info->setValue("offset3d", "5", "int");
    info->setValue("in_3d", "10", "int");
    info->setValue("out_3d", "500", "int");
    info->setValue("active_eye_3d", "R", "string");
    info->setValue("horizontal_convergence_3d", "12", "int");
    // The eyes get different autosave states, so the checks below can tell whether loading gives
    // each eye its own state back.
    left->setAutoSaveEnabled(true);
    right->setAutoSaveEnabled(false);
    int emitted = 0;
    pair->activeEyeChanged.connect([&](bool) { ++emitted; });
    pair->loadVmkValues();
    EXPECT_EQ(pair->getOffsetBetweenEyes(), 5);
    EXPECT_EQ(pair->frame_count(), 90);
    EXPECT_EQ(pair->getIn(), 10);
    // The stored 500 lies past the 90 frames that offset 5 leaves. It is clamped to 89, and the
    // corrected value goes back into the key.
    EXPECT_EQ(pair->getOut(), 89);
    EXPECT_TRUE(pair->isRightActive());
    EXPECT_EQ(pair->getHorizontalConvergence(), 12);
    EXPECT_EQ(keyOf(left, "out_3d"), "89");
    // Loading changes the active eye without announcing it, so listeners that need the new eye
    // must ask for it.
    EXPECT_EQ(emitted, 0);
    // A stored out point inside the pair survives the offset, which resets the out point when applied.
    info->setValue("out_3d", "40", "int");
    pair->loadVmkValues();
    EXPECT_EQ(pair->getOut(), 40);
    EXPECT_TRUE(left->isAutoSaveEnabled());
    EXPECT_FALSE(right->isAutoSaveEnabled());

    // Only a capital R selects the right eye. The pair enters the loop with the right eye active,
    // so the first value also shows that an unknown text switches back to the left.
    for (char const* value : {"r", "", "L"}) {
        info->setValue("active_eye_3d", value, "string");
        pair->loadVmkValues();
        EXPECT_TRUE(pair->isLeftActive()) << value;
    }
    // Only the offset: the out point goes to the end, the in point stays.
    auto fresh = makeRangeClip("/m/C.K7Q", 100);
    auto only = makePair(fresh, makeRangeClip("/m/D.K7Q", 100), 0);
    only->setIn(30);
    // At -10 the right eye starts at its frame 10, which leaves 90 of 100 frames and puts the out
    // point at 89.
    fresh->getZarnInfo()->setValue("offset3d", "-10", "int");
    only->loadVmkValues();
    EXPECT_EQ(only->getOut(), 89);
    EXPECT_EQ(only->getIn(), 30);

    // A pair on the stack has no owner to share, so the load throws instead of running.
    Clip3d unowned(makeRangeClip("/m/E.K7Q"), makeRangeClip("/m/F.K7Q"), 0);
    EXPECT_THROW(unowned.loadVmkValues(), boost::bad_weak_ptr);
}

// In a sidecar of bytes the pair wraps one named part per eye into a bundle. Given a path, it
// sends each eye to its own file instead.
TEST_F(Clip3dTest, SidecarRoutesOfThePair)
{
    auto pair = makePair(left, right, 0);
    QByteArray bytes = "untouched";
    // The left eye saves first. When it fails, the right eye is not asked and the caller's bytes
    // keep their old content.
    left->saveResult = false;
    EXPECT_FALSE(pair->saveToVmk(bytes));
    EXPECT_EQ(bytes, "untouched");
    EXPECT_EQ(right->saves, 0);
    left->saveResult = true;

    ASSERT_TRUE(pair->saveToVmk(bytes));
    EXPECT_LT(bytes.indexOf("path=\"left\""), bytes.indexOf("path=\"right\""));
    ZarnProject::ProjectXmlBundle bundle;
    ASSERT_TRUE(bundle.loadFromString(bytes));
    QByteArray eye;
    ASSERT_TRUE(bundle.GetFile(eye, "right"));
    // The right part must hold exactly what that eye wrote, because the same bytes are handed back
    // to it on loading.
    EXPECT_EQ(eye, "<sidecar eye=\"/media/R/B001_C002_001.K7Q\"/>");
    ASSERT_TRUE(pair->loadVmk(bytes));
    EXPECT_EQ(left->loaded.size(), 1);
    EXPECT_EQ(right->loaded.value(0), eye);
    // A bundle that lacks one of the two parts is refused.
    EXPECT_FALSE(pair->loadVmk(QByteArray("<file path=\"left\"><![CDATA[x]]></file>")));

    // Paths: without parts nothing is loaded, and nothing saved.
    EXPECT_TRUE(pair->loadVmk(QString("/m/plain.VMK")));
    // Clears the counters, so that the sum below counts only the path calls that must not save.
    right->saves = left->saves = 0;
    EXPECT_FALSE(pair->saveToVmk(QString("/m/plain.VMK")));
    // Never over the camera files that a 3D path names.
    EXPECT_FALSE(pair->saveToVmk(pair->path()));
    EXPECT_EQ(left->saves + right->saves, 0);
    // A bar splits the path into the left and the right target, and the ending is accepted in
    // either case.
    EXPECT_TRUE(pair->saveToVmk(QString("/m/L.VMK|/m/R.vmk")));
    EXPECT_EQ(left->savedTo, QStringList{"/m/L.VMK"});
    EXPECT_EQ(right->savedTo, QStringList{"/m/R.vmk"});
    EXPECT_TRUE(pair->saveToVmk());

    // Autosave: the pair registers itself and switches its eyes.
    pair->setAutoSaveEnabled(true);
    EXPECT_TRUE(pair->isAutoSaveEnabled());
    EXPECT_TRUE(right->isAutoSaveEnabled());
    pair->setAutoSaveEnabled(false);
    EXPECT_FALSE(pair->isAutoSaveEnabled());
    EXPECT_FALSE(left->isAutoSaveEnabled());
}

// A copy gets new eye clips but takes over the pair's own values, so changing the copy's eyes does
// not touch the source.
TEST_F(Clip3dTest, CopiesAndEyePaths)
{
    auto pair = makePair(left, right, 3);
    pair->setInAndOut(4, 20);
    pair->setRightActive(true);
    pair->setHorizontalConvergence(6);
    auto copy = boost::dynamic_pointer_cast<Clip3d>(pair->copy(false, false));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->getLeftClip(), left);
    EXPECT_EQ(copy->getOffsetBetweenEyes(), 3);
    EXPECT_EQ(copy->getIn(), 4);
    EXPECT_EQ(copy->getOut(), 20);
    EXPECT_TRUE(copy->isRightActive());
    EXPECT_EQ(copy->getHorizontalConvergence(), 6);
    // Plain values: the copy's left eye holds the construction keys only.
    EXPECT_EQ(keyOf(copy->getLeftClip(), "in_3d"), "0");

    auto other = makePair(makeRangeClip("/m/X.K7Q"), makeRangeClip("/m/Y.K7Q"), 0);
    other->copyMetadata(pair);
    // copyMetadata brings the out point across but leaves the offset alone, since that belongs to
    // how the two target eyes line up.
    EXPECT_EQ(other->getOut(), 20);
    EXPECT_EQ(other->getOffsetBetweenEyes(), 0);

    // A bar inside an eye path would make the joined pair path ambiguous, so the factory returns a
    // null pointer for such an eye.
    EXPECT_FALSE(Clip3d::isUsableEyePath("/m/a|b.K7Q"));
    EXPECT_FALSE(ClipFactory::clip3dWithoutVmk(makeRangeClip("/m/a|b.K7Q"), right, 0, 0));
    EXPECT_TRUE(ClipFactory::clip3dWithoutVmk(left, right, 0, 0));
}

TEST_F(Clip3dTest, ThumbnailSaysThreeD)
{
    // Starting from plain black, every bright pixel must come from the drawn label.
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::black);
    const QImage thumbnail = Clip3d::createThumbnail(image);
    ASSERT_EQ(thumbnail.size(), image.size());
    EXPECT_EQ(thumbnail.format(), QImage::Format_RGB32);
    // Counts pixels whose red value is above 96. More than 100 of the 20000 must be lit, which
    // allows for different fonts, while the corner has to stay black.
    int grey = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            grey += qRed(thumbnail.pixel(x, y)) > 0x60 ? 1 : 0;
    EXPECT_GT(grey, 100);
    EXPECT_EQ(thumbnail.pixel(2, 2), qRgb(0, 0, 0));
}

// The offset is the right start minus the left start: an eye that began 10 frames later makes the
// left skip 10. Too large a distance counts as no match and gives 0; with 1000 frames, 500 is
// still accepted and 600 is not.
TEST_F(Clip3dTest, OffsetFromTimeCodes)
{
    struct Case
    {
        long leftStart, rightStart, frames, offset;
    };
    // Start frames from midnight at 24 fps: 01:00:00:00 is 86400.
    for (Case const& c : {Case{86400, 86410, 1000, 10}, Case{86410, 86400, 1000, -10},
                          Case{86400, 87000, 1000, 0}, Case{86400, 86900, 1000, 500}}) {
        auto leftEye = makeRangeClip("/m/L.K7Q", c.frames);
        auto rightEye = makeRangeClip("/m/R.K7Q", c.frames);
        TimeCode start;
        // The start goes in as time code text, so matching has to parse it back into a frame
        // number.
        start.setFromFrameNum(24.0f, std::int32_t(c.leftStart));
        leftEye->getMetadata()->items.insert(ClipMetadata::AbsoluteTimecodeStart, {"tc", start.toString()});
        start.setFromFrameNum(24.0f, std::int32_t(c.rightStart));
        rightEye->getMetadata()->items.insert(ClipMetadata::AbsoluteTimecodeStart, {"tc", start.toString()});
        EXPECT_EQ(Clip3dMatching::getOffsetFromTimecodes(leftEye, rightEye), c.offset)
            << c.leftStart << " " << c.rightStart;
    }
    // A missing eye gives offset 0 rather than a failure.
    EXPECT_EQ(Clip3dMatching::getOffsetFromTimecodes(left, nullptr), 0);
}

// Raw eyes: time-code matching and colour matching through our library on generated clips.
class Clip3dRawTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so no raw clip is opened on a library
    // that did not start.
    void SetUp() override
    {
        char const* folder = std::getenv("K7QSDKPATH");
        ASSERT_EQ(K7QSDK::InitializeSdk(folder ? folder : "", K7QSDK::ApplicationOptions), 0);
    }
    // Writes a clip into the fixture's folder and opens it. Reel 2 also switches the darker
    // picture on, so a test that needs equal pictures must pick another number, as the time code
    // test does with reel 3.
    boost::shared_ptr<TOVA::K7QClip> rawClip(unsigned reel, std::int64_t start, std::uint64_t frames,
                                             bool scene)
    {
        k7q::ClipSpec spec = pellix::test::tinySpec();
        spec.reel = reel;
        spec.absTimecodeStart = start;
        if (reel == 2)
            spec.blackLevel = 3000; // the right camera sees a darker picture
        pellix::test::K7QFixtureOptions options;
        options.frames = frames;
        options.scene = scene;
        const std::string path = pellix::test::makeK7QClip(dir.path(), spec, options);
        return boost::shared_ptr<TOVA::K7QClip>(new TOVA::K7QClip(QString::fromStdString(path)));
    }
    pellix::test::TempDir dir;
};

TEST_F(Clip3dRawTest, OffsetFromStartTimeCodes)
{
    auto leftEye = rawClip(1, 86400, 1000, false);
    auto rightEye = rawClip(3, 86410, 1000, false);
    ASSERT_TRUE(leftEye->is_loaded() && rightEye->is_loaded());
    EXPECT_EQ(Clip3dMatching::getOffsetFromTimecodes(leftEye, rightEye), 10);
    EXPECT_EQ(Clip3dMatching::getOffsetFromTimecodes(rightEye, leftEye), -10);
}

TEST_F(Clip3dRawTest, ColourMatchThroughTheLibrary)
{
    auto leftEye = rawClip(1, 0, 3, true);
    auto rightEye = rawClip(2, 0, 3, true);
    // Offset 1 leaves two common frames of three. Pair frame 0 compares left frame 1 with right
    // frame 0, and pair frame 1 is the last one that can be matched.
    auto pair = makePair(leftEye, rightEye, 1);
    auto result = boost::make_shared<TOVA::ColorMatchResult>();
    pair->getColorMatch(result, 0, QPointF(32, 16), QPointF(32, 16));
    // Nothing was matched before, so the before slots stay empty while the after slots are filled.
    EXPECT_FALSE(result->leftBefore);
    EXPECT_FALSE(result->rightBefore);
    ASSERT_TRUE(result->leftAfter && result->rightAfter);
    EXPECT_EQ(result->rightAfter->tag, 0x4B374D44u);
    // The left eye is the reference: unit gains.
    EXPECT_FLOAT_EQ(result->leftAfter->gainG, 1.0f);
    EXPECT_GT(result->rightAfter->gainG, 0.0f);
    // The result has to reach the library's clip too, not just the result object, so the library
    // is asked directly.
    K7QSDK::ClipMatchData inLibrary{};
    ASSERT_TRUE(rightEye->getClip()->QCMC5(inLibrary));
    EXPECT_FLOAT_EQ(inLibrary.gainG, result->rightAfter->gainG);
    Clip3d::MatchDataPtr currentLeft, currentRight;
    pair->getCurrentMatchData(currentLeft, currentRight);
    ASSERT_TRUE(currentRight);
    EXPECT_FLOAT_EQ(currentRight->gainG, result->rightAfter->gainG);

    // A second match records the first as its before state.
    auto second = boost::make_shared<TOVA::ColorMatchResult>();
    pair->getColorMatch(second, 1, QPointF(10, 10), QPointF(10, 10));
    ASSERT_TRUE(second->rightBefore);
    EXPECT_FLOAT_EQ(second->rightBefore->gainG, result->rightAfter->gainG);

    // Undo: the eyes' own copies follow, so the next graph hands the restored data on.
    auto undoRight = boost::make_shared<K7QSDK::ClipMatchData>(*result->leftAfter);
    // The right eye gets a copy of the left's unit data, so a gain of 1 afterwards shows that this
    // call replaced the matched gain.
    pair->setMatchData(result->leftAfter, undoRight);
    pair->getCurrentMatchData(currentLeft, currentRight);
    EXPECT_FLOAT_EQ(currentRight->gainG, 1.0f);

    // A failing library call leaves the after slots empty and the eyes as they were.
    auto failed = boost::make_shared<TOVA::ColorMatchResult>();
    // Frame 5000 lies far outside the three-frame clips, which makes the library call fail. The
    // before slots are filled by then, since they are recorded ahead of the match.
    pair->getColorMatch(failed, 5000, QPointF(32, 16), QPointF(32, 16));
    EXPECT_TRUE(failed->leftBefore && failed->rightBefore);
    EXPECT_FALSE(failed->leftAfter || failed->rightAfter);
    pair->getCurrentMatchData(currentLeft, currentRight);
    EXPECT_FLOAT_EQ(currentRight->gainG, 1.0f);

    // Clearing leaves null pointers and not unit gains, so callers must test them before reading.
    pair->clearClipMatchData();
    pair->getCurrentMatchData(currentLeft, currentRight);
    EXPECT_FALSE(currentLeft || currentRight);

    // Eyes that are not raw clips: nothing happens.
    auto other = makePair(makeRangeClip("/m/A.K7Q"), makeRangeClip("/m/B.K7Q"), 0);
    auto untouched = boost::make_shared<TOVA::ColorMatchResult>();
    other->getColorMatch(untouched, 0, QPointF(), QPointF());
    EXPECT_FALSE(untouched->leftBefore || untouched->leftAfter);
}

// The pair's keys travel inside the left eye's part and the rating inside the right eye's, so both
// parts must survive the round trip.
TEST_F(Clip3dRawTest, SidecarBytesCarryBothEyesAndTheKeys)
{
    auto leftEye = rawClip(1, 0, 6, false);
    auto rightEye = rawClip(2, 0, 6, false);
    auto pair = makePair(leftEye, rightEye, 2);
    pair->setVerticalConvergence(7);
    pair->setRightActive(true);
    rightEye->setRating(3);
    QByteArray bytes;
    ASSERT_TRUE(pair->saveToVmk(bytes));

    // New clip objects on the same files, joined at offset 0, so the values checked below can only
    // come from the bytes.
    auto restored = makePair(boost::make_shared<TOVA::K7QClip>(leftEye->path()),
                             boost::make_shared<TOVA::K7QClip>(rightEye->path()), 0);
    ASSERT_TRUE(restored->loadVmk(bytes));
    EXPECT_EQ(restored->getOffsetBetweenEyes(), 2);
    EXPECT_EQ(restored->getVerticalConvergence(), 7);
    EXPECT_TRUE(restored->isRightActive());
    EXPECT_EQ(restored->getRightClip()->getRating(), 3);
    // Offset 2 leaves 4 of the 6 left frames, so the length was worked out again after loading.
    EXPECT_EQ(restored->frame_count(), 4);
}

} // namespace
