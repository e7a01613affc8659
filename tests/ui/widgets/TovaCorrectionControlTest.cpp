/*
 * Checks how a correction control keeps its slider, its field and its value in step, and which
 * signals it sends while a user edits. The fixture shows one control at 0.2 before each of its
 * tests; the other tests build their own controls with other ranges. Edits are made with simulated
 * mouse and key events, and a recorder or signal spy attached after the starting value is set
 * catches what follows. Setting a value from code has to stay silent, while a drag or a typed
 * number is framed by start and finish signals and ends in one report of the old and new value.
 */
#include "WidgetTestSupport.h"

#include "ui/widgets/TovaCorrectionControl.h"
#include "ui/widgets/TovaDoubleSpinBox.h"
#include "ui/widgets/TovaSpinBox.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <QVBoxLayout>

#include <string>
#include <vector>

namespace {

// Records the control's signals in order, with their values.
struct Recorder
{
    explicit Recorder(TovaCorrectionControl& control)
    {
        // The connections end with the recorder, which may die before the control.
        QObject* const c = &context;
        QObject::connect(&control, &TovaCorrectionControl::editingStarted, c,
                         [this] { events.push_back("started"); });
        QObject::connect(&control, &TovaCorrectionControl::editingFinished, c,
                         [this] { events.push_back("finished"); });
        QObject::connect(&control, &TovaCorrectionControl::valueChanged, c, [this](float v) {
            events.push_back("changed");
            values.push_back(v);
        });
        QObject::connect(&control, &TovaCorrectionControl::valueDelta, c, [this](double from, double to) {
            events.push_back("delta");
            deltas.push_back({from, to});
        });
    }
    QObject context;
    // Holds the order across all four signals; the two vectors below hold just the arguments, so
    // the last "changed" here belongs to the last entry of values.
    std::vector<std::string> events;
    std::vector<float> values;
    std::vector<std::pair<double, double>> deltas;
};

// The centre of the slider's handle at a value, in slider coordinates.
QPoint handleAt(QSlider* slider, int value)
{
    // The option is filled by hand instead of being read from the slider's state, so the handle
    // can be located at a value the slider does not have, without moving it.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = value;
    option.sliderValue = value;
    option.subControls = QStyle::SC_SliderHandle;
    return slider->style()
        ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
        .center();
}

class TovaCorrectionControlTest : public WidgetsTest
{
protected:
    void SetUp() override
    {
        WidgetsTest::SetUp();
        // Slider positions 0 to 100 stand for values 0 to 1, so 0.2 sits at position 20 and 0.5 at
        // position 50.
        control.setRanges(0, 100, 0, 1, 0.01, 100, 2);
        control.setValue(0.2f);
        control.show();
        // The handle positions are computed from the slider's real geometry, which is settled once
        // the window is on screen. A failure here keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
    }

    TovaCorrectionControl control{SliderTypes::Flat};
};

TEST_F(TovaCorrectionControlTest, SetValueFromCodeIsSilent)
{
    Recorder record(control);
    control.setValue(0.5f);
    EXPECT_DOUBLE_EQ(control.value(), 0.5);
    EXPECT_EQ(control.getSlider()->value(), 50);
    // A report that is merely delayed must get the chance to arrive; checking at once would pass
    // even if one were pending.
    control.getSpinBox()->forceTimeout();
    QTest::qWait(600);
    EXPECT_TRUE(record.events.empty());
}

TEST_F(TovaCorrectionControlTest, ADragGivesItsSignalsInOrderAndOneDelta)
{
    QSlider* slider = control.getSlider();
    // The spin box's own focus-out edit (a sequence of its own) happens before the drag.
    slider->setFocus();
    Recorder record(control);
    drag(slider, handleAt(slider, 20), handleAt(slider, 80), 6);
    // The end is read back instead of being taken as 80, because turning pixels into positions may
    // land a step beside the target.
    int const end = slider->value();
    ASSERT_GT(end, 60);
    double const endValue = end / 100.0;

    // One start, at least one move and the four events at release make six. It also guards the
    // iterator and index arithmetic below, which would run out of bounds on a shorter list.
    ASSERT_GE(record.events.size(), 6u);
    EXPECT_EQ(record.events.front(), "started");
    // Press, the moves, then at release: finished, changed, the one delta, and the committed position.
    std::vector<std::string> const tail(record.events.end() - 4, record.events.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"finished", "changed", "delta", "changed"}));
    // With ten events this covers indices 1 to 5; index 0 is the start and 6 to 9 are the tail.
    for (size_t i = 1; i < record.events.size() - 4; ++i) {
        EXPECT_EQ(record.events[i], "changed") << i;
    }
    ASSERT_EQ(record.deltas.size(), 1u);
    EXPECT_NEAR(record.deltas[0].first, 0.2, 1e-6);
    EXPECT_NEAR(record.deltas[0].second, endValue, 1e-9);
    // Both "changed" events of the tail carry the end value. The signal sends a float, which holds
    // 0.8 with an error of about 1e-8, so the tolerance is wider than the one for the delta's end.
    EXPECT_NEAR(record.values.back(), endValue, 1e-6);
    EXPECT_NEAR(record.values[record.values.size() - 2], endValue, 1e-6);

    // Nothing more from the timer: the delta was delivered at release.
    QTest::qWait(700);
    EXPECT_EQ(record.deltas.size(), 1u);
}

