/*
 * Drives spin boxes both from code and by keys and wheel, and checks the values, integer
 * positions, text and signals that come out. The mapper functions are tested alone first, then
 * bound in pairs into a box, where they turn an integer position into a value and back. Changes
 * are reported in two ways: valueChanged at once, and valueDelta later from a timer, with the
 * first and last value of a burst; forceTimeout() sends the latter without the wait. Order counts:
 * a curve set after the range leaves that range as it was.
 */
#include "WidgetTestSupport.h"

#include "ui/widgets/TovaDoubleSpinBox.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <boost/bind/bind.hpp>

#include <cmath>
#include <limits>

namespace {

using boost::placeholders::_1;

TEST(DoubleSpinBoxMappers, FollowTheirTables)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const inf = std::numeric_limits<double>::infinity();
    struct LinearCase
    {
        // The product of value and scale is what gets rounded: 0.284 * 100 = 28.4 gives 28. NaN
        // gives 0, and a product beyond int, such as 1e9 * 1e6, stops at the int limit.
        double scale;
        double value;
        int position;
    };
    // Rounded to nearest, so a typed 0.29 keeps position 29; no undefined conversion for odd inputs.
    LinearCase const linear[] = {
        {100, 0.29, 29},
        {100, 0.284, 28},
        {100, -0.29, -29},
        {1000, 0.003, 3},
        {10, 0.0, 0},
        {1, nan, 0},
        {1, inf, std::numeric_limits<int>::max()},
        {1, -inf, std::numeric_limits<int>::min()},
        {1e6, 1e9, std::numeric_limits<int>::max()},
    };
    for (LinearCase const& c : linear) {
        EXPECT_EQ(DoubleSpinBox::Linear::toInt(c.scale, c.value), c.position) << c.scale << " " << c.value;
    }
    EXPECT_DOUBLE_EQ(DoubleSpinBox::Linear::toDouble(100, 28), 0.28);
    EXPECT_DOUBLE_EQ(DoubleSpinBox::Linear::toDouble(1000, 3), 0.003);

    // 2 is listed twice, at indices 2 and 3, and the lookup gives the first. A value not listed,
    // NaN included, gives -1; an index outside the list gives 0.0.
    QList<double> const values{0.5, 1, 2, 2};
    EXPECT_EQ(DoubleSpinBox::Discrete::toInt(values, 2), 2);
    EXPECT_EQ(DoubleSpinBox::Discrete::toInt(values, 3), -1);
    EXPECT_EQ(DoubleSpinBox::Discrete::toInt(values, nan), -1);
    EXPECT_EQ(DoubleSpinBox::Discrete::toDouble(values, 0), 0.5);
    EXPECT_EQ(DoubleSpinBox::Discrete::toDouble(values, 5), 0.0);
    EXPECT_EQ(DoubleSpinBox::Discrete::toDouble(values, -1), 0.0);

    // These points lie on exp(0.4 * x) and its inverse.
    EXPECT_DOUBLE_EQ(DoubleSpinBox::Exponential::Exp(5), std::exp(2.0));
    EXPECT_DOUBLE_EQ(DoubleSpinBox::Exponential::Log(std::exp(2.0)), 5);
    EXPECT_DOUBLE_EQ(DoubleSpinBox::Exponential::Log(1), 0);
}

class TovaDoubleSpinBoxTest : public WidgetsTest
{
protected:
    TovaDoubleSpinBox box{nullptr, true, true};
    // The spies connect to the box as they are built, so the box must be declared before them.
    QSignalSpy changed{&box, &TovaDoubleSpinBox::valueChanged};
    QSignalSpy delta{&box, QOverload<double, double>::of(&TovaDoubleSpinBox::valueDelta)};
};

