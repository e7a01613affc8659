// Letters typed into the trees, lists and tables of the real window stay there: the window's single-key
// shortcuts act only where no tree, list, table or text holds the keyboard.
#include "MainWindowClips.h"

#include "ui/export/batch/BatchListTable.h"
#include "ui/export/batch/BatchListToolWidget.h"
#include "ui/export/panel/ExportViewAggregate.h"
#include "ui/lut/LutManagerListView.h"
#include "ui/tools/relink/ClipRelinkingTool.h"
#include "ui/widgets/model/ZarnTovaApplicationActions.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSet>
#include <QSplashScreen>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QUndoGroup>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace mainwindowtest {
namespace {

class MainWindowViewKeysTest : public MainWindowClipsTest
{
};

// The chain of classes from the widget up to its window, for the failure's message.
std::string lineage(QWidget* widget)
{
    QStringList names;
    for (QWidget* up = widget; up != nullptr && !up->isWindow(); up = up->parentWidget())
        names << QString::fromLatin1(up->metaObject()->className());
    return names.mid(0, 4).join(QLatin1String(" < ")).toStdString();
}

// Brings a widget of a hidden page, tab or window on screen, as a user who opens them does.
void reveal(QWidget* widget)
{
    QList<QWidget*> chain;
    for (QWidget* up = widget; up != nullptr && !up->isWindow(); up = up->parentWidget())
        chain.prepend(up);
    if (!widget->window()->isVisible())
        widget->window()->show();
    for (QWidget* up : chain) {
        if (auto* const stack = qobject_cast<QStackedWidget*>(up->parentWidget()))
            stack->setCurrentWidget(up);
        if (up->isHidden())
            up->show();
    }
    QCoreApplication::processEvents();
}

// A mode change covers the window with a picture of the mode it left for a moment, longer on a loaded
// machine: the windows shown are counted once it has gone of itself.
bool modePictureGone()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QSplashScreen*>(widget) && widget->isVisible())
            return false;
    return true;
}

QSet<QWidget*> shownWindows()
{
    QSet<QWidget*> shown;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            shown.insert(widget);
    return shown;
}

QString undoTexts()
{
    QStringList texts;
    for (QUndoStack* stack : plxApplication()->getUndoGroup()->stacks())
        for (int i = 0; i < stack->count(); ++i)
            texts << stack->text(i);
    return texts.join(QLatin1String(", "));
}

int undoSteps()
{
    int steps = 0;
    for (QUndoStack* stack : plxApplication()->getUndoGroup()->stacks())
        steps += stack->count();
    return steps;
}

// The window's single keys, the marker jumps, the hold keys and the arrows that step and change clips.
void typeKeys(QWidget* widget)
{
    for (char key : std::string("hiomcelkjdvtb;'[]"))
        QTest::keyClick(widget, key);
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Right, Qt::Key_Left})
        QTest::keyClick(widget, key);
    QCoreApplication::processEvents();
}

