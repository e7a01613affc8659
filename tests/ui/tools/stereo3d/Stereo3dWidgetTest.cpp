/*
 * Drives a Stereo3dWidget with small generated eye clips and checks three places after each step:
 * the clip, the widget's own controls and the undo stack. Convergence has two units here: the spin
 * box and slider hold twice the pixel value stored in the clip, so 20 in the widget is 10 in the
 * clip. A convergence edit may reach the undo stack later than the clip, so cases wait for the
 * first entry, then wait past the delta delay where nothing more may come.
 */
#include "ui/tools/ToolsTestSupport.h"

#include "clip/kinds/Clip3d.h"
#include "look/ClipLookSettings.h"
#include "ui/tools/stereo3d/Stereo3dWidget.h"
#include "ui/widgets/TovaSlider.h"
#include "ui/widgets/TovaSpinBox.h"

#include <QGroupBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Past the spin boxes' delta delay of 500 ms: the time a case waits to see that nothing more comes.
constexpr int AfterDeltaMs = 650;

class Stereo3dWidgetTest : public ToolsTest
{
protected:
    // Each call takes a new clip number and its own folder, so the two eyes of a pair never share
    // files.
    Clipptr_t eye(uint64_t frames)
    {
        k7q::ClipSpec format = pellix::test::tinySpec();
        format.clip = ++m_clips;
        std::string const folder = m_dir.path() + "/eye" + std::to_string(m_clips);
        Clipptr_t clip = ClipFactory::clipWithoutVmk(
            QString::fromStdString(pellix::test::makeK7QClip(folder, format, frames)), 2);
        EXPECT_TRUE(clip && clip->is_loaded());
        return clip;
    }

    // A 64 x 32 pair, both eyes cropped 20 x 10 at the given origins.
    boost::shared_ptr<TOVA::Clip3d> pair(int leftX = 20, int rightX = 20, uint64_t leftFrames = 2,
                                         uint64_t rightFrames = 2)
    {
        auto clip = boost::make_shared<TOVA::Clip3d>(eye(leftFrames), eye(rightFrames), 0);
        // On the 64 x 32 picture the default crop spans x 20 to 40 and y 10 to 20, which leaves 20
        // pixels on the left, 24 on the right, 10 above and 12 below.
        crop(clip->getLeftClip(), ClipFramingSettings::CustomCrop, leftX, 10, 20, 10);
        crop(clip->getRightClip(), ClipFramingSettings::CustomCrop, rightX, 10, 20, 10);
        return clip;
    }

    // NoCrop also turns the crop off, while the origin and size are still written.
    static void crop(Clipptr_t const& eyeClip, ClipFramingSettings::CropSetting setting, int x, int y, int w, int h)
    {
        ClipFramingSettings& f = *eyeClip->getFramingSettings();
        f.setCropSetting(setting);
        f.setCropEnabled(setting != ClipFramingSettings::NoCrop);
        f.setCropOriginX(x);
        f.setCropOriginY(y);
        f.setCropWidth(w);
        f.setCropHeight(h);
    }

    // Types the text into the spin box as a user does, ending with Return.
    static void type(TovaSpinBox* spin, QString const& text)
    {
        // Without the selection the keys would be added to the number already shown instead of
        // replacing it.
        spin->selectAll();
        QTest::keyClicks(spin, text);
        QTest::keyClick(spin, Qt::Key_Return);
    }
};

