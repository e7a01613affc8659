// The menu bar over a stand-in window: the whole tree against the table it is built from, the mode rules,
// the keys shown only while a menu is open, the full-screen handshake, the mnemonics and the manual.
#include "MainWindowStandIn.h"
#include "MenuTreeTable.h"
#include "support/ConnectWarningGuard.h"
#include "support/ModalScript.h"
#include "support/TempDir.h"
#include "ui/app/PlxTestApplication.h"

#include "core/ZarnApplication.h"
#include "ui/prefs/ZarnTovaPreferencesDialogLauncher.h"
#include "ui/mainwindow/MainMenu.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QKeySequence>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QUndoGroup>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Records what the desktop would open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Called by name from QDesktopServices, so it must remain a slot called open that takes a
    // QUrl.
    void open(QUrl const& url) { opened << url; }
};

class MainMenuTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { plxApplication(); }

    // Gives each test a new window and bar. The window takes ownership of the bar, so the raw
    // pointer is valid only as long as the window.
    void SetUp() override
    {
        // The application and its undo group outlive a single test, so a stack left active by an
        // earlier one is let go before the bar is built.
        plxApplication()->getUndoGroup()->setActiveStack(nullptr);
        launcher = std::make_unique<ZarnTovaPreferencesDialogLauncher>(nullptr, nullptr, nullptr);
        window = std::make_unique<MainWindowStandIn>();
        bar = new PLXMenuBar(nullptr, launcher.get(), nullptr, window.get());
        window->setMenuBar(bar);
    }

    // Dumps the menus afresh on each call and flattens them to one line per entry, so the result
    // shows the bar as it is at that moment.
    QStringList tree() const
    {
        QStringList lines;
        menutree::flatten(bar->dumpMenuTree(), QString(), lines);
        return lines;
    }
    QString line(QString const& prefix) const
    {
        for (QString const& entry : tree())
            if (entry.startsWith(prefix))
                return entry;
        return QString();
    }

    ConnectWarningGuard guard;
    // Declared before the window, so it is destroyed after the window and the bar that was given a
    // pointer to it.
    std::unique_ptr<ZarnTovaPreferencesDialogLauncher> launcher;
    std::unique_ptr<MainWindowStandIn> window;
    PLXMenuBar* bar = nullptr;
};

TEST_F(MainMenuTest, TreeMatchesTheTableAndSitsInTheWindow)
{
    QStringList const actual = tree();
    // The standard keys differ by platform, Redo for instance being Ctrl+Y on Windows and
    // Ctrl+Shift+Z on many others, so the expected text is asked of Qt.
    QStringList const expected = menutree::expectedTree(QKeySequence(QKeySequence::Undo).toString(QKeySequence::PortableText),
                                                             QKeySequence(QKeySequence::Redo).toString(QKeySequence::PortableText));
    // Runs to the end of the longer list. value() gives an empty string past the end of the
    // shorter one, so a missing or extra line is reported with its number instead of reading out
    // of bounds.
    for (int i = 0; i < std::max(actual.size(), expected.size()); ++i)
        EXPECT_EQ(actual.value(i).toStdString(), expected.value(i).toStdString()) << "line " << i;
    EXPECT_FALSE(bar->isNativeMenuBar());
    EXPECT_EQ(bar->undoAction->parent(), window.get());
    EXPECT_EQ(bar->recentProjectsMenu->parent(), window.get());
    EXPECT_EQ(bar->fileMenu->parent(), nullptr);
}