// Every tree, list and table the user can focus in each mode, and those of the file browser's list, the
// directory tree, the LUT manager, the batch list and the relinker: letters and arrows typed into each fire
// none of the window's actions, add no undo step and open or close no window, and Space plays nothing. The
// same keys on the viewer act, so the actions are watched.
TEST_F(MainWindowViewKeysTest, KeysTypedIntoEachTreeListAndTableStayThere)
{
    WiredWindow w;
    w.start();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
    openFromFileBrowser(w, rawClip("keys"));
    // Marks set on the clip go onto the active stack, as in an open project.
    auto* const stack = new QUndoStack(plxApplication()->getUndoGroup());
    plxApplication()->getUndoGroup()->setActiveStack(stack);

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
                names << actions.at(int(i))->text();
            spies[i]->clear();
        }
        return names;
    };

    // A dialog that a key opened would wait for an answer: it is noted and sent away.
    QStringList modals;
    QTimer modalWatch;
    QObject::connect(&modalWatch, &QTimer::timeout, [&] {
        if (QWidget* const modal = QApplication::activeModalWidget()) {
            modals << modal->windowTitle();
            modal->close();
        }
    });
    modalWatch.start(50);

    QSet<QString> tried;
    auto const typeInto = [&](QWidget* view) {
        SCOPED_TRACE(lineage(view));
        QApplication::setActiveWindow(view->window());
        view->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), view);
        int const steps = undoSteps();
        QSet<QWidget*> const windows = shownWindows();
        fired();
        typeKeys(view);
        EXPECT_EQ(fired(), QStringList());
        EXPECT_EQ(undoSteps(), steps) << undoTexts().toStdString();
        EXPECT_EQ(shownWindows(), windows);
        EXPECT_EQ(modals, QStringList());
        modals.clear();
        // Space is the view's too, where it may tick its own row (an effect on or off): not Play.
        QTest::keyClick(view, Qt::Key_Space);
        EXPECT_EQ(fired(), QStringList());
        for (QWidget* up = view; up != nullptr; up = up->parentWidget())
            tried.insert(QString::fromLatin1(up->metaObject()->className()));
    };

    for (int mode = 0; mode < 6; ++mode) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        w->doModeTabChange(mode);
        ASSERT_TRUE(QTest::qWaitFor(modePictureGone, 60000)) << "the mode change's picture stays";
        for (QAbstractItemView* view : w->findChildren<QAbstractItemView*>())
            if (view->isVisible() && view->focusPolicy() != Qt::NoFocus)
                typeInto(view);
        // A read-only field takes the focus as well (a LUT's "No File Chosen"): its letters stay there too.
        for (QLineEdit* field : w->findChildren<QLineEdit*>())
            if (field->isVisible() && field->isReadOnly() && field->focusPolicy() != Qt::NoFocus &&
                !qobject_cast<QAbstractSpinBox*>(field->parentWidget()) &&
                !qobject_cast<QComboBox*>(field->parentWidget())) {
                QString const before = field->text();
                typeInto(field);
                EXPECT_EQ(field->text(), before);
                tried.insert(QStringLiteral("read-only QLineEdit"));
            }
    }
    w->doModeTabChange(0);
    ASSERT_TRUE(QTest::qWaitFor(modePictureGone, 60000)) << "the mode change's picture stays";

    // The views of pages, tabs and windows that no mode shows at first.
    auto* const relinker = w->findChild<ClipRelinkingTool*>();
    ASSERT_NE(relinker, nullptr);
    auto* const lutList = w->findChild<LutManagerListView*>();
    ASSERT_NE(lutList, nullptr);
    auto* const batchTable =
        Access::exportView(*w.window)->getBatchMonitorWidget()->findChild<BatchListTable*>();
    ASSERT_NE(batchTable, nullptr);
    QList<QAbstractItemView*> hidden{lutList, batchTable};
    for (QWidget* holder : w->findChildren<QWidget*>())
        if (holder->inherits("DirectoryBrowserWidget"))
            hidden << holder->findChildren<QAbstractItemView*>();
    for (QAbstractItemView* view : hidden) {
        reveal(view);
        typeInto(view);
    }
    relinker->show();
    typeInto(relinker->table());
    relinker->hide();

    for (char const* kind : {"FileBrowserTableView", "BrowserSidebarFoldersWidget", "DirectoryBrowserWidget",
                             "BinSparseTreeView", "PresetTreeView", "PresetTreeViewExport",
                             "LutManagerListView", "BatchListTable", "ClipRelinkingTool"})
        EXPECT_TRUE(tried.contains(QLatin1String(kind))) << kind;
    EXPECT_TRUE(tried.contains(QStringLiteral("read-only QLineEdit"))) << "no read-only field was typed into";

    // On the picture the same keys act: the out point is set as one undo step, and a marker is added.
    QApplication::setActiveWindow(w.window.get());
    w.viewer->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    int const steps = undoSteps();
    fired();
    QTest::keyClick(QApplication::focusWidget(), 'o');
    QTest::keyClick(QApplication::focusWidget(), 'm');
    QCoreApplication::processEvents();
    QStringList const onThePicture = fired();
    EXPECT_TRUE(onThePicture.contains(QLatin1String("Set Out Point")))
        << onThePicture.join(", ").toStdString();
    EXPECT_TRUE(onThePicture.contains(QLatin1String("Add Marker"))) << onThePicture.join(", ").toStdString();
    EXPECT_GT(undoSteps(), steps);
    plxApplication()->getUndoGroup()->setActiveStack(nullptr);
    delete stack;
}

} // namespace
} // namespace mainwindowtest