TEST_F(Stereo3dWidgetTest, TypedOddValuesRoundAwayFromZeroAndHalveIntoTheClip)
{
    struct Case
    {
        char const* typed;
        int shown;
        int pixels;
    };
    for (Case const c : {Case{"7", 8, 4}, Case{"-7", -8, -4}}) {
        // Both rounds use the same stack, and the count of exactly 1 below holds only if the first
        // round's entry is gone.
        stack().clear();
        auto const clip = pair();
        Stereo3dWidget widget;
        widget.setClip(clip);
        QSignalSpy changed(&widget, &Stereo3dWidget::convergenceChanged);
        type(widget.horizontalSpinBox(), QString::fromLatin1(c.typed));
        EXPECT_EQ(widget.horizontalSpinBox()->value(), c.shown) << c.typed;
        EXPECT_EQ(widget.horizontalSlider()->value(), c.shown) << c.typed;
        EXPECT_EQ(clip->getHorizontalConvergence(), c.pixels) << c.typed;
        EXPECT_GE(changed.count(), 1);

        // The clip already holds the new value here, but the entry may still be on its way. The 60
        // seconds are only an upper limit, as the wait ends with the first entry.
        ASSERT_TRUE(QTest::qWaitFor([&] { return stack().count() > 0; }, 60000)) << c.typed;
        ASSERT_EQ(stack().count(), 1) << c.typed;
        EXPECT_EQ(stack().text(0), QStringLiteral("Horizontal Convergence"));
        stack().undo();
        EXPECT_EQ(clip->getHorizontalConvergence(), 0);
        EXPECT_EQ(widget.horizontalSpinBox()->value(), 0);
    }
}

TEST_F(Stereo3dWidgetTest, ConvergenceIsValidOnlyWhileBothCropsHaveRoom)
{
    struct Case
    {
        char const* what;
        ClipFramingSettings::CropSetting leftSetting;
        int leftX;
        int rightX;
        bool horizontal;
        int value;
        bool valid;
    };
    auto const none = ClipFramingSettings::NoCrop;
    auto const custom = ClipFramingSettings::CustomCrop;
    // Values are in widget units. With the left origin at 10, value 20 is 10 pixels and brings the
    // crop to x 0, while 22 is 11 pixels and would need x -1. A right crop at 40 ends at 60, so 8
    // (4 pixels) just reaches the edge at 64 and 10 (5 pixels) would end at 65. With the right
    // origin at 4, -8 reaches x 0 and -10 would pass it.
    Case const cases[] = {
        {"no crop refuses zero", none, 20, 20, true, 0, false},
        {"no crop refuses vertical zero", none, 20, 20, false, 0, false},
        {"left origin 10 takes h=10", custom, 10, 20, true, 20, true},
        {"left origin 10 refuses h=11", custom, 10, 20, true, 22, false},
        {"right ends 4 before the edge takes h=4", custom, 20, 40, true, 8, true},
        {"right ends 4 before the edge refuses h=5", custom, 20, 40, true, 10, false},
        {"negative moves the right eye left", custom, 20, 4, true, -8, true},
        {"negative past the right origin", custom, 20, 4, true, -10, false},
        {"vertical room of 10 above", custom, 20, 20, false, 20, true},
        {"vertical past the top", custom, 20, 20, false, 22, false},
    };
    for (Case const& c : cases) {
        auto const clip = pair(c.leftX, c.rightX);
        // Only the left eye is changed, so in the NoCrop rows the right eye keeps its crop: one
        // uncropped eye is enough to refuse even zero.
        crop(clip->getLeftClip(), c.leftSetting, c.leftX, 10, 20, 10);
        Stereo3dWidget widget;
        widget.setClip(clip);
        bool const valid = c.horizontal ? widget.validHorizontalConvergenceValue(c.value)
                                        : widget.validVerticalConvergenceValue(c.value);
        EXPECT_EQ(valid, c.valid) << c.what;
    }
}

TEST_F(Stereo3dWidgetTest, ARefusedTypedValueReturnsAndNeverReachesTheClip)
{
    // A left origin of 10 makes 20 the largest value accepted, so the 20 typed first sits exactly
    // on the limit.
    auto const clip = pair(10, 20);
    Stereo3dWidget widget;
    widget.setClip(clip);
    type(widget.horizontalSpinBox(), QStringLiteral("20"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack().count() > 0; }, 60000));
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(clip->getHorizontalConvergence(), 10);

    type(widget.horizontalSpinBox(), QStringLiteral("22"));
    // The box falls back to the last accepted value, 20, not to zero.
    EXPECT_EQ(widget.horizontalSpinBox()->value(), 20);
    EXPECT_EQ(widget.horizontalSlider()->value(), 20);
    // Waiting for a count above 0 would return at once, since the first entry is there already.
    // Only a wait longer than the delay can show that the refused value adds none.
    QTest::qWait(AfterDeltaMs);
    EXPECT_EQ(stack().count(), 1);
    EXPECT_EQ(clip->getHorizontalConvergence(), 10);
}

