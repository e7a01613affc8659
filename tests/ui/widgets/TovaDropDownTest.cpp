/*
 * Checks a drop-down that reports a user's pick through signals: intValueChanged with the item's
 * value, and valueDelta with the old and new value when the two differ. The fixture shows a box of
 * three items and picks from its real popup list, while setValue() moves the selection silently
 * and sets the old value for the next delta. Further cases cover Alt-click, the wheel, and how the
 * closed box draws text that does not fit.
 */
#include "WidgetTestSupport.h"

#include "ui/widgets/TovaDropDown.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace {

class TovaDropDownTest : public WidgetsTest
{
protected:
    void SetUp() override
    {
        WidgetsTest::SetUp();
        dropDown.addItem("A", 10);
        dropDown.addItem("B", 20);
        dropDown.addItem("C");
        dropDown.setValue(0);
        dropDown.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dropDown));
    }

    // Opens the list, moves to the item and picks it with Return, as the user does.
    void choose(int index)
    {
        // The popup is a window of its own and must be on screen before it is sent keys. The wait
        // at the end lets the next choice start from a closed list.
        dropDown.showPopup();
        QAbstractItemView* view = dropDown.view();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
        view->setCurrentIndex(view->model()->index(index, 0));
        QTest::keyClick(view, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!view->isVisible(), 60000);
    }

    TovaDropDown dropDown;
    QSignalSpy changed{&dropDown, &TovaDropDown::intValueChanged};
    QSignalSpy delta{&dropDown, QOverload<int, int>::of(&TovaDropDown::valueDelta)};
    QSignalSpy bareDelta{&dropDown, QOverload<>::of(&TovaDropDown::valueDelta)};
};

TEST_F(TovaDropDownTest, UserChoicesSendDeltasOnlyWhenTheValueChanges)
{
    choose(1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 20);
    ASSERT_EQ(delta.count(), 1);
    EXPECT_EQ(delta.at(0).at(0).toInt(), 10);
    EXPECT_EQ(delta.at(0).at(1).toInt(), 20);
    EXPECT_EQ(bareDelta.count(), 1);

    // Picking the current item again still counts as a pick, but 20 to 20 is no change, so no
    // delta follows.
    choose(1);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(delta.count(), 1);

    // An item without a value counts as 0.
    choose(2);
    ASSERT_EQ(delta.count(), 2);
    EXPECT_EQ(delta.at(1).at(0).toInt(), 20);
    EXPECT_EQ(delta.at(1).at(1).toInt(), 0);
}

TEST_F(TovaDropDownTest, ValuesSetFromCodeAreSilentButBecomeTheDeltaBase)
{
    dropDown.setValue(1);
    EXPECT_EQ(dropDown.currentIndex(), 1);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(delta.count(), 0);

    choose(0);
    ASSERT_EQ(delta.count(), 1);
    EXPECT_EQ(delta.at(0).at(0).toInt(), 20);
    EXPECT_EQ(delta.at(0).at(1).toInt(), 10);
}

TEST_F(TovaDropDownTest, AltClickReportsAnOptionClickWithoutOpeningTheList)
{
    QSignalSpy option(&dropDown, &TovaDropDown::optionClicked);
    QTest::mouseClick(&dropDown, Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(option.count(), 1);
    EXPECT_FALSE(dropDown.view()->isVisible());
    EXPECT_EQ(dropDown.currentIndex(), 0);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(WidgetsTest, TheWheelOverADropDownIsLeftToItsParent)
{
    auto* dropDown = new TovaDropDown;
    dropDown->addItem("A", 1);
    dropDown->addItem("B", 2);
    dropDown->setCurrentIndex(1);
    ScrollHost host(dropDown);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host.area));
    dropDown->setFocus();
    EXPECT_FALSE(sendWheel(dropDown, QPoint(0, -120)));
    // Index 1 is the last item, so this upward turn is the one that would move the selection if
    // the focused box took the wheel.
    EXPECT_FALSE(sendWheel(dropDown, QPoint(0, 120)));
    EXPECT_EQ(dropDown->currentIndex(), 1);
}

// A crowded row may leave the closed box less room than its text needs: the text then ends in an ellipsis
// rather than being cut off mid-letter; with room it is drawn exactly as a plain box draws it.
TEST_F(WidgetsTest, ADropDownWithTooLittleRoomShowsItsTextCutWithAnEllipsis)
{
    QString const whole = QStringLiteral("Timeline (separate clips)");
    TovaDropDown box;
    QComboBox plain;
    for (QComboBox* b : {static_cast<QComboBox*>(&box), &plain}) {
        b->addItem(whole);
        b->addItem(QStringLiteral("Clips"));
        b->setFocusPolicy(Qt::NoFocus);
        // Both boxes get the same size and stay out of focus, so the image comparison shows
        // differences in drawing alone.
        b->resize(box.sizeHint());
        b->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(b));
    }
    EXPECT_EQ(box.shownText(), whole);
    EXPECT_EQ(box.grab().toImage(), plain.grab().toImage());

    box.resize(70, box.height());
    QString const shown = box.shownText();
    ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    // Without its ellipsis the shown text must be a beginning of the full one. currentText() stays
    // whole, as the cut affects the drawn text alone.
    EXPECT_TRUE(whole.startsWith(shown.chopped(1)));
    EXPECT_LT(shown.size(), whole.size());
    EXPECT_EQ(box.currentText(), whole);
    // The short item still fits whole.
    box.setCurrentIndex(1);
    EXPECT_EQ(box.shownText(), QStringLiteral("Clips"));
}

} // namespace