TEST_F(TovaCorrectionControlTest, ADragBackToTheStartGivesNoDelta)
{
    QSlider* slider = control.getSlider();
    slider->setFocus();
    Recorder record(control);
    QPoint const start = handleAt(slider, 20);
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, start);
    // The handle really travels, to 50 and 70, before it returns, so the missing delta comes from
    // equal ends and not from a drag that never began.
    for (QPoint at : {handleAt(slider, 50), handleAt(slider, 70), start}) {
        // A move event names no button of its own; the left button goes in the set of held
        // buttons, without which the slider would not take the move as part of a drag.
        QMouseEvent move(QEvent::MouseMove, at, slider->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(slider, &move);
    }
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, start);
    EXPECT_EQ(slider->value(), 20);
    EXPECT_TRUE(record.deltas.empty());
}

TEST_F(TovaCorrectionControlTest, TypedValueKeepsItsSliderPositionAndReportsADelta)
{
    Recorder record(control);
    control.activateWindow();
    // Focus and typed keys depend on the window being active, so the test stops here if that does
    // not happen.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&control));
    TovaDoubleSpinBox* box = control.getSpinBox();
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "0.29");
    QTest::keyClick(box, Qt::Key_Return);
    // In doubles 0.29 * 100 is 28.999999999999996, so cutting off the fraction would give 28; the
    // position has to be rounded.
    EXPECT_EQ(control.getSlider()->value(), 29);
    EXPECT_DOUBLE_EQ(control.value(), 0.29);
    ASSERT_GE(record.events.size(), 3u);
    EXPECT_EQ(record.events.front(), "started");
    EXPECT_EQ(record.events.back(), "finished");
    // After typing, the delta may come some time after the finish signal, unlike after a drag, so
    // it is waited for. The wait ends as soon as it arrives.
    QTRY_COMPARE_WITH_TIMEOUT(record.deltas.size(), 1u, 60000);
    EXPECT_NEAR(record.deltas[0].first, 0.2, 1e-6);
    EXPECT_NEAR(record.deltas[0].second, 0.29, 1e-9);
}

// A field wider than its slider, as Kelvin's: 1700 to 100000 over a slider of 1800 to 9400. A value typed
// past either end of the slider is kept, whatever the slider showed before; the slider shows its end.
TEST_F(WidgetsTest, AValueTypedPastTheSlidersEndsIsKept)
{
    QWidget window;
    TovaCorrectionControl kelvin(SliderTypes::Kelvin);
    kelvin.setMapIntegerValues(false);
    kelvin.setRanges(1800, 9400, 1700, 100000, 1.0, 1.0, 0);
    // The integer control gets the same check: its slider ends at 100 while its field goes on to
    // 1000.
    TovaIntegerCorrectionControl steps(SliderTypes::Flat);
    steps.setRanges(0, 100, 0, 1000, 1);
    QVBoxLayout* const layout = new QVBoxLayout(&window);
    layout->addWidget(&kelvin);
    layout->addWidget(&steps);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Selecting everything first makes the typed digits replace the old number, and Return commits
    // them.
    auto const type = [](QAbstractSpinBox* box, QString const& text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    };

    struct Case
    {
        float from;
        char const* typed;
        double kept;
        int slider;
    };
    // In the second and fourth cases the slider already stands at the end it has to show, so its
    // position does not change at all, yet the new value must still be kept and sent. The last
    // case lies inside the slider's range, where both agree.
    Case const cases[] = {
        {5000, "12000", 12000, 9400}, {9400, "12000", 12000, 9400}, {5000, "1700", 1700, 1800},
        {1800, "1700", 1700, 1800},   {5000, "6500", 6500, 6500},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " then " + c.typed);
        kelvin.setValue(c.from);
        // Created after the starting value is set, so it sees the typed edit alone.
        QSignalSpy changed(&kelvin, &TovaCorrectionControl::valueChanged);
        type(kelvin.getSpinBox(), QString::fromLatin1(c.typed));
        EXPECT_DOUBLE_EQ(kelvin.value(), c.kept);
        EXPECT_EQ(kelvin.getSlider()->value(), c.slider);
        ASSERT_FALSE(changed.isEmpty());
        // The last signal counts, because typing may send others before it; a receiver must be
        // left with the kept value, not the slider's end.
        EXPECT_FLOAT_EQ(changed.last().at(0).toFloat(), float(c.kept)) << "the value sent is another";
    }

    steps.setValue(50);
    QSignalSpy changed(&steps, &TovaIntegerCorrectionControl::valueChanged);
    type(steps.getSpinBox(), QStringLiteral("500"));
    EXPECT_EQ(steps.value(), 500);
    EXPECT_EQ(steps.getSlider()->value(), 100);
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_EQ(changed.last().at(0).toInt(), 500);
}

