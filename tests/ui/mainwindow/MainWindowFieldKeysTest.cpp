// Keys typed while a number field, a text field, a drop-down, a slider, a tree or a table of the real window
// holds the keyboard: letters, digits and Space stay there; Ctrl and Alt keys reach the menus, except the
// editing keys a text field keeps for itself.
#include "MainWindowClips.h"
#include "ShownContrastControl.h"

#include "clip/Clip.h"
#include "clip/kinds/BinClip.h"
#include "clip/kinds/LazyClip.h"
#include "grading/ColorCorrection.h"
#include "look/ClipLookSettings.h"
#include "project/ProjectLoader.h"
#include "support/ModalScript.h"
#include "ui/bins/BinBrowserWidget.h"
#include "ui/bins/model/BinTreeModel.h"
#include "ui/grading/colour/ColorCorrectionWidget.h"
#include "ui/grading/imagegrading/ContrastWidget.h"
#include "ui/grading/imagegrading/ImageGradingWidget.h"
#include "ui/mainwindow/MainMenu.h"
#include "ui/project/ZarnTovaProject.h"
#include "ui/widgets/GridLayoutRowCollapser.h"
#include "ui/widgets/TovaCorrectionControl.h"
#include "ui/widgets/TovaDoubleSpinBox.h"
#include "ui/widgets/TovaSlider.h"
#include "ui/widgets/TovaSpinBox.h"
#include "ui/widgets/model/ZarnTovaApplicationActions.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QSet>
#include <QSplashScreen>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace mainwindowtest;
using pellix::test::ModalScript;

// Counts the window's close requests and refuses them, so that Quit can be pressed in a test.
class CloseRefuser : public QObject
{
public:
    explicit CloseRefuser(QWidget* window) : m_window(window) { window->installEventFilter(this); }
    ~CloseRefuser() override
    {
        if (m_window)
            m_window->removeEventFilter(this);
    }
    int asked = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Close) {
            ++asked;
            event->ignore();
            return true;
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
};

class MainWindowFieldKeysTest : public MainWindowClipsTest
{
protected:
    // A project saved as `name`, holding one clip in its bin "clips", that clip in the viewer and graded.
    void startGraded(WiredWindow& w, QString const& name)
    {
        w.start();
        w->show();
        QApplication::setActiveWindow(w.window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
        openMadeClip(w, name, clip);
        if (HasFatalFailure())
            return;
        viewed = w.viewer->getCurrentClip();
        ColorCorrection* const grading = Access::colorCorrection(*w.window);
        ASSERT_NE(grading, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return grading->getCurrentClip() == viewed; }, 60000));
        grading->onExposureAdjustDelta(viewed->getLookSettings()->ExposureAdjust().get(), -1.0);
        file = QString::fromStdString(dir.file((name + QStringLiteral(".plx")).toStdString()));
        {
            ModalScript script;
            script.chooseFile(file);
            w.menu()->saveProjectAsAction->trigger();
            ASSERT_TRUE(script.done());
        }
        project = w->getBrowserView()->getBinBrowserWidget()->getActiveProject();
        ASSERT_TRUE(project);
        ASSERT_EQ(binName(), name);
    }
    // The project's row in its bin tree, as the user reads it: its name, with " *" while changes are unsaved.
    QString binName() const { return project->getModel()->index(0, 0).data(Qt::DisplayRole).toString(); }
    static TovaCorrectionControl* contrast(WiredWindow& w) { return shownContrastControl(w); }
    // Focuses a widget by a click, as the user does; the field's text is what the click lands in.
    static void clickInto(QWidget* widget)
    {
        QApplication::setActiveWindow(widget->window());
        QWidget* target = widget;
        if (auto* const box = qobject_cast<QAbstractSpinBox*>(widget))
            target = box->findChild<QLineEdit*>();
        else if (auto* const view = qobject_cast<QAbstractItemView*>(widget))
            target = view->viewport();
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
        QCoreApplication::processEvents();
    }

    QString clip;
    QString file;
    Clipptr_t viewed;
    ZarnTovaProjectPtr project;
};

