/*
 * Checks the widgets, dialogs and services that TovaWidgetFactory hands out: names, sizes, states,
 * keys and what the file dialogs show. Widgets made without a parent are held in smart pointers,
 * as the caller owns them. Calls that block on a modal dialog have their answer queued beforehand;
 * it examines the dialog and closes it, which lets the call return. Such tests then check that the
 * answer really ran, so a dialog that never appeared does not pass.
 */
#include "WidgetTestSupport.h"

#include "ApplicationStyleGuard.h"
#include "TextFitCheck.h"
#include "core/MediaHelpers.h"
#include "core/ScopedEnvironment.h"
#include "core/TovaSettings.h"
#include "support/ModalScript.h"
#include "support/OpenListKeys.h"
#include "ui/widgets/TovaApplicationStyle.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaMenu.h"
#include "ui/widgets/TovaMessageBox.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaSlider.h"
#include "ui/widgets/TovaSpinBox.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QAction>
#include <QDesktopWidget>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

TEST_F(WidgetsTest, FactoryButtonsCarryTheirNamesTipsAndStates)
{
    struct Case
    {
        // Owns the button, which the factory makes here without a parent.
        std::unique_ptr<TovaPushButton> button;
        char const* objectName;
        char const* tip;
        bool checkable;
    };
    Case cases[] = {
        {std::unique_ptr<TovaPushButton>(TovaWidgetFactory::newCheckablePushButton("Check")),
         "checkablePushButton", "", true},
        {std::unique_ptr<TovaPushButton>(TovaWidgetFactory::newIconViewToolButton()), "iconViewToolButton",
         "Show items as icons", true},
        {std::unique_ptr<TovaPushButton>(TovaWidgetFactory::newListViewToolButton()), "listViewToolButton",
         "Show items as list", true},
        {std::unique_ptr<TovaPushButton>(TovaWidgetFactory::newPushButton("Plain")), "", "", false},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(c.button->objectName(), c.objectName);
        EXPECT_EQ(c.button->toolTip(), c.tip);
        EXPECT_EQ(c.button->isCheckable(), c.checkable) << c.objectName;
        EXPECT_FALSE(c.button->isChecked());
    }

    // Declared before the button so that it outlives it: setting a menu on a push button does not
    // pass on ownership.
    QMenu menu;
    std::unique_ptr<TovaPushButton> context(TovaWidgetFactory::newContextMenuButton(&menu));
    EXPECT_EQ(context->objectName(), "contextMenuButton");
    EXPECT_EQ(context->size(), QSize(40, 22));
    // Equal limits fix the size, so no layout can stretch the button.
    EXPECT_EQ(context->minimumSize(), context->maximumSize());
    EXPECT_EQ(context->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(context->menu(), &menu);
    EXPECT_FALSE(context->icon().isNull());

    QWidget target;
    std::unique_ptr<TovaVisibilityButton> visibility(TovaWidgetFactory::newVisibilityButton(&target, "Show"));
    // The same object name as newCheckablePushButton() gives, so a style rule or lookup by that
    // name matches both kinds.
    EXPECT_EQ(visibility->objectName(), "checkablePushButton");
    EXPECT_EQ(visibility->text(), "Show");

    auto* action = new QAction(&target);
    TovaWidgetFactory::makeVisibilityAction(action, &target);
    EXPECT_TRUE(action->isCheckable());
    // The one child is the helper that ties the action to the target; being a child, it is deleted
    // with the action.
    EXPECT_EQ(action->children().size(), 1);

    std::unique_ptr<QWidget> rd(TovaWidgetFactory::newCollapseButtonRD());
    EXPECT_EQ(rd->size(), QSize(16, 16));
    EXPECT_TRUE(static_cast<QAbstractButton*>(rd.get())->isChecked());
    std::unique_ptr<QWidget> dr(TovaWidgetFactory::newCollapseButtonDR());
    EXPECT_STREQ(dr->metaObject()->className(), "TovaCollapseButtonVertical");
}

TEST_F(WidgetsTest, CollapseButtonLRShowsTheLeftArrowUntilChecked)
{
    QWidget window;
    window.setStyleSheet("QWidget { background-color: rgb(38, 38, 38); }");
    auto* button = TovaWidgetFactory::newCollapseButtonLR(&window);
    window.resize(40, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // This one starts unchecked, unlike the RD button above, which starts checked.
    EXPECT_FALSE(button->isChecked());
    QImage const left(":/images/window/collapse-arrow-left");
    QImage const right(":/images/window/collapse-arrow-right");
    ASSERT_FALSE(left.isNull());
    // The arrow has to cover the button exactly for the two pictures to be compared pixel by
    // pixel.
    ASSERT_EQ(left.size(), button->size());
    QImage const closed = button->grab().toImage();
    EXPECT_EQ(arrowMisses(closed, left), 0);
    // Shows that the comparison can tell the arrows apart; without it, a count of 0 for the left
    // arrow would prove little.
    EXPECT_GT(arrowMisses(closed, right), 0);
    button->setChecked(true);
    QImage const open = button->grab().toImage();
    EXPECT_EQ(arrowMisses(open, right), 0);
    EXPECT_GT(arrowMisses(open, left), 0);
}

TEST_F(WidgetsTest, FactoryControlsAreOfTheirKinds)
{
    std::unique_ptr<QWidget> combo(TovaWidgetFactory::newComboBox());
    EXPECT_NE(qobject_cast<TovaDropDown*>(combo.get()), nullptr);
    std::unique_ptr<TovaMenu> menu(TovaWidgetFactory::newMenu("File"));
    EXPECT_EQ(menu->title(), "File");
    std::unique_ptr<QLabel> label(TovaWidgetFactory::newLabel("Text"));
    EXPECT_EQ(label->text(), "Text");

    std::unique_ptr<TovaSpinBox> plain(TovaWidgetFactory::newSpinBox());
    EXPECT_EQ(plain->buttonSymbols(), QAbstractSpinBox::NoButtons);
    // Goes together with StrongFocus below: the wheel neither changes the box nor gives it focus
    // until the user has clicked or tabbed into it.
    EXPECT_TRUE(plain->shouldIgnoreUnfocusedWheel());
    EXPECT_EQ(plain->focusPolicy(), Qt::StrongFocus);
    std::unique_ptr<TovaSpinBox> buttons(TovaWidgetFactory::newSpinBoxWithButtons());
    EXPECT_EQ(buttons->buttonSymbols(), QAbstractSpinBox::UpDownArrows);
    EXPECT_FALSE(buttons->shouldIgnoreUnfocusedWheel());
    buttons->setRange(0, 10);
    sendWheel(buttons.get(), wheelUp());
    // The box has no focus here and still takes the wheel: from 0, one notch up gives 1.
    EXPECT_EQ(buttons->value(), 1);

    std::unique_ptr<TovaSlider> slider(TovaWidgetFactory::newSlider());
    EXPECT_TRUE(slider->shouldIgnoreUnfocusedWheel());
    std::unique_ptr<TovaSlider> shortSlider(TovaWidgetFactory::newShortSlider());
    EXPECT_STREQ(shortSlider->metaObject()->className(), "TovaSliderShort");
    EXPECT_TRUE(shortSlider->shouldIgnoreUnfocusedWheel());
}

// Holds a dialog with the connected button box and runs it modally with one key typed into it. The
// box belongs to the dialog through its layout, so the plain pointer lasts as long as the fixture.
class ConnectedBoxTest : public WidgetsTest
{
protected:
    void SetUp() override
    {
        WidgetsTest::SetUp();
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(new QLabel("Body"));
        box = TovaWidgetFactory::newOkCancelConnectedButtonBox(&dialog);
        layout->addWidget(box);
    }

    // Returns what exec() gives after the key. A key that does nothing is followed by Escape,
    // which makes the result Rejected as well, so stayedOpen has to be read to tell that from a
    // key that closed the dialog.
    int execWithKey(Qt::Key key)
    {
        // Set up before exec(), which does not return until the dialog is closed.
        whenActiveModal(&dialog, [this, key](QWidget*) {
            QTest::keyClick(&dialog, key);
            if (dialog.isVisible()) {
                // The key did nothing: close with Escape so that exec() returns.
                stayedOpen = true;
                QTest::keyClick(&dialog, Qt::Key_Escape);
            }
        });
        return dialog.exec();
    }

    QDialog dialog;
    QDialogButtonBox* box = nullptr;
    // Not cleared between calls: after several keys it tells whether at least one of them left the
    // dialog open.
    bool stayedOpen = false;
};

TEST_F(ConnectedBoxTest, ReturnClicksOkAndEscapeClicksCancel)
{
    QAbstractButton* ok = TovaWidgetFactory::getOkButton(box);
    QAbstractButton* cancel = TovaWidgetFactory::getCancelButton(box);
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_EQ(ok->size(), QSize(90, 28));
    EXPECT_EQ(cancel->size(), QSize(90, 28));
    EXPECT_TRUE(static_cast<QPushButton*>(ok)->isDefault());

    // Accepted alone would not show that the button was used, since a direct accept() gives the
    // same result; the click count does.
    QSignalSpy okClicked(ok, &QAbstractButton::clicked);
    EXPECT_EQ(execWithKey(Qt::Key_Return), QDialog::Accepted);
    EXPECT_EQ(okClicked.count(), 1);
    EXPECT_EQ(execWithKey(Qt::Key_Escape), QDialog::Rejected);
    EXPECT_FALSE(stayedOpen);
}

TEST_F(ConnectedBoxTest, ReturnDoesNothingWhileOkIsDisabled)
{
    TovaWidgetFactory::getOkButton(box)->setEnabled(false);
    // This Rejected comes from the helper's own Escape, and the flag below proves that Return had
    // left the dialog open.
    EXPECT_EQ(execWithKey(Qt::Key_Return), QDialog::Rejected);
    EXPECT_TRUE(stayedOpen);
}

// Both kinds of window-wide Return and Escape: an open drop-down list of the dialog takes its own keys, and
// the same keys answer the dialog once the list is closed.
TEST_F(WidgetsTest, AnOpenListTakesItsOwnReturnAndEscapeAndTheDialogTheRest)
{
    enum Kind
    {
        ButtonBox,
        Shortcuts
    };
    // Two kinds by two keys make four rounds, each with a dialog of its own, as the second key
    // closes it.
    for (Kind const kind : {ButtonBox, Shortcuts}) {
        for (Qt::Key const key : {Qt::Key_Return, Qt::Key_Escape}) {
            SCOPED_TRACE(kind == ButtonBox ? "button box" : "shortcuts");
            QDialog dialog;
            auto* const layout = new QVBoxLayout(&dialog);
            auto* const choice = TovaWidgetFactory::newComboBox();
            choice->addItems({"First", "Second", "Third"});
            layout->addWidget(choice);
            if (kind == ButtonBox)
                layout->addWidget(TovaWidgetFactory::newOkCancelConnectedButtonBox(&dialog));
            else
                TovaWidgetFactory::newOkCancelShortcuts(&dialog);
            QSignalSpy accepted(&dialog, &QDialog::accepted);
            QSignalSpy rejected(&dialog, &QDialog::rejected);
            dialog.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            // A widget gets the keyboard only in the active window, so this comes before
            // setFocus().
            QApplication::setActiveWindow(&dialog);
            choice->setFocus();
            pellix::test::expectOpenListTakesKey(choice, key);
            // With the list open the key must stop there: one that also reached the dialog would
            // already show in these counts.
            EXPECT_EQ(accepted.count(), 0);
            EXPECT_EQ(rejected.count(), 0);

            // The closing list has to give the focus back first, or the second key could still go
            // to the list instead of the dialog.
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == choice; }, 30000));
            pellix::test::typeWhereFocused(key);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 30000));
            // Exactly one signal for a key: Return gives 1 accepted and 0 rejected, Escape the
            // reverse.
            EXPECT_EQ(accepted.count(), key == Qt::Key_Return ? 1 : 0);
            EXPECT_EQ(rejected.count(), key == Qt::Key_Escape ? 1 : 0);
        }
    }
}