TEST_F(TovaCorrectionControlTest, AltClickOnTheSliderIsRelayed)
{
    QSignalSpy option(&control, &TovaCorrectionControl::optionClicked);
    QTest::mouseClick(control.getSlider(), Qt::LeftButton, Qt::AltModifier,
                      handleAt(control.getSlider(), 90));
    EXPECT_EQ(option.count(), 1);
    // The click lands at 90, but with Alt held it must not move the handle or change the value.
    EXPECT_EQ(control.getSlider()->value(), 20);
    EXPECT_DOUBLE_EQ(control.value(), 0.2);
}

TEST_F(WidgetsTest, DiscreteCorrectionControlShowsItsListAndCannotBeTyped)
{
    TovaCorrectionControl control(SliderTypes::Grey);
    control.setRanges({100, 200, 400}, 0);
    EXPECT_TRUE(control.getSpinBox()->isReadOnly());
    // The slider runs over positions in the list, so three items give 0 to 2.
    EXPECT_EQ(control.getSlider()->maximum(), 2);
    for (int position = 0; position < 3; ++position) {
        // An integer argument is a position: 1 selects 200.
        control.setValue(position);
        EXPECT_DOUBLE_EQ(control.value(), (QList<double>{100, 200, 400}).at(position));
    }
    // A float argument is a value, and 300 is not in the list, which shows as position -1.
    control.setValue(300.0f);
    EXPECT_EQ(control.getIntegerValue(), -1);
}

TEST_F(WidgetsTest, NoLayoutControlLeavesItsPartsToTheCaller)
{
    TovaCorrectionControl bare(SliderTypes::Red, true);
    EXPECT_EQ(bare.layout(), nullptr);
    EXPECT_EQ(bare.getSlider()->parent(), nullptr);
    // Built without a layout, the control does not parent its slider and field, so whoever asked
    // for them has to delete them.
    delete bare.getSlider();
    delete bare.getSpinBox();

    TovaCorrectionControl laid(SliderTypes::Red);
    EXPECT_EQ(laid.getSlider()->parent(), &laid);
    // Click focus keeps the slider out of the Tab order.
    EXPECT_EQ(laid.getSlider()->focusPolicy(), Qt::ClickFocus);
    // With tracking off, a slider emits its own valueChanged at release and not during the drag;
    // moves in between are seen through sliderMoved.
    EXPECT_FALSE(laid.getSlider()->hasTracking());
}

TEST_F(WidgetsTest, IntegerCorrectionControlDragReportsOneDelta)
{
    TovaIntegerCorrectionControl control(SliderTypes::Flat);
    control.setRanges(0, 100, 0, 100, 1);
    control.setValue(20);
    control.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
    // Focus moves to the slider before the spies exist, so an edit that the field reports on
    // losing focus is not counted.
    control.getSlider()->setFocus();
    QSignalSpy delta(&control, &TovaIntegerCorrectionControl::valueDelta);
    QSignalSpy started(&control, &TovaIntegerCorrectionControl::editingStarted);
    QSlider* slider = control.getSlider();
    drag(slider, handleAt(slider, 20), handleAt(slider, 80), 6);
    ASSERT_EQ(delta.count(), 1);
    EXPECT_EQ(delta.at(0).at(0).toInt(), 20);
    EXPECT_EQ(delta.at(0).at(1).toInt(), slider->value());
    EXPECT_EQ(control.value(), slider->value());
    EXPECT_GE(started.count(), 1);
}

} // namespace
