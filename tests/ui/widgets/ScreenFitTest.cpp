#include "WidgetTestSupport.h"

#include "ui/widgets/ScreenFit.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenFitTest, AFrameIsMovedAndShrunkIntoTheAreaOnlyWhereItReachesPast)
{
    QRect const laptop(0, 0, 1366, 768);
    struct Case
    {
        QRect frame, wanted;
    };
    Case const cases[] = {
        {QRect(200, 100, 1024, 788), QRect(200, 0, 1024, 768)},  // taller than what is left below y = 100
        {QRect(-1, -20, 1557, 870), QRect(0, 0, 1366, 768)},     // wider and taller than the screen
        {QRect(100, 50, 375, 820), QRect(100, 0, 375, 768)},     // a tall dialog
        {QRect(1200, 600, 400, 300), QRect(966, 468, 400, 300)}, // fits, but hangs past the corner
        {QRect(10, 20, 800, 600), QRect(10, 20, 800, 600)},      // inside: left alone
    };
    for (Case const& c : cases)
        EXPECT_EQ(ScreenFit::fitted(c.frame, laptop), c.wanted) << c.frame.x() << "," << c.frame.y();
    // An area below a panel at the top.
    EXPECT_EQ(ScreenFit::fitted(QRect(0, 0, 1920, 1080), QRect(0, 28, 1920, 1052)), QRect(0, 28, 1920, 1052));
}

TEST(ScreenFitTest, SidesGiveUpEqualSharesOfWhatTheScreenLacksAndKeepHalfTheirWidth)
{
    // Docks of 396 and 390 beside a centre of 632.
    EXPECT_EQ(ScreenFit::sideWidth(396, 786, 632, 1920), 396);
    EXPECT_EQ(ScreenFit::sideWidth(390, 786, 632, 1418), 390);
    EXPECT_EQ(ScreenFit::sideWidth(396, 786, 632, 1366), 370);
    EXPECT_EQ(ScreenFit::sideWidth(390, 786, 632, 1366), 364);
    EXPECT_EQ(ScreenFit::sideWidth(390, 786, 632, 1365), 363);
    EXPECT_EQ(ScreenFit::sideWidth(396, 786, 632, 800), 198);
}

} // namespace