TEST_F(WidgetsTest, ButtonLookupFollowsTheBoxOrder)
{
    QDialogButtonBox cancelOnly;
    cancelOnly.addButton(new QPushButton("Cancel"), QDialogButtonBox::RejectRole);
    // A box without an accepting button gives null, so callers have to check the result before
    // using it.
    EXPECT_EQ(TovaWidgetFactory::getOkButton(&cancelOnly), nullptr);

    QDialogButtonBox two;
    auto* first = new QPushButton("First");
    two.addButton(first, QDialogButtonBox::AcceptRole);
    two.addButton(new QPushButton("Second"), QDialogButtonBox::AcceptRole);
    // The caption plays no part, as neither button says OK; of two with the same role, the first
    // in the box's list is taken.
    EXPECT_EQ(TovaWidgetFactory::getOkButton(&two), two.buttons().first());
    EXPECT_EQ(TovaWidgetFactory::getButtonByRole(&two, QDialogButtonBox::AcceptRole), first);

    // With a null parent the box belongs to the caller.
    std::unique_ptr<QDialogButtonBox> unconnected(TovaWidgetFactory::newOkCancelButtonBox(nullptr));
    EXPECT_EQ(unconnected->buttons().size(), 2);
    EXPECT_EQ(unconnected->parent(), nullptr);
}