TEST_F(TovaDoubleSpinBoxTest, ABurstOfChangesGivesOneDeltaFromItsFirstToItsLastValue)
{
    box.setRange(0, 100);
    box.setSingleStep(1);
    // A value set from code emits valueChanged but no valueDelta, and becomes the start of the
    // next delta. The wait leaves a timer time to run out before the zero count is checked.
    box.setValue(10.0f);
    QTest::qWait(600);
    EXPECT_EQ(delta.count(), 0);

    box.setIntegerValue(12);
    box.setIntegerValue(13);
    box.setIntegerValue(14);
    // The four are 10, 12, 13 and 14. wait() returns as soon as the delta arrives, so its long
    // limit costs nothing when the test passes.
    EXPECT_EQ(changed.count(), 4);
    ASSERT_TRUE(delta.wait(60000));
    ASSERT_EQ(delta.count(), 1);
    EXPECT_DOUBLE_EQ(delta.at(0).at(0).toDouble(), 10);
    EXPECT_DOUBLE_EQ(delta.at(0).at(1).toDouble(), 14);
}

TEST_F(TovaDoubleSpinBoxTest, ChangesBelowOneStepAddUpUntilTheyReachIt)
{
    box.setRange(0, 100);
    box.setDecimals(2);
    box.setSingleStep(1);
    box.setValue(10.0f);
    // The base class setter leaves the delta's start at 10, unlike the float setter. 10.4 is 0.4
    // away, under the step of 1, so nothing is sent; 11 is then a full step away. Had the start
    // moved to 10.4, the remaining 0.6 would have gone unreported.
    box.QDoubleSpinBox::setValue(10.4);
    box.forceTimeout();
    EXPECT_EQ(delta.count(), 0);
    box.QDoubleSpinBox::setValue(11);
    box.forceTimeout();
    ASSERT_EQ(delta.count(), 1);
    EXPECT_DOUBLE_EQ(delta.at(0).at(0).toDouble(), 10);
    EXPECT_DOUBLE_EQ(delta.at(0).at(1).toDouble(), 11);
}

// A value the field was given as a float (1.2 from a look, a hair off the field's grid) nudged by one step,
// as an arrow key on its slider does: the step is reported, in either direction.
TEST_F(TovaDoubleSpinBoxTest, AOneStepNudgeFromAFloatValueIsReported)
{
    box.setRange(0, 4);
    box.setDecimals(3);
    box.setSingleStep(0.001);
    box.setIntegerMapper(boost::bind(&DoubleSpinBox::Linear::toInt, 1000.0, boost::placeholders::_1),
                         boost::bind(&DoubleSpinBox::Linear::toDouble, 1000.0, boost::placeholders::_1));
    // As a double, 1.2f is about 1.20000005, so measured from there 1.201 is slightly less than
    // 0.001 away and 1.199 slightly more. An exact comparison with the step would drop the first.
    for (int const position : {1201, 1199}) {
        SCOPED_TRACE(position);
        delta.clear();
        box.setValue(1.2f);
        box.setIntegerValue(position);
        box.forceTimeout();
        ASSERT_EQ(delta.count(), 1);
        EXPECT_NEAR(delta.at(0).at(0).toDouble(), 1.2, 1e-6);
        EXPECT_NEAR(delta.at(0).at(1).toDouble(), position / 1000.0, 1e-9);
    }
}

TEST_F(TovaDoubleSpinBoxTest, BlockedOrUntrackedChangesStartNoTimerButCanBeForced)
{
    box.setRange(0, 100);
    box.setSingleStep(1);
    box.setBlockUpdate(true);
    box.setIntegerValue(5);
    box.setBlockUpdate(false);
    box.setDeltaTracking(false);
    box.setIntegerValue(7);
    // The change to 5 was made under the block and the one to 7 with tracking off, so no timer
    // runs. The value moved all the same, and forceTimeout() finds the difference.
    EXPECT_FALSE(delta.wait(900));
    box.forceTimeout();
    ASSERT_EQ(delta.count(), 1);
    EXPECT_DOUBLE_EQ(delta.at(0).at(1).toDouble(), 7);
}

