// The real constructor over private data folders and the shared processing context: every tie it makes
// finds its signal and slot, the parts sit in their stacks, the menu actions carry their names, and each
// Timeline key fires its action once, also after a second finalizeMenuBar().
#include "MainWindowFixture.h"

#include "core/Logger.h"
#include "core/ScopedLoggerState.h"
#include "support/ConnectWarningGuard.h"
#include "ui/grading/panel/ClipSettingsPanel.h"
#include "ui/mainwindow/BottomPanel.h"
#include "ui/mainwindow/LeftPanel.h"
#include "ui/mainwindow/RightPanel.h"
#include "ui/timeline/TimelineView.h"
#include "ui/timeline/timeline_win.h"
#include "ui/tools/scopes/HistogramWidget.h"
#include "ui/tools/scopes/ScopesTestSupport.h"
#include "ui/tools/scopes/ScopesTool.h"
#include "ui/widgets/model/ZarnTovaApplicationActions.h"
#include "viewer/render/SceneMetalWidget.h"
#include "ui/viewer/VideoWindow.h"

#include <QApplication>
#include <QMenu>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <utility>

namespace {

using namespace mainwindowtest;

class TieSink : public LogSink
{
public:
    void log(int, char const* line, char const*) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (std::string(line).find("no tie") != std::string::npos)
            lines.push_back(line);
    }
    void flush() override {}
    std::mutex mutex;
    std::vector<std::string> lines;
};

class MainWindowConstructionTest : public MainWindowTest
{
protected:
    ScopedLoggerState loggerState;
};

TEST_F(MainWindowConstructionTest, EveryTieFindsItsSignalAndSlotAndThePartsSitInTheirStacks)
{
    auto const sink = boost::make_shared<TieSink>();
    Logger::Instance().addSink(sink);
    // Every message Qt gives about a connection, whatever its kind (no such signal, incompatible arguments,
    // a null object).
    ConnectWarningGuard messages(ConnectWarningGuard::Mode::Collect);
    WiredWindow w;
    TovaMainWindow& window = *w.window;

    EXPECT_EQ(messages.take(), QStringList());
    EXPECT_TRUE(sink->lines.empty()) << sink->lines.front();

    EXPECT_TRUE(window.windowTitle().startsWith("PELLIX PROFESSIONAL - "));
    EXPECT_EQ(window.menuBar(), w.menu());
    ASSERT_NE(w.viewer, nullptr);
    EXPECT_EQ(window.topStack()->indexOf(w.top), 0);
    EXPECT_EQ(window.centerStack()->indexOf(w.central), 0);
    EXPECT_EQ(window.leftStack()->count(), 1);
    EXPECT_NE(qobject_cast<LeftPanel*>(window.leftStack()->widget(0)), nullptr);
    // The grading panel's three sides sit docked in the window's panels; the window goes at the end of
    // the case with them docked, which once freed them twice.
    auto* const grading = window.findChild<ClipSettingsPanel*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(grading, nullptr);
    auto* const right = qobject_cast<RightPanel*>(window.rightStack()->widget(0));
    auto* const bottom = qobject_cast<BottomPanel*>(window.bottomStack()->widget(0));
    ASSERT_NE(right, nullptr);
    ASSERT_NE(bottom, nullptr);
    EXPECT_TRUE(right->isAncestorOf(grading->getRightPanel()));
    EXPECT_TRUE(bottom->isAncestorOf(grading->getBottomPanel()));
    EXPECT_TRUE(window.leftStack()->widget(0)->isAncestorOf(grading->getLeftPanel()));
    EXPECT_EQ(window.topDock()->minimumHeight(), 110);
    // The bottom dock holds the timeline panel whole: its layout strip, title bar and least body.
    EXPECT_GE(window.bottomDock()->minimumHeight(), 190);
    EXPECT_GE(window.bottomDock()->minimumHeight(), 16 + grading->bottomSideLeastHeight());
    EXPECT_EQ(w.menu()->scopesAction->shortcut(), QKeySequence("Ctrl+Shift+O"));
    EXPECT_EQ(w.menu()->statusAction->shortcut(), QKeySequence("Ctrl+Shift+U"));

    // The named menu actions follow the application's own, in their order.
    QStringList names;
    for (QAction* action : Access::applicationActions(window)->actions())
        names << action->objectName();
    QStringList const menuNames{"file.close_project", "file.open_clip",   "file.open_folder",
                                "file.open_project",  "file.save_project", "file.save_project_as",
                                "file.export_edl",    "file.export_xml",   "file.send_xml_to_premiere",
                                "file.save_camera_look", "edit.undo",      "edit.redo"};
    int const first = names.indexOf("file.close_project");
    ASSERT_GT(first, 0);
    EXPECT_EQ(names.mid(first, menuNames.size()), menuNames);
    EXPECT_EQ(w.menu()->closeProjectAction->objectName(), "file.close_project");
    // The audio sync tool's keys exist only when the tool is handed over.
    for (auto const& [name, key] : {std::pair{"audio.syncOffsetFrameRight", "Alt+Right"},
                                    std::pair{"audio.syncOffsetFrameLeft", "Alt+Left"}}) {
        int const index = names.indexOf(QString::fromLatin1(name));
        ASSERT_GE(index, 0) << name;
        EXPECT_EQ(Access::applicationActions(window)->actions().at(index)->shortcut(), QKeySequence(key)) << name;
    }
}