TEST_F(MainMenuTest, ModeRulesHideAndDisableTheirItems)
{
    // What one mode must show and enable. The motion flag stands for several items at once: the
    // new sequence action, the timeline fit and the shallow export menu.
    struct Case
    {
        int mode;
        bool exportVisible, stillsVisible, scopes, looks, motion;
    };
    Case const cases[] = {
        {0, true, false, true, true, true},   {1, true, false, false, true, true},
        {2, false, true, false, false, false}, {3, false, true, false, true, false},
        {4, false, true, false, false, false}, {5, false, false, false, true, true},
    };
    QAction fit(QStringLiteral("Fit Timeline to Window"));
    QAction side(QStringLiteral("Toggle Side Panels"));
    QAction all(QStringLiteral("Toggle All Panels"));
    // Handed over before any mode is set, because the mode rules must reach the added fit action
    // too.
    bar->addApplicationViewActions(&side, &all, &fit);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.mode);
        bar->setModeMenuBar(ModeSettings(c.mode));
        EXPECT_EQ(bar->exportAction->isVisible(), c.exportVisible);
        EXPECT_EQ(bar->exportStillsAction->isVisible(), c.stillsVisible);
        // One item holds Ctrl+E at a time, the stills one in the stills modes.
        QKeySequence const key(QStringLiteral("Ctrl+E"));
        // The export action keeps the key whenever the stills one is hidden, even when it is
        // hidden itself: in mode 5 neither is visible and the key is still on the export action.
        EXPECT_EQ(bar->exportAction->shortcut() == key, !c.stillsVisible);
        EXPECT_EQ(bar->exportStillsAction->shortcut() == key, c.stillsVisible);
        EXPECT_EQ(bar->scopesAction->isEnabled(), c.scopes);
        EXPECT_EQ(bar->copyLookMenu->isEnabled(), c.looks);
        EXPECT_EQ(bar->pasteLookMenu->isEnabled(), c.looks);
        EXPECT_EQ(bar->newSequenceAction->isEnabled(), c.motion);
        EXPECT_EQ(fit.isEnabled(), c.motion);
        EXPECT_EQ(bar->shallowExportMenu->isEnabled(), c.motion);
        // The new bin action and the Window menu stay enabled in all six modes.
        EXPECT_TRUE(bar->newBinAction->isEnabled());
        EXPECT_TRUE(bar->windowMenu->isEnabled());
    }
    // Out of range leaves the transcode state.
    bar->setModeMenuBar(ModeSettings(6));
    bar->setModeMenuBar(ModeSettings(-1));
    // These are the values of mode 5, the last one set. Had -1 been taken as mode 0, the export
    // action would be visible again.
    EXPECT_FALSE(bar->exportAction->isVisible());
    EXPECT_FALSE(bar->exportStillsAction->isVisible());
    EXPECT_TRUE(bar->shallowExportMenu->isEnabled());
}

TEST_F(MainMenuTest, DisplayOnlyKeysExistOnlyWhileTheirMenuIsOpen)
{
    // Added after the bar was built, so its fake_shortcut property can only be found when the menu
    // opens.
    QAction* appended = bar->helpMenu->addAction(QStringLiteral("Appended"));
    appended->setProperty("fake_shortcut", QStringLiteral("F5"));
    window->resize(800, 500);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    struct Case
    {
        QMenu* menu;
        QAction* action;
        char const* key;
    };
    for (Case const& c : {Case{bar->timelineMenu, bar->deleteSlugsAction, "Backspace"},
                          Case{bar->helpMenu, bar->quickHelpAction, "H"}, Case{bar->helpMenu, appended, "F5"}}) {
        SCOPED_TRACE(c.key);
        // A closed menu must not hold the key for real. H, for example, also belongs to an
        // application action, and Qt triggers neither of two enabled actions that share a key in
        // one window.
        EXPECT_TRUE(c.action->shortcut().isEmpty());
        // popup() returns at once, unlike exec(), so the key can be read while the menu is open.
        c.menu->popup(window->mapToGlobal(QPoint(10, 10)));
        EXPECT_EQ(c.action->shortcut().toString(QKeySequence::PortableText).toStdString(), c.key);
        c.menu->hide();
        EXPECT_TRUE(c.action->shortcut().isEmpty());
    }
}

TEST_F(MainMenuTest, FullscreenVideoCannotBeToggledAgainUntilTheWindowAnswers)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
    // The first press disabled the action until the window answers, so this one must be swallowed
    // and only one request recorded.
    QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(window->fullscreenVideoRequests, QList<bool>{true});
    EXPECT_FALSE(bar->fullscreenVideoAction->isEnabled());

    emit window->doneToggleFullscreenVideo(true);
    EXPECT_TRUE(bar->fullscreenVideoAction->isEnabled());
    // Accepted again after the answer; it unchecks the action, so the second request is false.
    QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(window->fullscreenVideoRequests, (QList<bool>{true, false}));
    emit window->doneToggleFullscreenVideo(true);

    // Ended by other means: the action follows without the user.
    bar->fullscreenVideoAction->setChecked(true);
    emit window->doneToggleFullscreenVideo(true);
    emit window->disableFullscreenVideo();
    EXPECT_FALSE(bar->fullscreenVideoAction->isChecked());

    bar->quitAction->trigger();
    bar->toggleFullScreenModeAction->trigger();
    EXPECT_EQ(window->closes, 1);
    EXPECT_EQ(window->fullscreenModeToggles, 1);
}

