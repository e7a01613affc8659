/*
 * Feeds clips of colour versions 2 and 3 to a shown ColorCorrectionWidget and checks which grid it
 * lays out, which controls are visible and what the label beside the ISO box says. Grid positions
 * are read back from the live layout, and the address of that layout serves as evidence that
 * nothing was rebuilt. The fixture makes a fresh widget for each test, while the clips, the
 * controller and the undo stack come from the base fixture. The last test goes through the
 * controller instead, so that its undoable command drives the widget.
 */
#include "ColourTestSupport.h"

#include "ui/grading/colour/ColorCorrectionWidget.h"
#include "ui/widgets/TovaCheckBox.h"
#include "ui/widgets/TovaCorrectionControl.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaPushButton.h"

#include <QGridLayout>
#include <QLabel>

namespace {

using colourtest::itemValues;
using colourtest::PlainClip;

using W = ColorCorrectionWidget;

// Gives null when the layout is no QGridLayout, the cell is empty or its item holds no widget, so
// a wrong position shows up as a failed comparison instead of a crash.
QWidget* at(W const& widget, int row, int column)
{
    auto* grid = qobject_cast<QGridLayout*>(widget.layout());
    QLayoutItem* item = grid ? grid->itemAtPosition(row, column) : nullptr;
    return item ? item->widget() : nullptr;
}

// The row must hold exactly two items, with the label second; anything else gives null, so an
// extra item left in the row is noticed too.
QLabel* besideIso(W const& widget)
{
    auto* row = widget.isoLabelBox()->layout();
    return row && row->count() == 2 ? qobject_cast<QLabel*>(row->itemAt(1)->widget()) : nullptr;
}

class ColorVersionTest : public ColourPanelTest
{
protected:
    void SetUp() override
    {
        // The base comes first because it points the settings at the test's own preferences file
        // and activates an undo stack before the widget is built. TearDown runs the other way
        // round, so the widget is gone before the controller and stack it may be connected to.
        ColourPanelTest::SetUp();
        m_widget = std::make_unique<W>();
        m_widget->resize(420, 900);
        // isVisible() is true only when the parent is shown as well, so the visibility checks
        // below need this.
        m_widget->show();
    }
    void TearDown() override
    {
        m_widget.reset();
        ColourPanelTest::TearDown();
    }
    std::unique_ptr<W> m_widget;
};

TEST_F(ColorVersionTest, VersionTwoBuildsTheLegacyGridAndThreeTheQlmTwoGrid)
{
    W& w = *m_widget;
    w.onClipChanged(rawClip({.colorVersion = 2}));
    EXPECT_EQ(w.colorVersion(), 2);
    // Rows of the legacy table.
    EXPECT_EQ(at(w, 1, 1), w.colorSpaceBox());
    EXPECT_EQ(at(w, 3, 1), w.gammaCurveBox());
    EXPECT_EQ(at(w, 4, 1), w.bebBox());
    EXPECT_EQ(at(w, 7, 1), w.control(W::Kelvin));
    EXPECT_EQ(at(w, 9, 3), w.isoLabelBox());
    EXPECT_EQ(at(w, 11, 1), w.control(W::Quarn));
    EXPECT_EQ(at(w, 18, 1), w.control(W::Exposure));
    EXPECT_EQ(at(w, 22, 1), w.control(W::BlueGain));
    EXPECT_EQ(at(w, 26, 1), w.control(W::Detail));
    // Leaving a control out of the grid is not enough: a child widget without a layout item would
    // still be drawn at its old place, so it must be hidden.
    EXPECT_FALSE(w.bypassBox()->isVisible());
    EXPECT_FALSE(w.control(W::ExposureAdjust)->isVisible());

    // The legacy choice, outside the QLM2 lists, stays as extra items after the switch.
    w.setColorSpace(104);
    w.setGammaSpace(108);
    w.onClipChanged(rawClip({.colorVersion = 3}));
    EXPECT_EQ(w.colorVersion(), 3);
    EXPECT_EQ(at(w, 2, 1), w.bypassBox());
    EXPECT_EQ(at(w, 4, 1), w.control(W::Iso));
    EXPECT_EQ(at(w, 5, 1), w.control(W::ExposureAdjust));
    EXPECT_EQ(at(w, 7, 2), w.pickerButton());
    EXPECT_EQ(at(w, 9, 1), w.control(W::Tint));
    EXPECT_TRUE(w.bypassBox()->isVisible());
    for (QWidget* hidden :
         {static_cast<QWidget*>(w.colorSpaceBox()), static_cast<QWidget*>(w.bebBox()),
          static_cast<QWidget*>(w.control(W::Saturation)), static_cast<QWidget*>(w.control(W::Quarn)),
          static_cast<QWidget*>(w.control(W::Detail))})
        EXPECT_FALSE(hidden->isVisible());
    EXPECT_EQ(itemValues(w.colorSpaceBox()), (QList<int>{1, 106, 1003, 104}));
    EXPECT_EQ(itemValues(w.gammaCurveBox()), (QList<int>{1005, 1004, 1007, 108}));
    EXPECT_EQ(w.colorSpaceBox()->currentData().toInt(), 104);
    // Choosing a listed value drops the extra item: 104 was there only while it was the current
    // choice, so the list shrinks from four entries to three.
    w.setColorSpace(1003);
    EXPECT_EQ(itemValues(w.colorSpaceBox()), (QList<int>{1, 106, 1003}));
}

TEST_F(ColorVersionTest, TwoClipsOfOneVersionAndLowLightStateDoNotRebuild)
{
    W& w = *m_widget;
    w.onClipChanged(rawClip({.colorVersion = 2}));
    QLayout* const grid = w.layout();
    w.collapseButton(W::Gains)->click();
    ASSERT_FALSE(w.control(W::RedGain)->isVisible());

    // Version and low-light state both match the previous clip, so the layout object and the fold
    // made by the click must survive.
    w.onClipChanged(rawClip({.colorVersion = 2}));
    EXPECT_EQ(w.layout(), grid);
    EXPECT_FALSE(w.control(W::RedGain)->isVisible()) << "the folded section stays folded";
    EXPECT_TRUE(w.collapseButton(W::Gains)->isChecked());

    // A rebuild unfolds its sections, though the button keeps its state.
    w.onClipChanged(rawClip({.colorVersion = 2, .lowLight = true}));
    EXPECT_TRUE(w.control(W::RedGain)->isVisible());
}

TEST_F(ColorVersionTest, ALowLightClipShowsTheBadgeAndANormalOneTheBlank)
{
    W& w = *m_widget;
    w.onClipChanged(rawClip({.colorVersion = 3}));
    ASSERT_NE(besideIso(w), nullptr);
    EXPECT_EQ(besideIso(w)->text(), "  ");

    w.onClipChanged(rawClip({.colorVersion = 3, .lowLight = true}));
    EXPECT_TRUE(w.isLowLight());
    QLabel* const badge = besideIso(w);
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->text(), " LL ");
    EXPECT_EQ(badge->objectName(), "IsoLowLightLabel");
    EXPECT_EQ(badge->toolTip(), "Low Light Mode Enabled");
    EXPECT_TRUE(badge->isVisible());