TEST_F(WidgetsTest, ShowMessageBoxBlocksUntilClosedAndLeavesNoBox)
{
    bool sawBox = false;
    // Queued first because showMessageBox() blocks. It runs in the box's own event loop, waits
    // there until the modal widget is of the expected class, and then has Return typed into it.
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<TovaMessageBox*>(QApplication::activeModalWidget()) != nullptr, 60000);
        whenActiveModal(QApplication::activeModalWidget(), [&](QWidget* box) {
            sawBox = true;
            QTest::keyClick(box, Qt::Key_Return);
        });
    });
    TovaWidgetFactory::showMessageBox("Done", "Export");
    EXPECT_TRUE(sawBox);
    // Objects given to deleteLater() go only when such events are handled. Doing that here keeps a
    // box that is merely waiting for deletion from being counted as left over.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        EXPECT_EQ(qobject_cast<TovaMessageBox*>(widget), nullptr);
    }
}

// The folder dialog's side bar, under the program's style, shows its places' names whole, a home folder's
// long name too.
TEST_F(WidgetsTest, TheFolderDialogsSideBarShowsItsNamesWhole)
{
    ApplicationStyleGuard const style;
    TovaApplicationStyle::apply(*qApp);
    QTemporaryDir const folder;
    QString const home = folder.filePath(QStringLiteral("Footage of the Second Unit"));
    ASSERT_TRUE(QDir().mkpath(home));
    ScopedEnvironment environment;
    // Set before the dialog is made, because Qt takes the home folder from HOME on Unix and the
    // side bar names that folder.
    environment.set("HOME", home.toLocal8Bit());
    pellix::test::ModalScript script;
    // Filled while the dialog is open and checked after the call has returned, so it lives outside
    // the script.
    QStringList names;
    script.then([&](QWidget* widget) {
        auto* const dialog = qobject_cast<QFileDialog*>(widget);
        if (!dialog)
            return false;
        // The dialog fills its side bar of places once it is shown.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // The object name inside Qt's own file dialog; a native dialog of the platform has
                // no such child to find.
                auto* const shown = dialog->findChild<QListView*>(QStringLiteral("sidebar"));
                return shown && shown->model() && shown->model()->rowCount() > 0;
            },
            60000));
        auto* const sideBar = dialog->findChild<QListView*>(QStringLiteral("sidebar"));
        // An ASSERT returns without a value and can't stand in a lambda that returns bool, so a
        // failed lookup is reported here and the if below guards the use.
        EXPECT_TRUE(sideBar);
        if (sideBar) {
            for (int row = 0; row < sideBar->model()->rowCount(); ++row) {
                QModelIndex const place = sideBar->model()->index(row, 0);
                names << place.data().toString();
                EXPECT_TRUE(itemTextFits(sideBar, place));
            }
        }
        // Reached whether or not the side bar was found, since getExistingDirectory() blocks until
        // the dialog closes. Rejecting makes it return an empty path.
        dialog->reject();
        return true;
    });
    EXPECT_TRUE(TovaWidgetFactory::getExistingDirectory(nullptr, QStringLiteral("Open Folder"), folder.path())
                    .isEmpty());
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(names.contains(QStringLiteral("Footage of the Second Unit"))) << names.join(", ").toStdString();
}