TEST_F(Stereo3dWidgetTest, LoadingAClipTakesItsConvergenceAsTheLastAcceptedValue)
{
    auto const first = pair(10, 20);
    auto const second = pair(10, 20);
    // Set on the clip directly, so the widget learns of it only by loading: 3 pixels must show as
    // 6.
    second->setHorizontalConvergence(3);
    Stereo3dWidget widget;
    widget.setClip(first);
    type(widget.horizontalSpinBox(), QStringLiteral("20"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack().count() > 0; }, 60000));

    widget.setClip(second);
    EXPECT_EQ(widget.horizontalSpinBox()->value(), 6);
    // 40 would be 20 pixels, beyond the left origin of 10. The fallback must be the 6 loaded with
    // this clip, not the 20 accepted for the first one.
    type(widget.horizontalSpinBox(), QStringLiteral("40"));
    EXPECT_EQ(widget.horizontalSpinBox()->value(), 6);
    EXPECT_EQ(second->getHorizontalConvergence(), 3);

    // A release without movement commits the loaded value, not the first clip's.
    int const before = stack().count();
    widget.horizontalSlider()->setSliderDown(true);
    widget.horizontalSlider()->setSliderDown(false);
    ASSERT_EQ(stack().count(), before + 1);
    // Old and new value of this entry are both 3 pixels. Had the first clip's value been kept as
    // the old one, undo would put 10 into the second clip.
    stack().undo();
    EXPECT_EQ(second->getHorizontalConvergence(), 3);
    EXPECT_EQ(first->getHorizontalConvergence(), 10);
}

TEST_F(Stereo3dWidgetTest, ADragIsOneEntryAndUndoPushesNothing)
{
    auto const clip = pair();
    Stereo3dWidget widget;
    widget.setClip(clip);
    QSignalSpy started(&widget, &Stereo3dWidget::editingStarted);
    QSignalSpy finished(&widget, &Stereo3dWidget::editingFinished);
    TovaSlider* slider = widget.horizontalSlider();
    // Qt reports a press and a release for these calls, so the value changes between them count as
    // one drag.
    slider->setSliderDown(true);
    for (int value : {2, 4, 6})
        slider->setValue(value);
    // The clip follows while the slider is still held: 6 in the widget is 3 pixels.
    EXPECT_EQ(clip->getHorizontalConvergence(), 3);
    slider->setSliderDown(false);
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(finished.count(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack().count() > 0; }, 60000));
    ASSERT_EQ(stack().count(), 1);

    stack().undo();
    EXPECT_EQ(clip->getHorizontalConvergence(), 0);
    EXPECT_EQ(slider->value(), 0);
    QTest::qWait(AfterDeltaMs);
    EXPECT_EQ(stack().count(), 1);
    // The count alone proves little: a Qt undo stack drops the undone entry when a new one is
    // pushed, so it would still be 1. A redo that is still possible shows that moving the slider
    // back recorded nothing.
    EXPECT_TRUE(stack().canRedo());
    stack().redo();
    QTest::qWait(AfterDeltaMs);
    EXPECT_EQ(stack().count(), 1);
    EXPECT_EQ(clip->getHorizontalConvergence(), 3);
    EXPECT_EQ(widget.horizontalSpinBox()->value(), 6);
}

TEST_F(Stereo3dWidgetTest, AnUndoneCommandOfAClipNotShownChangesOnlyThatClip)
{
    auto const first = pair();
    auto const second = pair();
    Stereo3dWidget widget;
    widget.setClip(first);
    type(widget.verticalSpinBox(), QStringLiteral("4"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack().count() > 0; }, 60000));
    ASSERT_EQ(stack().count(), 1);
    // The entry belongs to the first clip, so undoing it now must not go through the clip on show.
    widget.setClip(second);
    stack().undo();
    EXPECT_EQ(first->getVerticalConvergence(), 0);
    EXPECT_EQ(second->getVerticalConvergence(), 0);
    EXPECT_EQ(widget.verticalSpinBox()->value(), 0);
    QTest::qWait(AfterDeltaMs);
    EXPECT_EQ(stack().count(), 1);
}

