/*
 * Drives a ClipFramingWidget through its child boxes, lists and checkbox as a user would, and
 * checks the crop rectangle, the list items and the edits it reports. The fixture writes the name
 * of each framingDelta and a marker for each setFramingToUserAction into edits, and keeps the
 * latest resulting settings in last. Many tests load a framing with show(), which empties edits,
 * then act through type() or choose() and read the widget's getters. No clip or synchronizer is
 * attached, so the numbers come from the widget's own arithmetic.
 */
#include "ToolsTestSupport.h"

#include "ui/tools/framing/ClipFramingWidget.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaSpinBox.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QTest>

namespace {

using CS = ClipFramingSettings;

class ClipFramingWidgetTest : public ToolsTest
{
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        tool = std::make_unique<ClipFramingWidget>();
        // The widget is also the context object of both connections, so they end with it and the
        // lambdas, which write into the fixture, are not called afterwards.
        QObject::connect(
            tool.get(), &ClipFramingWidget::framingDelta, tool.get(),
            [this](QString const& name, ClipFramingSettingsPtr, ClipFramingSettingsPtr after, bool, bool) {
                edits << name;
                // Keeps the pointer the signal carried, not a copy of the settings. The earlier
                // settings and the two flags are ignored.
                last = after;
            });
        QObject::connect(tool.get(), &ClipFramingWidget::setFramingToUserAction, tool.get(),
                         [this] { edits << QStringLiteral("<user action>"); });
        // Widgets of a hidden window cannot hold the keyboard focus that type() asks for.
        tool->show();
    }

    // The name has to be the object name of a child of exactly this kind: findChild returns null
    // otherwise, and the callers use the result directly.
    TovaSpinBox* box(char const* name) const { return tool->findChild<TovaSpinBox*>(QLatin1String(name)); }
    TovaDropDown* drop(char const* name) const { return tool->findChild<TovaDropDown*>(QLatin1String(name)); }
    QStringList items(char const* name) const
    {
        QStringList texts;
        for (int i = 0; i < drop(name)->count(); ++i)
            texts << drop(name)->itemText(i);
        return texts;
    }

    // Types the value over the box's text and commits it at once.
    void type(char const* name, int value)
    {
        TovaSpinBox* const target = box(name);
        target->setFocus();
        // Selecting everything first makes the digits replace the old text instead of being added
        // to it.
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(target, QString::number(value));
        QTest::keyClick(target, Qt::Key_Return);
        target->forceTimeout();
    }

    void choose(char const* name, int index)
    {
        drop(name)->setCurrentIndex(index);
        // A combo box sends activated only for a user's choice, not for setCurrentIndex, so the
        // signal is sent by hand after the index is in place.
        emit drop(name)->activated(index);
    }

    void show(CS::CropSetting crop, int ox, int oy, int w, int h, bool locked = false,
              CS::FramingAspect aspect = CS::AspectFourToThree)
    {
        // The source is fixed at 4096 x 2160; the expected origins and sizes of the tests that
        // call show() without another source are worked out from it.
        ClipFramingSettingsPtr const f = framing(crop, ox, oy, w, h, 4096, 2160);
        f->setAspectLocked(locked);
        f->setAspectRatio(aspect);
        tool->update(f, false);
        // Cleared after the update, so edits holds just what the next action causes. last keeps
        // its old value.
        edits.clear();
    }

    std::unique_ptr<ClipFramingWidget> tool;
    QStringList edits;
    ClipFramingSettingsPtr last;
};

TEST_F(ClipFramingWidgetTest, StartsWithNoCropAndItsBoxesDisabled)
{
    EXPECT_EQ(drop("crop")->currentText(), QStringLiteral("No Crop"));
    for (char const* name : {"originX", "originY", "width", "height", "sourceWidth", "sourceHeight"})
        EXPECT_FALSE(box(name)->isEnabled()) << name;
    EXPECT_FALSE(drop("resolution")->isEnabled());
    EXPECT_EQ(drop("fit")->currentText(), QStringLiteral("Fit Width"));
    EXPECT_EQ(drop("rotation")->currentText(), QStringLiteral("None"));
    EXPECT_EQ(drop("aspect")->currentText(), QStringLiteral("4:3"));
    // Pins the length of the whole list, the Custom and Clip entries included, so adding or
    // removing a resolution changes this number.
    EXPECT_EQ(drop("resolution")->count(), 73);
}