// The colourist's habit: a click into Contrast, 0.3 typed, Return, Ctrl+S. The project is saved with the new
// value, at once, as from the viewer, and the bin's name loses its mark.
TEST_F(MainWindowFieldKeysTest, AValueTypedIntoContrastIsSavedByCtrlSFromTheField)
{
    WiredWindow w;
    ASSERT_NO_FATAL_FAILURE(startGraded(w, QStringLiteral("grade1")));
    TovaCorrectionControl* const control = contrast(w);
    ASSERT_NE(control, nullptr);
    TovaDoubleSpinBox* const field = control->getSpinBox();
    clickInto(field);
    ASSERT_EQ(QApplication::focusWidget(), field);

    QWidget* const keys = QApplication::focusWidget();
    QTest::keyClick(keys, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(keys, QStringLiteral("0.3"));
    QTest::keyClick(keys, Qt::Key_Return);
    ClipLookSettings& look = *viewed->getLookSettings();
    ASSERT_TRUE(QTest::qWaitFor([&] { return qAbs(look.Contrast().get() - 0.3) < 1e-4; }, 60000))
        << look.Contrast().get();
    ASSERT_TRUE(QTest::qWaitFor([&] { return project->isModified(); }, 60000));
    EXPECT_EQ(binName(), QStringLiteral("grade1 *"));
    ASSERT_EQ(QApplication::focusWidget(), field) << "Return took the keyboard from the field";

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !project->isModified(); }, 60000)) << "Ctrl+S saved nothing";
    EXPECT_EQ(binName(), QStringLiteral("grade1"));

    // Read back from disk as a reopen does.
    ZarnProject::ProjectLoader loader;
    loader.loadZip(file);
    ASSERT_FALSE(loader.foundError()) << loader.getErrorMessages().join('\n').toStdString();
    boost::shared_ptr<TOVA::BinClip> const root =
        loader.getProjectRoot() ? loader.getProjectRoot()->toBinClip() : nullptr;
    ASSERT_TRUE(root);
    Clipptr_t saved;
    std::function<void(boost::shared_ptr<TOVA::BinClip> const&)> const find =
        [&](boost::shared_ptr<TOVA::BinClip> const& bin) {
            for (int i = 0; bin && i < bin->getContentCount(); ++i)
                if (boost::shared_ptr<TOVA::LazyClip> const entry = bin->getContentAt(i)) {
                    if (entry->isBinClip())
                        find(entry->toBinClip());
                    else if (QFileInfo(entry->getPath()) == QFileInfo(clip))
                        saved = entry->getClip();
                }
        };
    find(root);
    ASSERT_TRUE(saved && saved->getLookSettings());
    EXPECT_NEAR(saved->getLookSettings()->Contrast().get(), 0.3, 1e-4);
    EXPECT_NEAR(saved->getLookSettings()->ExposureAdjust().get(), -1.0, 1e-4);
}