TEST_F(MainMenuTest, LookMemoryKeysWorkInEveryWindow)
{
    // The index and the action's data count from 0 while the label counts from 1, so position 2 is
    // Memory 3.
    QAction* third = bar->pasteLookActions.at(2);
    EXPECT_EQ(third->text(), QStringLiteral("Memory &3"));
    EXPECT_EQ(third->data().toInt(), 2);
    QSignalSpy pasted(third, &QAction::triggered);
    QSignalSpy copied(bar->copyLookActions.at(2), &QAction::triggered);
    window->show();
    // A separate top-level window without any menu. With it active, the keys work only if they
    // apply to the whole application.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    QTest::keyClick(&other, Qt::Key_3, Qt::ControlModifier);
    QTest::keyClick(&other, Qt::Key_3, Qt::AltModifier);
    // One of the two keys pastes and the other copies, so each spy must count exactly one.
    EXPECT_EQ(pasted.count(), 1);
    EXPECT_EQ(copied.count(), 1);
}

TEST_F(MainMenuTest, AltKeysOpenFileAndAlternateWorkspaceAndWindow)
{
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The key goes where the user's keyboard is: the open menu, else the window.
    auto press = [&](Qt::Key key) {
        QWidget* target = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : window.get();
        QTest::keyClick(target, key, Qt::AltModifier);
        QCoreApplication::processEvents();
        auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return open != nullptr ? open->title() : QString();
    };
    QStringList opened;
    opened << press(Qt::Key_F);
    for (int i = 0; i < 3; ++i)
        opened << press(Qt::Key_W);
    opened << press(Qt::Key_F);
    // Workspace and Window share the mnemonic W, so repeated presses go from one to the other and
    // back, while F leads to File from either state.
    EXPECT_EQ(opened, (QStringList{"&File", "&Workspace", "&Window", "&Workspace", "&File"}));
    // The open popup is known to the whole application, so it is closed before the next test.
    bar->fileMenu->hide();
}

TEST_F(MainMenuTest, ManualIsTheFirstUpperCaseNamedPdf)
{
    QDir resources(ZarnApplication::appResourcesPath());
    // Remembers whether the folder is new, so that the end removes it only if this test made it.
    bool const made = !resources.exists();
    ASSERT_TRUE(QDir().mkpath(resources.absolutePath()));
    UrlRecorder recorder;
    // Sends file addresses to the recorder in place of the desktop's own viewer.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    auto touch = [&](QString const& name) {
        QFile file(resources.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    QString const lower = QStringLiteral("pellix_test_manual.pdf");
    QString const upper = QStringLiteral("PELLIX_test_manual.pdf");
    QString const readme = QStringLiteral("test_readme.PDF");

    touch(lower);
    {
        // No manual ships with every build: the item says so rather than doing nothing.
        pellix::test::ModalScript script;
        // The message box blocks inside trigger(), so its answer has to be lined up beforehand.
        script.answer(QStringLiteral("PELLIX Manual"), QStringLiteral("OK"));
        bar->manualAction->trigger();
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_TRUE(script.seen().front().text.startsWith(QStringLiteral("No manual was found in ")))
            << script.seen().front().text.toStdString();
        EXPECT_TRUE(script.seen().front().text.contains(QDir::cleanPath(resources.absolutePath())));
    }
    EXPECT_TRUE(recorder.opened.isEmpty());

    // Ends in .PDF but lacks the upper-case name at the front, so it must not be chosen.
    touch(readme);
    touch(upper);
    // A folder with the name never counts.
    resources.mkdir(QStringLiteral("PELLIX_folder.pdf"));
    // The folder sorts before the manual, f coming before t, so it would be opened if folders
    // counted.
    bar->manualAction->trigger();
    ASSERT_EQ(recorder.opened.size(), 1);
    EXPECT_EQ(recorder.opened.first().toLocalFile(), QFileInfo(resources.filePath(upper)).absoluteFilePath());

    // The handler is set for the whole process and the recorder is a local object, so it is taken
    // off before the recorder goes away.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    for (QString const& name : {lower, upper, readme})
        resources.remove(name);
    resources.rmdir(QStringLiteral("PELLIX_folder.pdf"));
    if (made)
        resources.removeRecursively();
}

TEST_F(MainMenuTest, TimelineMenuFollowsTheActiveTimeline)
{
    // Invoked by name, so the assertion also fails if the slot is renamed or its argument changes.
    ASSERT_TRUE(QMetaObject::invokeMethod(bar, "showTimelineMenu", Q_ARG(bool, false)));
    EXPECT_FALSE(bar->timelineMenu->menuAction()->isEnabled());
    ASSERT_TRUE(QMetaObject::invokeMethod(bar, "showTimelineMenu", Q_ARG(bool, true)));
    EXPECT_TRUE(bar->timelineMenu->menuAction()->isEnabled());
}

} // namespace

#include "MainMenuTest.moc"