// A name longer than the folder's file system takes greys the save dialog's Save, and the dialog says why:
// by bytes, so a name of two-byte letters under the character count is told as well.
TEST_F(WidgetsTest, TheSaveDialogSaysWhenANameIsTooLong)
{
    QTemporaryDir const folder;
    // Asked for the folder in use, because the limit belongs to its file system.
    int const limit = MediaHelpers::fileNameMax(folder.path());
    struct Case
    {
        QString name;
        bool tooLong;
    };
    // With a limit of 255, 255 letters p fit and 256 do not. The third name has 255 / 2 + 1 = 128
    // letters of two bytes in UTF-8, so 256 bytes, and is too long at half the character count.
    // The short name comes after two long ones and so also shows that the notice goes away again.
    Case const cases[] = {
        {QString(limit, 'p'), false},
        {QString(limit + 1, 'p'), true},
        {QString(limit / 2 + 1, QChar(0xe9)), true},
        {QStringLiteral("Project.plx"), false},
    };
    // Counts the names really tried, so that a missing field, which breaks off the loop, can't
    // pass for four good cases.
    int checked = 0;
    pellix::test::ModalScript script;
    script.then([&](QWidget* widget) {
        auto* const dialog = qobject_cast<QFileDialog*>(widget);
        if (!dialog)
            return false;
        auto* const edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* const said = dialog->findChild<QLabel*>(QStringLiteral("fileNameTooLong"));
        EXPECT_TRUE(edit && said);
        for (Case const& c : cases) {
            if (!edit || !said)
                break;
            // setText() emits textChanged but not textEdited, so the notice has to follow the text
            // itself and not just typing.
            edit->setText(c.name);
            // isVisibleTo() asks whether the label would show with the dialog, so the answer does
            // not depend on the dialog being on screen yet.
            EXPECT_EQ(said->isVisibleTo(dialog), c.tooLong) << c.name.size();
            EXPECT_EQ(said->text(), QStringLiteral("File name too long"));
            EXPECT_EQ(edit->toolTip().isEmpty(), !c.tooLong);
            ++checked;
        }
        dialog->reject();
        return true;
    });
    EXPECT_TRUE(TovaWidgetFactory::getSaveFileName(nullptr, QStringLiteral("Save Project As"), folder.path())
                    .isEmpty());
    EXPECT_TRUE(script.done());
    EXPECT_EQ(checked, 4);
}

