/*
 * Checks the two drop-downs of the output transform panel, tone map and highlight roll-off: what
 * they offer, how they show values set by code, and how a user's choice reaches the clip. Setters
 * change the shown item without a delta, while a choice sends the old and new value to the
 * controller, which updates the clip's look and adds an undo step. Undo runs the other way and
 * shows the earlier item again.
 */
#include "ColourTestSupport.h"

#include "look/OutputTransformSettings.h"
#include "ui/grading/colour/ImageOutputTransformWidget.h"
#include "ui/widgets/TovaDropDown.h"

#include <QSignalSpy>

namespace {

class ImageOutputTransformWidgetTest : public ColourPanelTest
{
protected:
    void SetUp() override
    {
        ColourPanelTest::SetUp();
        m_widget = std::make_unique<ImageOutputTransformWidget>(&m_monitor);
    }
    void TearDown() override
    {
        m_widget.reset();
        ColourPanelTest::TearDown();
    }
    // Plays a user's pick. The assertion leaves only this helper when no item has the value, so
    // the calling test goes on after the recorded failure.
    void choose(TovaDropDown* box, int value)
    {
        int const index = box->findData(value);
        ASSERT_GE(index, 0);
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    QString shown(TovaDropDown* box) const { return box->currentText(); }

    // Declared before the widget, which keeps a pointer to it: members are destroyed in reverse
    // order, so the settings outlive the widget.
    OutputTransformSettings m_monitor;
    std::unique_ptr<ImageOutputTransformWidget> m_widget;
};

TEST_F(ImageOutputTransformWidgetTest, AFreshWidgetShowsTheMediumChoices)
{
    EXPECT_EQ(m_widget->getMonitorTransformSettings(), &m_monitor);
    EXPECT_EQ(shown(m_widget->toneMapBox()), "Medium Contrast");
    EXPECT_EQ(shown(m_widget->rollOffBox()), "Medium");
    QStringList rollOffs;
    for (int i = 0; i < m_widget->rollOffBox()->count(); ++i)
        rollOffs << m_widget->rollOffBox()->itemText(i);
    EXPECT_EQ(rollOffs, (QStringList{"Very Soft", "Soft", "Medium", "Hard"}));
    QStringList toneMaps;
    for (int i = 0; i < m_widget->toneMapBox()->count(); ++i)
        toneMaps << m_widget->toneMapBox()->itemText(i);
    EXPECT_EQ(toneMaps, (QStringList{"Low Contrast", "Medium Contrast", "High Contrast", "None"}));
}

TEST_F(ImageOutputTransformWidgetTest, RollOffNoneIsOfferedOnlyWithAdvancedControls)
{
    QSignalSpy deltas(m_widget->rollOffBox(), SIGNAL(valueDelta(int, int)));
    // 0 is the value of the None item, which the box lacks until advanced controls are on, so
    // Medium is shown instead.
    m_widget->setHighlightRollOff(0);
    EXPECT_EQ(shown(m_widget->rollOffBox()), "Medium");
    m_widget->setHighlightRollOff(3);
    m_widget->showAdvancedControls(true);
    EXPECT_EQ(shown(m_widget->rollOffBox()), "Soft") << "turning them on keeps the roll-off";
    m_widget->setHighlightRollOff(0);
    EXPECT_EQ(shown(m_widget->rollOffBox()), "None");
    // The None item leaves the list while it is selected, so the box falls back to Medium and is
    // down to four items.
    m_widget->showAdvancedControls(false);
    EXPECT_EQ(shown(m_widget->rollOffBox()), "Medium");
    EXPECT_EQ(m_widget->rollOffBox()->count(), 4);
    EXPECT_EQ(deltas.count(), 0);

    m_widget->setToneMap(2);
    // No tone map item carries 5, so the box stays on the item for 2.
    m_widget->setToneMap(5);
    EXPECT_EQ(shown(m_widget->toneMapBox()), "High Contrast");
}

TEST_F(ImageOutputTransformWidgetTest, ChoicesBecomeUndoStepsOfTheController)
{
    auto const clip = rawClip({.colorVersion = 3});
    QStringList const failed = failedConnections([&] { m_widget->connectTo(&controller()); });
    EXPECT_TRUE(failed.isEmpty()) << failed.join('\n').toStdString();
    controller().onClipChanged(clip);
    ClipLookSettingsPtr const look = clip->getLookSettings();

    m_widget->setHighlightRollOff(3);
    QSignalSpy deltas(m_widget->rollOffBox(), SIGNAL(valueDelta(int, int)));
    choose(m_widget->rollOffBox(), 1);
    ASSERT_EQ(deltas.count(), 1);
    EXPECT_EQ(deltas.at(0), (QList<QVariant>{3, 1}));
    EXPECT_EQ(int(look->RollOff().get()), 1);
    choose(m_widget->rollOffBox(), 1);
    EXPECT_EQ(deltas.count(), 1) << "the item already shown sends nothing";

    choose(m_widget->toneMapBox(), 2);
    EXPECT_EQ(int(look->OutputToneMap().get()), 2);
    // One step for the roll-off and one for the tone map; the repeated roll-off choice added none.
    // Undo takes them back in reverse, so the second undo is the one that returns the roll-off
    // from 1 to 3.
    EXPECT_EQ(stack().count(), 2);
    stack().undo();
    stack().undo();
    EXPECT_EQ(shown(m_widget->rollOffBox()), "Soft");
    EXPECT_EQ(int(look->RollOff().get()), 3);
}

} // namespace