TEST_F(ClipFramingWidgetTest, GuideItemsFollowTheClipInOrder)
{
    tool->updateActions(false, true, false);
    // The second flag alone brings in User Title. The five fixed items stay in front, so their
    // indexes do not move when guides come and go.
    EXPECT_EQ(items("crop"),
              QStringList({"No Crop", "Left Crop", "Center Crop", "Right Crop", "Custom", "User Title"}));
    tool->updateActions(true, true, true);
    EXPECT_EQ(items("crop"), QStringList({"No Crop", "Left Crop", "Center Crop", "Right Crop", "Custom",
                                          "User Title", "User Action", "Frame Guide"}));

    // A guide the clip does not offer shows as centre crop; the crop-only update falls back to no crop.
    tool->updateActions(false, true, false);
    ClipFramingSettingsPtr const guide = framing(CS::UserAction, 0, 0, 100, 100, 4096, 2160);
    tool->update(guide, false);
    EXPECT_EQ(drop("crop")->currentText(), QStringLiteral("Center Crop"));
    tool->updateCrop(guide);
    EXPECT_EQ(drop("crop")->currentText(), QStringLiteral("No Crop"));
}

TEST_F(ClipFramingWidgetTest, TypedValuesKeepTheRectangleConsistent)
{
    struct Case
    {
        char const* label;
        CS::CropSetting crop;
        int ox, oy, w, h;
        bool locked;
        CS::FramingAspect aspect;
        char const* typed;
        int value;
        int expectedOx, expectedOy, expectedW, expectedH;
        char const* edit;
    };
    // The rows in numbers, on 4096 x 2160: a centre crop at X 48 leaves 4096 - 2 * 48 = 4000
    // columns; locked to 2:1 that gives 2000 rows, centred at Y (2160 - 2000) / 2 = 80. A width of
    // 4096 from X 100 would end at 4196, and the old 3000 stays rather than a cut to 3996. A right
    // crop 3000 wide starts at 4096 - 3000 = 1096. A custom crop 4000 wide can start no further
    // right than 96, so 500 becomes 96.
    Case const cases[] = {
        {"centre", CS::CenterCrop, 0, 0, 4096, 2160, false, CS::AspectFourToThree, "originX", 48, 48, 0, 4000,
         2160, "Framing Origin X"},
        {"centre locked", CS::CenterCrop, 0, 0, 4096, 2160, true, CS::AspectTwoToOne, "originX", 48, 48, 80,
         4000, 2000, "Framing Origin X"},
        {"past the edge", CS::CustomCrop, 100, 0, 3000, 2160, false, CS::AspectFourToThree, "width", 4096,
         100, 0, 3000, 2160, "Framing Width"},
        {"right crop", CS::RightCrop, 0, 0, 4096, 2160, false, CS::AspectFourToThree, "width", 3000, 1096, 0,
         3000, 2160, "Framing Width"},
        {"custom origin clamped", CS::CustomCrop, 0, 0, 4000, 2160, false, CS::AspectFourToThree, "originX",
         500, 96, 0, 4000, 2160, "Framing Origin X"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        show(c.crop, c.ox, c.oy, c.w, c.h, c.locked, c.aspect);
        type(c.typed, c.value);
        EXPECT_EQ(tool->getOriginX(), c.expectedOx);
        EXPECT_EQ(tool->getOriginY(), c.expectedOy);
        EXPECT_EQ(tool->getWidth(), c.expectedW);
        EXPECT_EQ(tool->getHeight(), c.expectedH);
        // Exactly one report per typed value, although several keys were pressed, and also where
        // the value was refused or clamped.
        EXPECT_EQ(edits, QStringList{QString::fromLatin1(c.edit)});
        // last may still be set from an earlier row; the check of edits above is what proves that
        // this row sent a signal.
        ASSERT_TRUE(last);
        EXPECT_EQ(last->getCropWidth(), c.expectedW);
    }
}

TEST_F(ClipFramingWidgetTest, LockingDerivesTheHeightAndTurnsAGuideIntoCustom)
{
    // The guides must be on offer before one is loaded, since a guide the list lacks would show as
    // Center Crop and the lock would not start from a guide.
    tool->updateActions(true, true, true);
    show(CS::UserTitle, 0, 0, 4096, 2160, false, CS::AspectTwoPointThreeNineToOne);
    QTest::mouseClick(tool->findChild<QCheckBox*>(QStringLiteral("lockAspect")), Qt::LeftButton);
    // 4096 / 2.39 is 1713.8, and the fraction is dropped, not rounded up.
    EXPECT_EQ(tool->getHeight(), 1713);
    EXPECT_EQ(tool->getWidth(), 4096);
    EXPECT_EQ(drop("crop")->currentText(), QStringLiteral("Custom"));
    EXPECT_EQ(edits, QStringList{"Framing Lock Aspect Ratio"});

    // Too few rows left below origin Y: the height gives way and the width follows the ratio.
    show(CS::CustomCrop, 0, 100, 4096, 2060);
    // show() has loaded an unlocked framing again, so this click switches the lock on as the first
    // one did. At 4:3 a width of 4096 needs 3072 rows, but only 2160 - 100 = 2060 remain, so the
    // width becomes 2060 * 4 / 3 = 2746, fraction dropped.
    QTest::mouseClick(tool->findChild<QCheckBox*>(QStringLiteral("lockAspect")), Qt::LeftButton);
    EXPECT_EQ(tool->getHeight(), 2060);
    EXPECT_EQ(tool->getWidth(), 2746);
}

TEST_F(ClipFramingWidgetTest, AResolutionChoiceReportsAtOnceAndTheSourceEditsLater)
{
    tool->update(framing(CS::CenterCrop, 0, 0, 4096, 2048, 4096, 2048), false);
    int const index = drop("resolution")->findText(QStringLiteral("3840 x 2160"));
    ASSERT_GE(index, 0);
    QElapsedTimer clock;
    clock.start();
    choose("resolution", index);
    EXPECT_EQ(edits, QStringList{"Framing Resolution"});
    // The first report already carries the new source size; the two source edits that follow are
    // separate, later reports.
    EXPECT_EQ(last->getCropSourceWidth(), 3840);
    EXPECT_FALSE(last->getUseClipSourceSize());
    // qWaitFor keeps the event loop running, without which no delayed report could arrive. The
    // long limit only bounds a failure; the lower bound of 400 ms below proves that the source
    // edits did not come at once.
    EXPECT_TRUE(QTest::qWaitFor([this] { return edits.size() > 2; }, 60000));
    EXPECT_GE(clock.elapsed(), 400);
    EXPECT_EQ(edits, QStringList({"Framing Resolution", "Framing Source Width", "Framing Source Height"}));

    // Choosing Custom changes no value: it only opens the source boxes, so the count of edits
    // stays at 3.
    choose("resolution", drop("resolution")->findText(QStringLiteral("Custom")));
    EXPECT_EQ(edits.size(), 3);
    EXPECT_TRUE(box("sourceWidth")->isEnabled());
    // Clip hands the source size back to the clip, which closes the boxes again.
    choose("resolution", drop("resolution")->findText(QStringLiteral("Clip")));
    EXPECT_TRUE(last->getUseClipSourceSize());
    EXPECT_FALSE(box("sourceWidth")->isEnabled());
}

// The source resolution shown is the framing's: a listed size by its entry, any other (a 320 x 180 still
// sequence, a 640 x 481 hand edit) as Custom beside boxes that read it, never as the list's first size.
TEST_F(ClipFramingWidgetTest, ASourceSizeTheListLacksShowsAsCustom)
{
    struct Case
    {
        int width;
        int height;
        char const* shown;
    } const cases[] = {
        {320, 180, "Custom"}, {640, 481, "Custom"}, {640, 480, "640 x 480"}, {3840, 2160, "3840 x 2160"}};
    // The pair 640 x 481 and 640 x 480 differs by one row, so a match on the width alone would
    // fail here.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.shown);
        tool->update(framing(CS::CenterCrop, 0, 0, c.width, c.height, c.width, c.height), false);
        EXPECT_EQ(drop("resolution")->currentText(), QLatin1String(c.shown));
        EXPECT_EQ(box("sourceWidth")->value(), c.width);
        EXPECT_EQ(box("sourceHeight")->value(), c.height);
        EXPECT_EQ(box("sourceWidth")->isEnabled(), QLatin1String(c.shown) == QLatin1String("Custom"));
        // What the tool reports back is the size it was given.
        ClipFramingSettingsPtr const reported = tool->getFramingSettings();
        EXPECT_EQ(QSize(reported->getCropSourceWidth(), reported->getCropSourceHeight()),
                  QSize(c.width, c.height));
        // A size given explicitly stays explicit: the report must not turn it into a reference to
        // the clip's own size.
        EXPECT_FALSE(reported->getUseClipSourceSize());
    }
}

TEST_F(ClipFramingWidgetTest, AGuideChoiceAsksTheSynchronizerInsteadOfReportingAnEdit)
{
    tool->updateActions(true, true, true);
    show(CS::CustomCrop, 0, 0, 100, 100);
    choose("crop", drop("crop")->findText(QStringLiteral("User Action")));
    // The whole list is compared, so a framingDelta sent beside the request would fail the test.
    EXPECT_EQ(edits, QStringList{"<user action>"});

    // Going back to "No Crop" reports the edit and leaves the boxes disabled.
    choose("crop", 0);
    EXPECT_EQ(edits.last(), QStringLiteral("Framing Crop Preset"));
    for (char const* name : {"originX", "originY", "width", "height"})
        EXPECT_FALSE(box(name)->isEnabled()) << name;
}

} // namespace