// What the viewer shows reaches the scopes: the frame it offers is analysed into the grading panel's
// histogram, its channel choice sets the scopes' view, and the pointer over the picture picks their point.
TEST_F(MainWindowConstructionTest, TheViewersFramesChannelAndPointerReachTheScopes)
{
    WiredWindow w;
    ASSERT_NE(w.viewer, nullptr);
    ASSERT_NE(w.scopes, nullptr);
    QSignalSpy bins(w.scopes, &ScopesTool::setHistogramBins);
    QSignalSpy view(w.scopes, &ScopesTool::setViewModeHistogram);
    QSignalSpy point(w.scopes, &ScopesTool::setCurrentPointHistogram);

    TOVA::Frame frame;
    frame.frameType = 1;
    frame.image = scopestest::makeFlat(4, 2, ZarnImage::BGR8, {200, 100, 50});
    TOVA::FrameList frames;
    frames << frame;
    emit w.viewer->stillHistogram(true, false, 1, frames, QSize(4, 2));
    EXPECT_TRUE(scopestest::processUntil([&] { return !bins.isEmpty() && !w.scopes->isBusy(); }));

    emit w.viewer->setHistogramViewMode(true, ModeG);
    ASSERT_EQ(view.size(), 1);
    EXPECT_TRUE(view.at(0).at(0).toBool());
    EXPECT_EQ(view.at(0).at(1).value<HistogramMode>(), ModeG);

    ASSERT_TRUE(w.viewer->view()->pointCallback);
    w.viewer->view()->pointCallback(0.5f, 0.5f);
    ASSERT_EQ(point.size(), 1);
    EXPECT_EQ(point.at(0).at(0).value<QColor>(), QColor(200, 100, 50));
}

TEST_F(MainWindowConstructionTest, EachTimelineKeyFiresItsActionOnceAlsoAfterASecondFinalize)
{
    WiredWindow w;
    w.start();
    TovaMainWindow& window = *w.window;
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QList<QAction*> keyed;
    for (QAction* action : w.menu()->timelineMenu->actions())
        if (!action->shortcut().isEmpty() && action->isEnabled())
            keyed << action;
    ASSERT_FALSE(keyed.isEmpty());

    for (int round = 0; round < 2; ++round) {
        if (round == 1)
            window.finalizeMenuBar();
        for (QAction* action : keyed) {
            SCOPED_TRACE(action->objectName().toStdString() + " " + action->shortcut().toString().toStdString() +
                         (round ? " after a second finalize" : ""));
            QSignalSpy triggered(action, &QAction::triggered);
            QTest::keySequence(&window, action->shortcut());
            EXPECT_EQ(triggered.count(), 1);
        }
    }
}

} // namespace