TEST_F(TovaDoubleSpinBoxTest, LinearMapperPlacesPositionsOnTheValueScale)
{
    box.setRange(0, 1);
    box.setDecimals(3);
    box.setSingleStep(0.001);
    box.setIntegerMapper(boost::bind(&DoubleSpinBox::Linear::toInt, 1000.0, _1),
                         boost::bind(&DoubleSpinBox::Linear::toDouble, 1000.0, _1));
    box.setIntegerValue(3);
    EXPECT_EQ(box.text(), "0.003");
    EXPECT_EQ(box.getIntegerValue(), 3);
    ASSERT_TRUE(delta.wait(60000));
    EXPECT_DOUBLE_EQ(delta.at(0).at(0).toDouble(), 0);
    EXPECT_DOUBLE_EQ(delta.at(0).at(1).toDouble(), 0.003);
}

TEST_F(TovaDoubleSpinBoxTest, ExponentialMapperCurvesRangeAndPositions)
{
    box.setDecimals(4);
    box.setExpMapper(&DoubleSpinBox::Exponential::Exp, &DoubleSpinBox::Exponential::Log);
    // With the curve in place, the bounds are given on the linear side and stored mapped: 0
    // becomes exp(0) = 1 and 5 becomes exp(2) = 7.389.
    box.setRange(0, 5);
    EXPECT_DOUBLE_EQ(box.minimum(), 1);
    EXPECT_NEAR(box.maximum(), 7.389, 1e-4);
    box.setIntegerMapper(boost::bind(&DoubleSpinBox::Linear::toInt, 10.0, _1),
                         boost::bind(&DoubleSpinBox::Linear::toDouble, 10.0, _1));
    // Position 10 passes both mappers: 10 / 10 = 1, then Exp(1) = exp(0.4) = 1.4918. Reading the
    // position must undo both, in spite of the rounding to 4 decimals.
    box.setIntegerValue(10);
    EXPECT_NEAR(box.value(), 1.4918, 1e-4);
    EXPECT_EQ(box.getIntegerValue(), 10);
    box.setValue(1.0f);
    EXPECT_EQ(box.getIntegerValue(), 0);
}

TEST_F(TovaDoubleSpinBoxTest, LogMapperTakesValuesOfZeroOrLessAsTheRangeMinimum)
{
    box.setDecimals(4);
    box.setRange(-10, 10);
    box.setExpMapper(&DoubleSpinBox::Exponential::Exp, &DoubleSpinBox::Exponential::Log);
    box.setIntegerMapper(boost::bind(&DoubleSpinBox::Linear::toInt, 10.0, _1),
                         boost::bind(&DoubleSpinBox::Linear::toDouble, 10.0, _1));
    // The range was set before the curve, so it still reaches below zero.
    int const lowest =
        DoubleSpinBox::Linear::toInt(10, DoubleSpinBox::Exponential::Log(std::numeric_limits<double>::min()));
    // Zero has no finite logarithm, so the smallest positive double sets the lowest position: its
    // logarithm is about -708.4, and -708.4 / 0.4 * 10 is about -17710.
    EXPECT_LT(lowest, -17000);
    box.setValue(0.0f);
    EXPECT_EQ(box.getIntegerValue(), lowest);
    box.setValue(-3.0f);
    EXPECT_EQ(box.getIntegerValue(), lowest);

    // With the range on the curve its minimum is positive, and values at or below it take its position.
    box.setRange(-2, 2);
    box.setValue(0.0f);
    // The minimum is now Exp(-2), about 0.449; 0 is held there, at position -2 * 10 = -20.
    EXPECT_EQ(box.getIntegerValue(), -20);
}

TEST_F(TovaDoubleSpinBoxTest, DiscreteMapperAndConverter)
{
    QList<double> const values{0.5, 1, 2};
    box.setRange(0, 10);
    box.setDecimals(2);
    box.setIntegerMapper(boost::bind(&DoubleSpinBox::Discrete::toInt, values, _1),
                         boost::bind(&DoubleSpinBox::Discrete::toDouble, values, _1));
    box.setIntegerValue(2);
    EXPECT_EQ(box.value(), 2);
    EXPECT_EQ(box.getIntegerValue(), 2);
    box.setValue(3.0f);
    EXPECT_EQ(box.getIntegerValue(), -1);
    box.setIntegerValue(5);
    EXPECT_EQ(box.value(), 0);

    box.setConverter([](double v) { return v == 0; }, [](double) { return QStringLiteral("Off"); });
    // The box already holds 0 from the position past the list, so it goes to 1 first to make 0 a
    // real change.
    box.setValue(1.0f);
    box.setValue(0.0f);
    EXPECT_EQ(box.text(), "Off");
    box.setValue(1.5f);
    EXPECT_EQ(box.text(), "1.50");
}