// Each file dialog opens larger than Qt's small default where the screen has room, and its detail view
// shows a file's size, type and date whole.
TEST_F(WidgetsTest, TheFileDialogsOpenWithTheirColumnsWhole)
{
    ApplicationStyleGuard const style;
    TovaApplicationStyle::apply(*qApp);
    QTemporaryDir const folder;
    QFile clip(folder.filePath(QStringLiteral("A003_C001_0102HD.K7Q")));
    ASSERT_TRUE(clip.open(QIODevice::WriteOnly));
    clip.write(QByteArray(357, 'k'));
    // Closed before a dialog opens, so that the bytes are on disk and the listing reads the full
    // size.
    clip.close();
    QSize const room = QGuiApplication::primaryScreen()->availableGeometry().size();
    struct Case
    {
        char const* name;
        // The chosen path is dropped, as the script rejects each dialog.
        std::function<void()> open;
    } const cases[] = {
        {"open", [&] { TovaWidgetFactory::getOpenFileName(nullptr, QStringLiteral("Open Clip"), folder.path()); }},
        {"save", [&] { TovaWidgetFactory::getSaveFileName(nullptr, QStringLiteral("Save"), folder.path()); }},
        {"several", [&] { TovaWidgetFactory::getOpenFileNames(nullptr, QStringLiteral("Import"), folder.path()); }},
        {"folder",
         [&] { TovaWidgetFactory::getExistingDirectory(nullptr, QStringLiteral("Choose Output Folder"), folder.path()); }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        pellix::test::ModalScript script;
        script.then([&](QWidget* widget) {
            auto* const dialog = qobject_cast<QFileDialog*>(widget);
            if (!dialog)
                return false;
            // On a screen with 1920 free pixels across, 90 percent is 1728 and the floor is 800;
            // with 800 free it drops to 720. Height works alike: 1080 asks for 500, 600 for 480.
            EXPECT_GE(dialog->width(), std::min(800, room.width() * 9 / 10));
            EXPECT_GE(dialog->height(), std::min(500, room.height() * 8 / 10));
            // Both rectangles start at 0, 0, so this compares sizes, window frame included, and
            // leaves the dialog's position out.
            EXPECT_TRUE(QRect(QPoint(0, 0), room).contains(QRect(QPoint(0, 0), dialog->frameGeometry().size())));
            dialog->setViewMode(QFileDialog::Detail);
            auto* const details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
            EXPECT_TRUE(details);
            if (details) {
                // The listing is read on the model's own thread.
                EXPECT_TRUE(QTest::qWaitFor(
                    [&] {
                        // Asked again at each try, as the root can change while the folder loads.
                        // A row can exist before its details do, so the wait also wants text in
                        // column 1.
                        QModelIndex const root = details->rootIndex();
                        return details->model()->rowCount(root) > 0 &&
                               details->model()->data(details->model()->index(0, 1, root)).toString().size() > 0;
                    },
                    60000));
                // Lets events still pending after the rows arrived be handled before the cells are
                // measured.
                QTest::qWait(100);
                QModelIndex const root = details->rootIndex();
                // Starts at 1 and so leaves out the name column; the check is about the columns
                // after it.
                for (int column = 1; column < details->header()->count(); ++column) {
                    QModelIndex const cell = details->model()->index(0, column, root);
                    EXPECT_TRUE(itemTextFits(details, cell)) << "column " << column;
                }
            }
            dialog->reject();
            return true;
        });
        c.open();
        EXPECT_TRUE(script.done());
    }
}

TEST_F(WidgetsTest, ApplicationServices)
{
    QWidget* app = TovaWidgetFactory::getAppWidget();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app, QApplication::desktop());

    QTemporaryDir dir;
    // The path is shared by the whole program, so it is kept here and put back below; otherwise
    // later tests would use a file in a deleted folder.
    QString const saved = TovaSettings::App_Preferences_Path;
    TovaSettings::App_Preferences_Path = dir.filePath("Preferences.ini");
    {
        // Lives in a block of its own so that the settings are released, and pending values
        // written, before a separate QSettings reads the file.
        boost::shared_ptr<TovaSettings> settings = TovaWidgetFactory::newSettings();
        settings->setValue("probe", 3);
    }
    EXPECT_EQ(QSettings(dir.filePath("Preferences.ini"), QSettings::IniFormat).value("probe").toInt(), 3);
    TovaSettings::App_Preferences_Path = saved;

    QWidget window;
    window.resize(200, 100);
    TovaWidgetFactory::centerOnScreen(&window);
    // The available area leaves out panels and may not start at 0, which is why left and top are
    // added below. For an area of 1920 x 1040 at the origin, the 200 x 100 window goes to 860,
    // 470.
    QRect const area = window.screen()->availableGeometry();
    EXPECT_EQ(window.pos(),
              QPoint(area.left() + (area.width() - 200) / 2, area.top() + (area.height() - 100) / 2));
}

} // namespace