// Each kind of widget the user focuses, by a click, with each kind of key: Ctrl+S and Ctrl+Q reach their
// actions, Alt+F opens the File menu, the editing keys of a text field stay its own (the Edit menu's Undo
// among the window's actions fires for none of them), and single keys such as Space and I stay in a field,
// tree, list or table; on the picture they act.
TEST_F(MainWindowFieldKeysTest, CtrlAndAltKeysReachTheMenusFromEveryKindOfFocusedWidget)
{
    WiredWindow w;
    ASSERT_NO_FATAL_FAILURE(startGraded(w, QStringLiteral("kinds")));
    PLXMenuBar* const menu = w.menu();
    CloseRefuser closes(w.window.get());

    QList<QAction*> actions = w->findChildren<QAction*>();
    for (QAction* action : Access::applicationActions(*w.window)->actions())
        if (!actions.contains(action))
            actions << action;
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (QAction* action : actions)
        spies.push_back(std::make_unique<QSignalSpy>(action, &QAction::triggered));
    auto const fired = [&] {
        QStringList names;
        for (size_t i = 0; i < spies.size(); ++i) {
            if (spies[i]->count() > 0)
                names << actions.at(int(i))->text().remove(QLatin1Char('&'));
            spies[i]->clear();
        }
        return names;
    };

    // The widgets, each the first of its kind that the window shows and the user can click into.
    auto const first = [&](auto pick) -> QWidget* {
        for (QWidget* widget : w->findChildren<QWidget*>())
            if (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::ClickFocus) &&
                pick(widget))
                return widget;
        return nullptr;
    };
    auto const inField = [](QWidget* widget) {
        return qobject_cast<QAbstractSpinBox*>(widget->parentWidget()) != nullptr ||
               qobject_cast<QComboBox*>(widget->parentWidget()) != nullptr;
    };
    struct Kind
    {
        char const* name;
        QWidget* widget;
        bool text;   // a text field: keeps its editing keys
        bool single; // keeps single keys from the window
    };
    TovaCorrectionControl* const control = contrast(w);
    ASSERT_NE(control, nullptr);
    std::vector<Kind> const kinds = {
        {"the Contrast number field", control->getSpinBox(), true, true},
        {"the Contrast slider", control->getSlider(), false, false},
        {"an integer spin box",
         first([](QWidget* widget) { return qobject_cast<TovaSpinBox*>(widget) != nullptr; }), true, true},
        {"a text field", first([&](QWidget* widget) {
             auto* const field = qobject_cast<QLineEdit*>(widget);
             return field && !field->isReadOnly() && field->inputMask().isEmpty() && !inField(field);
         }),
         true, true},
        {"a drop-down", first([](QWidget* widget) {
             auto* const box = qobject_cast<QComboBox*>(widget);
             return box && !box->isEditable();
         }),
         false, false},
        {"a tree", first([](QWidget* widget) { return qobject_cast<QTreeView*>(widget) != nullptr; }), false,
         true},
        {"a list", first([](QWidget* widget) { return qobject_cast<QListView*>(widget) != nullptr; }), false,
         true},
        {"a table", first([](QWidget* widget) { return qobject_cast<QTableView*>(widget) != nullptr; }),
         false, true},
    };

    for (Kind const& kind : kinds) {
        ASSERT_NE(kind.widget, nullptr) << kind.name << ": the window shows none";
        SCOPED_TRACE(std::string(kind.name) + ", a " + kind.widget->metaObject()->className() + " in a " +
                     kind.widget->parentWidget()->metaObject()->className());
        auto const focus = [&] {
            clickInto(kind.widget);
            if (QApplication::activePopupWidget())
                QApplication::activePopupWidget()->close();
            kind.widget->setFocus(Qt::MouseFocusReason);
            QCoreApplication::processEvents();
            ASSERT_EQ(QApplication::focusWidget(), kind.widget);
            fired();
        };
        auto const press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
            QCoreApplication::processEvents();
        };

        ASSERT_NO_FATAL_FAILURE(focus());
        press(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(fired(), QStringList{QStringLiteral("Save Project")});

        ASSERT_NO_FATAL_FAILURE(focus());
        int const asked = closes.asked;
        press(Qt::Key_Q, Qt::ControlModifier);
        EXPECT_EQ(fired(), QStringList{QStringLiteral("Quit")});
        EXPECT_EQ(closes.asked, asked + 1) << "Quit did not ask the window to close";

        ASSERT_NO_FATAL_FAILURE(focus());
        press(Qt::Key_F, Qt::AltModifier);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return QApplication::activePopupWidget() == menu->fileMenu; }, 5000))
            << "Alt+F opened no File menu";
        if (QWidget* const popup = QApplication::activePopupWidget())
            popup->close();
        QCoreApplication::processEvents();

        if (kind.text) {
            // Select all, copy, cut, paste back and undo: the field's own text each time, no window action.
            ASSERT_NO_FATAL_FAILURE(focus());
            QLineEdit* const edit = qobject_cast<QLineEdit*>(kind.widget)
                                        ? qobject_cast<QLineEdit*>(kind.widget)
                                        : kind.widget->findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr);
            edit->setText(qobject_cast<QAbstractSpinBox*>(kind.widget) ? edit->text() : QStringLiteral("12"));
            QString const text = edit->text();
            ASSERT_FALSE(text.isEmpty());
            edit->setCursorPosition(0);
            QApplication::clipboard()->setText(QStringLiteral("other"));
            press(Qt::Key_A, Qt::ControlModifier);
            EXPECT_EQ(edit->selectedText(), text);
            press(Qt::Key_C, Qt::ControlModifier);
            EXPECT_EQ(QApplication::clipboard()->text(), text);
            press(Qt::Key_X, Qt::ControlModifier);
            EXPECT_EQ(edit->text(), QString());
            press(Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(edit->text(), text);
            press(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(edit->text(), QString()) << "Ctrl+Z did not undo the field's paste";
            EXPECT_EQ(fired(), QStringList());
            press(Qt::Key_Escape, Qt::NoModifier);
        }

        if (kind.single) {
            ASSERT_NO_FATAL_FAILURE(focus());
            press(Qt::Key_Space, Qt::NoModifier);
            press(Qt::Key_I, Qt::NoModifier);
            EXPECT_EQ(fired(), QStringList());
        }
    }
    // The same single keys on the picture act.
    w.viewer->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    fired();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_I);
    EXPECT_TRUE(fired().contains(QStringLiteral("Set In Point")));
}

} // namespace

