/*
 * Exercises three small widgets on their own, without an editor: two labels through the sizes they
 * signal, and the scroll bar through its value after a simulated drag.
 */
#include "ui/stills/NotifyResizeLabel.h"
#include "ui/stills/GripLabel.h"
#include "ui/stills/ScrollBar.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace plx::still_sequence;

TEST(NotifyResizeLabelTest, ReportsEachNewSize)
{
    NotifyResizeLabel label(QStringLiteral("ignored"), nullptr);
    EXPECT_TRUE(label.text().isEmpty());
    QSignalSpy spy(&label, &NotifyResizeLabel::sizeChanged);
    // A hidden widget gets its resize event only when shown, so the signal is looked for after
    // show, and the last report is the one that counts.
    label.resize(123, 45);
    label.show();
    ASSERT_FALSE(spy.isEmpty());
    EXPECT_EQ(spy.last().at(0).toInt(), 123);
    EXPECT_EQ(spy.last().at(1).toInt(), 45);
}

TEST(StillsScrollBarTest, DraggingTheHandleScrolls)
{
    ScrollBar bar;
    bar.setOrientation(Qt::Vertical);
    bar.setRange(0, 1000);
    bar.setPageStep(100);
    bar.resize(16, 300);
    bar.show();
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(8, 20));
    QTest::mouseMove(&bar, QPoint(8, 150));
    // Names the left button as held, which makes the move part of a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(8, 150), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&bar, &move);
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(8, 150));
    // Only the direction is checked, since the exact value depends on how the style sizes the
    // handle.
    EXPECT_GT(bar.value(), 0);
}

TEST(GripLabelTest, OnlyADragFromTheGripReportsASize)
{
    GripLabel label(QStringLiteral("grip"));
    label.resize(200, 100);
    EXPECT_EQ(label.sizeHint(), QSize(100, 30));
    QSignalSpy spy(&label, &GripLabel::sizeChanged);
    auto drag = [&](QPoint from, QPoint to) {
        QTest::mousePress(&label, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&label, &move);
        QTest::mouseRelease(&label, Qt::LeftButton, {}, to);
    };
    drag(QPoint(50, 50), QPoint(60, 40));
    EXPECT_TRUE(spy.isEmpty());
    // The drag goes 5 right and 3 up, so 200 by 100 becomes 205 by 97. Press, move and release
    // together give one report.
    drag(QPoint(195, 95), QPoint(200, 92));
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.last().at(0).toInt(), 205);
    EXPECT_EQ(spy.last().at(1).toInt(), 97);
}