TEST_F(WidgetsTest, UnfocusedDoubleSpinBoxLeavesTheWheelToItsParent)
{
    auto* box = new TovaDoubleSpinBox(nullptr, true, true);
    box->setRange(0, 100);
    box->setValue(50.0f);
    ScrollHost host(box);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host.area));
    QSignalSpy wheel(box, &TovaDoubleSpinBox::wheelMoved);

    // Without focus the box must leave the event alone, so that scrolling a panel does not change
    // the values under the pointer.
    EXPECT_FALSE(sendWheel(box, QPoint(0, -120)));
    EXPECT_EQ(box->value(), 50);
    EXPECT_EQ(wheel.count(), 0);

    box->setFocus();
    ASSERT_EQ(box->focusPolicy(), Qt::WheelFocus);
    EXPECT_TRUE(sendWheel(box, wheelUp()));
    EXPECT_EQ(box->value(), 51);
    ASSERT_EQ(wheel.count(), 1);
    EXPECT_EQ(wheel.at(0).at(0).toInt(), 51);
}

} // namespace

namespace {

// What a user types over the whole text, then Return: a number past the range is held at its end, never
// cut to another number by a refused keystroke; one within it is taken as typed.
TEST_F(WidgetsTest, ATypedNumberPastTheRangeIsHeldAtItsEndAndOneWithinItIsTaken)
{
    struct Case
    {
        char const* field;
        double minimum, maximum;
        int decimals;
        char const* typed;
        double taken;
    } const cases[] = {
        {"levels white", 0, 255, 0, "400", 255},   {"levels white", 0, 255, 0, "-20", 0},
        {"levels white", 0, 255, 0, "200", 200},   {"slope", 0, 2, 3, "3.5", 2},
        {"slope", 0, 2, 3, "1.25", 1.25},          {"power", 0, 4, 3, "3.2", 3.2},
        {"power", 0, 4, 3, "3", 3},                {"power", 0, 4, 3, "9", 4},
        {"offset", -1, 1, 3, "-1.5", -1},          {"slope", 0, 2, 3, "0.12345", 0.123},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " typed " + c.typed);
        TovaDoubleSpinBox box(nullptr, false, true);
        box.setRange(c.minimum, c.maximum);
        box.setDecimals(c.decimals);
        // The midpoint differs from the expected result in each case, so a pass shows that the
        // typed text was taken.
        box.setValue(float((c.minimum + c.maximum) / 2));
        QSignalSpy finished(&box, &QAbstractSpinBox::editingFinished);
        box.show();
        box.setFocus();
        QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(&box, QString::fromLatin1(c.typed));
        // The text must stand as typed until Return, even past the range or with too many
        // decimals. Refusing the last key of 400 would leave 40, a different number within the
        // range.
        EXPECT_EQ(box.text(), QString::fromLatin1(c.typed)) << "a keystroke was refused";
        QTest::keyClick(&box, Qt::Key_Return);
        EXPECT_NEAR(box.value(), c.taken, 1e-9);
        EXPECT_EQ(finished.count(), 1);
    }
    // The integer box follows the same rule: 250 can be typed, and Return brings it to 100.
    TovaSpinBox whole(nullptr, false, false);
    whole.setRange(0, 100);
    whole.show();
    whole.setFocus();
    QTest::keyClick(&whole, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&whole, QStringLiteral("250"));
    EXPECT_EQ(whole.text(), QStringLiteral("250"));
    QTest::keyClick(&whole, Qt::Key_Return);
    EXPECT_EQ(whole.value(), 100);
}

} // namespace
