/*
 * Takes a window-modal progress box through four ways of going away, with the window as its parent
 * and with none, and checks that the window is active again afterwards. A round builds its own
 * window with a Ctrl+S action, waits until the box is active, closes it and then sends the
 * shortcut. The action's counter shows that keys really arrive at the window.
 */
#include "WidgetTestSupport.h"

#include "ui/widgets/TovaProgressDialog.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>

namespace {

// A progress box shown while a window has the keyboard (as a save that takes over 100 ms shows one), whatever
// its parent, and gone by any of its ways gives the keyboard back to that window: the user's next Ctrl+S
// saves again, whether or not the platform hands the keyboard back itself.
TEST_F(WidgetsTest, AProgressBoxGoneLeavesTheKeyboardWithTheWindowItWasShownOver)
{
    struct Case
    {
        char const* name;
        // Gets the owning pointer itself, so that a case can destroy the box or leave it alive but
        // hidden.
        std::function<void(std::unique_ptr<TovaProgressDialog>&)> close;
    };
    for (bool const overTheWindow : {true, false})
        for (Case const& c : {Case{"reset at the end of its work, then destroyed",
                                   [](auto& box) {
                                       // The arrow calls the dialog's own reset; the dot on the
                                       // next line calls the smart pointer's, which deletes the
                                       // dialog.
                                       box->reset();
                                       box.reset();
                                   }},
                              Case{"destroyed while shown", [](auto& box) { box.reset(); }},
                              Case{"cancelled, then destroyed",
                                   [](auto& box) {
                                       box->cancel();
                                       box.reset();
                                   }},
                              Case{"hidden and kept", [](auto& box) { box->hide(); }}}) {
            SCOPED_TRACE(std::string(c.name) + (overTheWindow
                                                    ? ", over the window"
                                                    : ", given no parent, as the project's boxes are"));
            QMainWindow window;
            int saves = 0;
            auto* const save = new QAction(QStringLiteral("Save"), &window);
            save->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
            window.addAction(save);
            QObject::connect(save, &QAction::triggered, [&saves] { ++saves; });
            window.show();
            QApplication::setActiveWindow(&window);
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }, 60000));

            auto box = std::make_unique<TovaProgressDialog>(overTheWindow ? &window : nullptr);
            box->setWindowModality(Qt::WindowModal);
            box->setMinimumDuration(0);
            box->setMaximum(10);
            box->setValue(1);
            // The window must first lose the keyboard to the box, or the check after closing would
            // pass with nothing given back.
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == box.get(); }, 60000));

            c.close(box);
            if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }, 60000)) {
                ADD_FAILURE() << "no window has the keyboard";
                // Goes on to the next case, where an ASSERT would end the whole test.
                continue;
            }
            QWidget* const focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : &window, Qt::Key_S, Qt::ControlModifier);
            EXPECT_EQ(saves, 1);
        }
}

} // namespace
