#pragma once
// A drop-down's list opened as a user opens it (a click on the box), and a key typed into the open list.

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

namespace pellix::test {

// Clicks the box open and waits (up to a generous deadline) until its list has the keyboard.
inline bool openList(QComboBox* box)
{
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
    return QTest::qWaitFor(
        [box] { return box->view()->isVisible() && QApplication::focusWidget() == box->view(); }, 30000);
}

// Types a key where the keyboard is, as the window system delivers it.
inline void typeWhereFocused(Qt::Key key)
{
    QWidget* const focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key);
}

// Opens the box's list, moves one item down and types Return or Escape there. Return chooses the next item,
// Escape keeps the current one; either way the list closes and the dialog around the box stays open.
inline void expectOpenListTakesKey(QComboBox* box, Qt::Key key)
{
    SCOPED_TRACE(key == Qt::Key_Return ? "Return in the open list" : "Escape in the open list");
    ASSERT_GE(box->count(), 2);
    QWidget* const dialog = box->window();
    int const before = box->currentIndex();
    int const next = (before + 1) % box->count();
    ASSERT_TRUE(openList(box));
    typeWhereFocused(next == 0 ? Qt::Key_Home : Qt::Key_Down);
    typeWhereFocused(key);
    EXPECT_TRUE(QTest::qWaitFor([box] { return !box->view()->isVisible(); }, 30000));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(box->currentIndex(), key == Qt::Key_Return ? next : before);
}

} // namespace pellix::test