namespace {

// Every widget of every mode that takes the keyboard by a click passes Ctrl+Q on to Quit.
TEST_F(MainWindowFieldKeysTest, CtrlQReachesQuitFromEveryFocusableWidgetOfEveryMode)
{
    WiredWindow w;
    ASSERT_NO_FATAL_FAILURE(startGraded(w, QStringLiteral("sweep")));
    CloseRefuser closes(w.window.get());
    QSignalSpy quit(w.menu()->quitAction, &QAction::triggered);
    QSet<QString> kept;
    int tried = 0;
    for (int mode = 0; mode < 6; ++mode) {
        w->doModeTabChange(mode);
        ASSERT_TRUE(QTest::qWaitFor(
            [] {
                for (QWidget* widget : QApplication::topLevelWidgets())
                    if (qobject_cast<QSplashScreen*>(widget) && widget->isVisible())
                        return false;
                return true;
            },
            60000));
        for (QWidget* widget : w->findChildren<QWidget*>()) {
            if (!widget->isVisible() || !widget->isEnabled() || !(widget->focusPolicy() & Qt::ClickFocus) ||
                widget->focusProxy() != nullptr)
                continue;
            QApplication::setActiveWindow(w.window.get());
            widget->setFocus(Qt::MouseFocusReason);
            QCoreApplication::processEvents();
            if (QApplication::focusWidget() != widget)
                continue;
            ++tried;
            int const asked = closes.asked;
            quit.clear();
            QTest::keyClick(widget, Qt::Key_Q, Qt::ControlModifier);
            QCoreApplication::processEvents();
            if (quit.count() != 1 || closes.asked != asked + 1)
                kept.insert(QString::fromLatin1(widget->metaObject()->className()) + QStringLiteral(" in ") +
                            QString::fromLatin1(widget->parentWidget()->metaObject()->className()));
        }
    }
    w->doModeTabChange(0);
    EXPECT_GT(tried, 20);
    EXPECT_EQ(QStringList(kept.values()), QStringList());
}

} // namespace