    // The clip before was a low-light one, so this also shows that the flag is reset and not
    // merely left at its default.
    w.onClipChanged(rawClip({.colorVersion = 3, .sensitivityItem = false}));
    EXPECT_FALSE(w.isLowLight()) << "no sensitivity item counts as normal";
    EXPECT_EQ(besideIso(w)->text(), "  ");
}

TEST_F(ColorVersionTest, AnUnloadedOrForeignClipChangesNoLayout)
{
    W& w = *m_widget;
    w.onClipChanged(rawClip({.colorVersion = 3, .lowLight = true}));
    QLayout* const grid = w.layout();
    for (Clipptr_t const& clip :
         {Clipptr_t(missingClip()), Clipptr_t(), Clipptr_t(boost::make_shared<PlainClip>())}) {
        // PlainClip has to come last in the list: it is loaded and therefore clears the low-light
        // flag, yet the layout must stay the same even then.
        w.onClipChanged(clip);
        EXPECT_FALSE(w.isHlqSupported());
        EXPECT_EQ(w.colorVersion(), 3);
        EXPECT_EQ(w.layout(), grid);
    }
    // Only a loaded clip clears the low-light flag, even one that is not raw.
    w.onClipChanged(rawClip({.colorVersion = 3, .lowLight = true}));
    // The raw clip just above sets the flag again, since the PlainClip that ended the loop had
    // cleared it.
    w.onClipChanged(missingClip());
    EXPECT_TRUE(w.isLowLight());
    w.onClipChanged(boost::make_shared<PlainClip>());
    EXPECT_FALSE(w.isLowLight());
}

TEST_F(ColorVersionTest, AStillCountsAsTheRawClipItWasTakenFrom)
{
    W& w = *m_widget;
    // The returned clip is dropped on purpose: the call writes the file and records its path, from
    // which stillOfLastClip() builds the still.
    rawClip({.colorVersion = 3, .lowLight = true});
    Clipptr_t const still = stillOfLastClip();
    ASSERT_EQ(still->getColorVersion(), 3);
    w.onClipChanged(still);
    EXPECT_EQ(w.colorVersion(), 3);
    EXPECT_TRUE(w.isLowLight());
    EXPECT_TRUE(w.bypassBox()->isVisible());
}

TEST_F(ColorVersionTest, TheControllersColourVersionCommandRelaysTheWidgetOut)
{
    auto const clip = rawClip({.colorVersion = 2});
    W& w = *m_widget;
    // A string-based connect with a wrong signature compiles and merely warns at run time, so the
    // warnings are collected here.
    QStringList const failed = failedConnections([&] { w.connectTo(&controller()); });
    EXPECT_TRUE(failed.isEmpty()) << failed.join('\n').toStdString();
    controller().onClipChanged(clip);
    w.onClipChanged(clip);
    ASSERT_EQ(w.colorVersion(), 2);
    // The widget is not called directly after this point, so the new version has to reach it from
    // the controller.
    controller().onColorVersionChanged(3);
    EXPECT_EQ(w.colorVersion(), 3);
    EXPECT_TRUE(w.bypassBox()->isVisible());
    // Exactly one command must be on the stack, otherwise the single undo below would not bring
    // back version 2.
    ASSERT_EQ(stack().count(), 1);
    stack().undo();
    EXPECT_EQ(w.colorVersion(), 2);
    EXPECT_TRUE(w.bebBox()->isVisible());
}

} // namespace