namespace {

// Qt's word for a key that two shortcuts of the active window claim at once.
class AmbiguityMessages
{
public:
    AmbiguityMessages() { s_previous = qInstallMessageHandler(&AmbiguityMessages::handle); }
    ~AmbiguityMessages() { qInstallMessageHandler(s_previous); }
    QStringList take()
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        return std::exchange(s_lines, {});
    }

private:
    static void handle(QtMsgType type, QMessageLogContext const& context, QString const& message)
    {
        if (message.contains(QLatin1String("Ambiguous shortcut"))) {
            std::lock_guard<std::mutex> lock(s_mutex);
            s_lines << message;
        }
        if (s_previous)
            s_previous(type, context, message);
    }
    static inline QtMessageHandler s_previous = nullptr;
    static inline std::mutex s_mutex;
    static inline QStringList s_lines;
};

// Every key that the window's enabled actions and window-wide shortcuts hold while it is active, with the
// names of what holds it. Keys of a widget's own (focus) shortcuts and of hidden widgets do not count.
QMap<QString, QStringList> keyHolders(TovaMainWindow& window)
{
    QSet<QAction*> actions;
    for (QAction* action : window.findChildren<QAction*>())
        actions.insert(action);
    for (QWidget* top : QApplication::topLevelWidgets())
        for (QAction* action : top->findChildren<QAction*>() + top->actions())
            actions.insert(action);
    auto shown = [&window](QWidget* widget) {
        return qobject_cast<QMenu*>(widget) != nullptr ||
               (widget->isVisible() && widget->window() == &window);
    };
    QMap<QString, QStringList> holders;
    for (QAction* action : actions) {
        if (!action->isEnabled() || !action->isVisible())
            continue;
        QList<QWidget*> const widgets = action->associatedWidgets();
        if (std::none_of(widgets.begin(), widgets.end(), shown))
            continue;
        for (QKeySequence const& key : action->shortcuts())
            holders[key.toString(QKeySequence::PortableText)] << action->text();
    }
    for (QShortcut* shortcut : window.findChildren<QShortcut*>()) {
        bool const windowWide =
            shortcut->context() == Qt::WindowShortcut || shortcut->context() == Qt::ApplicationShortcut;
        if (shortcut->isEnabled() && windowWide && !shortcut->key().isEmpty() &&
            shown(shortcut->parentWidget()))
            holders[shortcut->key().toString(QKeySequence::PortableText)]
                << QStringLiteral("shortcut on ") + shortcut->parentWidget()->metaObject()->className();
    }
    return holders;
}

TEST_F(MainWindowConstructionTest, TheTimelineKeysChangeZoomAndSnappingAndEachKeyHasOneHolder)
{
    WiredWindow w;
    w.start();
    TovaMainWindow& window = *w.window;
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The bottom panel with the timeline up, the timeline in focus, so its menu is up too.
    window.toggleAllPanels();
    window.toggleAllPanels();
    QCoreApplication::processEvents();
    ASSERT_TRUE(Access::timelineWindow(window)->isVisible());
    ASSERT_TRUE(QMetaObject::invokeMethod(w.menu(), "showTimelineMenu", Q_ARG(bool, true)));

    QMap<QString, QStringList> const holders = keyHolders(window);
    // The Linux keys of the File menu: Quit and the motion workspace's export.
    EXPECT_EQ(holders.value(QStringLiteral("Ctrl+Q")), QStringList{QStringLiteral("&Quit")});
    EXPECT_EQ(holders.value(QStringLiteral("Ctrl+E")), QStringList{QStringLiteral("&Export...")});
    for (auto it = holders.cbegin(); it != holders.cend(); ++it)
        EXPECT_EQ(it.value().size(), 1)
            << it.key().toStdString() << ": " << it.value().join(", ").toStdString();

    timeline_win* const timeline = Access::timelineWindow(window);
    ASSERT_NE(timeline, nullptr);
    TimelineView* const view = timeline->findChild<TimelineView*>();
    ASSERT_NE(view, nullptr);
    AmbiguityMessages ambiguity;
    int const level = view->zoomLevel();
    QTest::keySequence(&window, QKeySequence(QStringLiteral("Ctrl+=")));
    EXPECT_NE(view->zoomLevel(), level);
    bool const snapping = timeline->isSnappingEnabled();
    QTest::keyClick(&window, Qt::Key_S);
    EXPECT_NE(timeline->isSnappingEnabled(), snapping);
    EXPECT_EQ(ambiguity.take(), QStringList());
}

} // namespace