TEST_F(Stereo3dWidgetTest, OffsetRangeIsHalfTheShorterEye)
{
    // Half of the shorter eye, 101 / 2, rounds down to 50. The 120 frames of the right eye would
    // give 60.
    auto const clip = pair(20, 20, 101, 120);
    Stereo3dWidget widget;
    widget.setClip(clip);
    EXPECT_EQ(widget.offsetSpinBox()->minimum(), -50);
    EXPECT_EQ(widget.offsetSpinBox()->maximum(), 50);

    widget.offsetSpinBox()->setValue(50);
    widget.onOffsetPlusButtonClicked();
    // The button steps past the spin box range: the clip takes 51 while the box stays at its
    // maximum of 50.
    EXPECT_EQ(clip->getOffsetBetweenEyes(), 51);
    EXPECT_EQ(widget.offsetSpinBox()->value(), 50);
    // One undo goes from 51 straight to 0, so the typed-in 50 is not left behind as a separate
    // step.
    stack().undo();
    EXPECT_EQ(clip->getOffsetBetweenEyes(), 0);
}

TEST_F(Stereo3dWidgetTest, LockThenUndoGivesTheRightEyeItsOwnLookBack)
{
    auto const clip = pair();
    // Held to compare identity later: undo must give back this very object, not an equal copy.
    boost::shared_ptr<ClipLookSettings> const own = clip->getRightClip()->getLookSettings();
    ASSERT_TRUE(own);
    ASSERT_NE(own, clip->getLeftClip()->getLookSettings());
    Stereo3dWidget widget;
    widget.setClip(clip);
    QTest::mouseClick(widget.lockLooksButton(), Qt::LeftButton);
    EXPECT_TRUE(clip->areLookSettingsLockedBetweenEyes());
    EXPECT_TRUE(widget.lockLooksButton()->isChecked());
    // No wait here, unlike with convergence: the entry must be on the stack once the click
    // returns.
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Lock L/R Looks"));
    stack().undo();
    EXPECT_FALSE(clip->areLookSettingsLockedBetweenEyes());
    EXPECT_EQ(clip->getRightClip()->getLookSettings(), own);
    EXPECT_FALSE(widget.lockLooksButton()->isChecked());

    // The button shows each loaded clip's own state, not the last clip's.
    auto const locked = pair();
    locked->lockLookSettingsBetweenEyes(true);
    widget.setClip(locked);
    EXPECT_TRUE(widget.lockLooksButton()->isChecked());
    widget.setClip(pair());
    EXPECT_FALSE(widget.lockLooksButton()->isChecked());
}

TEST_F(Stereo3dWidgetTest, SwapUndoAndRedoBothSwapAndOtherClipsDisable)
{
    auto const clip = pair();
    // The eyes are told apart by pointer, so an undo that swaps twice or not at all would be
    // noticed.
    Clipptr_t const left = clip->getLeftClip();
    Stereo3dWidget widget;
    widget.setClip(clip);
    widget.onSwapEyesButtonClicked();
    EXPECT_NE(clip->getLeftClip(), left);
    stack().undo();
    EXPECT_EQ(clip->getLeftClip(), left);
    stack().redo();
    EXPECT_NE(clip->getLeftClip(), left);

    // A clip that is not a stereo pair leaves the widget disabled and without a clip, and loading
    // a pair afterwards must enable it again.
    widget.setClip(rawClip());
    EXPECT_FALSE(widget.isEnabled());
    EXPECT_FALSE(widget.getClip());
    widget.setClip(clip);
    EXPECT_TRUE(widget.isEnabled());
    // This group stays disabled even while a pair is loaded.
    EXPECT_FALSE(widget.colorMatchGroup()->isEnabled());
}

} // namespace
