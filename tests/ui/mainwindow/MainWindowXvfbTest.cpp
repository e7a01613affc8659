// The main window on a private 1920 x 1080 X server: the starting sizes of the modes, the delayed save, the
// layouts kept across a restart, and the window cycle as the X server's own tools report it.
#include "MainWindowFixture.h"
#include "support/ChildRun.h"
#include "support/K7QFixture.h"
#include "support/ModalScript.h"
#include "support/QtPrinters.h"
#include "support/SanitizerSkips.h"
#include "support/ShownWhole.h"
#include "support/WindowManager.h"
#include "support/XvfbDisplay.h"

#include "clip/Clip.h"
#include "clip/ClipFactory.h"
#include "clip/kinds/K7QClip.h"
#include "clip/kinds/LazyClip.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"
#include "ui/app/StatusPanel.h"
#include "ui/bins/BinBrowser.h"
#include "ui/bins/BinBrowserWidget.h"
#include "ui/bins/model/BinTreeSortModel.h"
#include "ui/browser/BrowserViewAggregate.h"
#include "ui/browser/FileBrowserToolBar.h"
#include "ui/export/panel/ExportViewAggregate.h"
#include "ui/export/stills/StillsExporterWidget.h"
#include "ui/timeline/TimelineMasterView.h"
#include "ui/timeline/TimelineToolDropDown.h"
#include "ui/timeline/TimelineToolbar.h"
#include "ui/timeline/TimelineView.h"
#include "ui/timeline/timeline_win.h"
#include "ui/widgets/AccordionPanel.h"
#include "ui/widgets/FoldingPanel.h"
#include "ui/widgets/GridLayoutRowCollapser.h"
#include "ui/widgets/PanelLookCheck.h"
#include "ui/widgets/TextFitCheck.h"
#include "ui/widgets/TovaElidedLabel.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaSaveDiscardCancelDialog.h"
#include "viewer/render/SceneMetalWidget.h"
#include "viewer/render/VideoQuadMetal.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaObject>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QSplitterHandle>
#include <QStandardPaths>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <algorithm>

using namespace mainwindowtest;
using pellix::test::globalRect;
using pellix::test::rectText;
using pellix::test::whereCut;

namespace {

bool onPrivateDisplay()
{
    return !qEnvironmentVariableIsEmpty("PELLIX_XVFB_CHILD");
}

// Sizes as the splitter gives them: the panes share the width less the handles.
void expectNear(int actual, int wanted, char const* what)
{
    EXPECT_LE(std::abs(actual - wanted), 3) << what << ": " << actual << " for " << wanted;
}

QString run(QString const& program, QStringList const& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

struct XReport
{
    QRect geometry;
    bool fullscreen = false;
    bool frameless = false;
    QString text;
};

XReport report(QWidget* window)
{
    QString const id = QString::number(window->winId());
    XReport seen;
    QString const info = run("xwininfo", {"-id", id, "-wm"}) + run("xwininfo", {"-id", id});
    auto number = [&](QString const& label) {
        int const at = info.indexOf(label);
        return at < 0 ? -1 : info.mid(at + label.size()).section('\n', 0, 0).trimmed().toInt();
    };
    seen.geometry = QRect(number("Absolute upper-left X:"), number("Absolute upper-left Y:"),
                          number("Width:"), number("Height:"));
    seen.fullscreen = info.contains("Fullscreen");
    // The decorations field of the window's Motif hints: 0 asks for no frame.
    QString const hints = run("xprop", {"-id", id, "_MOTIF_WM_HINTS"});
    QStringList const fields = hints.section('=', 1).split(',', Qt::SkipEmptyParts);
    bool const decides = fields.size() >= 3 && (fields[0].trimmed().toUInt(nullptr, 0) & 2u) != 0;
    seen.frameless = decides && fields[2].trimmed().toUInt(nullptr, 0) == 0;
    seen.text = info + hints;
    return seen;
}

// The screen's room for windows.
QRect area()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Waits until the window manager has framed the window and the fit has followed.
void waitFramed(QWidget* window, int settleMs = 300)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    static_cast<void>(QTest::qWaitFor([&] { return window->frameGeometry() != window->geometry(); }, 5000));
    QTest::qWait(settleMs);
}

class MainWindowOnXvfb : public MainWindowTest
{
protected:
    void SetUp() override
    {
        if (!onPrivateDisplay())
            GTEST_SKIP() << "only run on the private display";
        MainWindowTest::SetUp();
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1920, 1080));
    }
};

TEST_F(MainWindowOnXvfb, AFreshStoreGivesModes0And3TheirStartingSizes)
{
    WiredWindow w;
    w.start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
    QCoreApplication::processEvents();
    int const handles = 2 * w->leftToRightSplitter()->handleWidth();
    double const scale = double(1920 - handles) / 1920;
    QList<int> const row = w->leftToRightSplitter()->sizes();
    ASSERT_EQ(row.size(), 3);
    expectNear(row[0], int(750 * scale), "mode 0 left");
    expectNear(row[2], int(400 * scale), "mode 0 right");
    // The top and the centre share the column as 200 to 1080 - 200 - 350, whatever height the column has.
    QList<int> const column = w->centerSplitter()->sizes();
    EXPECT_NEAR(double(column.value(0)) / (column.value(0) + column.value(1)), 200.0 / 730, 0.005);
    EXPECT_TRUE(w->bottomDock()->isCollapsed());

    w->doModeTabChange(3);
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->leftDock()->isVisible());
    EXPECT_FALSE(w->topDock()->isVisible());
    // The splitters share out the starting sizes among the panes they show: the hidden left dock's 500
    // leaves the centre 1920 - 900 beside the right dock's 400, the bottom 325 of 1080.
    QList<int> const row3 = w->leftToRightSplitter()->sizes();
    QList<int> const column3 = w->topBottomSplitter()->sizes();
    EXPECT_EQ(row3.value(0), 0);
    EXPECT_NEAR(double(row3.value(2)) / (row3.value(1) + row3.value(2)), 400.0 / 1420, 0.005);
    EXPECT_NEAR(double(column3.value(1)) / (column3.value(0) + column3.value(1)), 325.0 / 1080, 0.005);
    TovaSettings store;
    EXPECT_TRUE(store.value("stills_color_workspace/left_collapsed").toBool());
    EXPECT_TRUE(store.value("stills_color_workspace/top_collapsed").toBool());
}

TEST_F(MainWindowOnXvfb, TwoLayoutChangesSaveOnceHalfASecondAfterTheSecond)
{
    WiredWindow w;
    w.start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
    // The start's own layout changes (the scopes' first picture among them) save on their own first.
    QTest::qWait(1500);
    QTRY_VERIFY_WITH_TIMEOUT(!Access::settingsSaveTimer(*w.window).isActive(), 60000);
    QSignalSpy saves(&Access::settingsSaveTimer(*w.window), &QTimer::timeout);
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    w->leftToRightSplitter()->moveHandleTo(500, 1);
    QTest::qWait(300);
    qint64 const gap = sinceFirst.elapsed();
    w->leftToRightSplitter()->moveHandleTo(650, 1);
    QElapsedTimer sinceSecond;
    sinceSecond.start();
    // A busy machine that held this thread for the half second between the two let the first save on
    // its own: such a pair shows nothing.
    if (gap >= 475)
        GTEST_SKIP() << "the changes came " << gap << " ms apart";
    ASSERT_TRUE(saves.wait(60000));
    // Restarted by the second change (the first alone would save 200 ms after it); a coarse timer may
    // fire up to 5 % early.
    EXPECT_GE(sinceSecond.elapsed(), 470);
    QTest::qWait(800);
    EXPECT_EQ(saves.count(), 1);
    TovaSettings store;
    EXPECT_EQ(store.value("motion_workspace/left_to_right_splitter").toByteArray(),
              w->leftToRightSplitter()->saveState());
}

TEST_F(MainWindowOnXvfb, EachModeRestoresItsLayoutAfterARestart)
{
    QList<int> mode0;
    QList<int> mode3;
    {
        WiredWindow w;
        w.start();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
        w->leftToRightSplitter()->moveHandleTo(600, 1);
        mode0 = w->leftToRightSplitter()->sizes();
        w->doModeTabChange(3);
        QCoreApplication::processEvents();
        w->leftToRightSplitter()->moveHandleTo(1300, 2);
        mode3 = w->leftToRightSplitter()->sizes();
        w->doModeTabChange(1);
        ASSERT_NE(mode0, mode3);
    }
    WiredWindow w;
    // Every group was written at the first start: none takes defaults again.
    for (int mode = 0; mode < 6; ++mode)
        EXPECT_FALSE(Access::defaultsPending(*w.window)[mode]) << mode;
    w.start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
    QCoreApplication::processEvents();
    EXPECT_EQ(w->leftToRightSplitter()->sizes(), mode0);
    w->doModeTabChange(3);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->leftToRightSplitter()->sizes(), mode3);
}

// The source label shows its whole text when its row leaves room for it, and one cut in its middle (the
// clip name keeping its end) only when the row leaves less.
void expectWholeUnlessCrowded(TovaElidedLabel* label, char const* when)
{
    SCOPED_TRACE(when);
    QString const full = label->fullText();
    QFontMetrics const metrics = label->fontMetrics();
    int const room = label->contentsRect().width();
    EXPECT_LE(metrics.horizontalAdvance(label->text()), room) << label->text().toStdString();
    if (metrics.horizontalAdvance(full) <= room)
        EXPECT_EQ(label->text(), full) << "room " << room;
    else
        EXPECT_TRUE(label->text().isEmpty() || label->text().contains(QChar(0x2026)))
            << label->text().toStdString() << " in " << room;
    // Cut, it keeps the end of the clip's name wherever it has room for more than the ellipsis.
    if (label->text() != full && label->text().size() > 4) {
        QString const tail = label->text().section(QChar(0x2026), -1);
        EXPECT_FALSE(tail.isEmpty()) << label->text().toStdString();
        EXPECT_TRUE(full.endsWith(tail)) << label->text().toStdString();
    }
}

// A clip opened while another plays: the scene's thread, busy with the playing clip, takes the new one a
// turn later, and the label names the new clip all the same, whole once the viewer is wide enough.
// The stills workspace's EXPORT tab at the first start's layout: the panel's side is narrower than the
// form's widest rows were, and the side's scroll area cut their texts at its edge.
TEST_F(MainWindowOnXvfb, TheStillsExportPanelShowsEveryTextWholeAtTheStartingSize)
{
    WiredWindow w;
    w.start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
    w->setModeStillsExport();
    // The panels unfold with an animation.
    QTest::qWait(800);
    StillsExporterWidget* const form = Access::exportView(*w.window)->getStillsExporterWidget();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->isVisible());
    QScrollArea* scroll = nullptr;
    for (QWidget* up = form->parentWidget(); up && !scroll; up = up->parentWidget())
        scroll = qobject_cast<QScrollArea*>(up);
    ASSERT_NE(scroll, nullptr);
    QWidget* const viewport = scroll->viewport();
    // At the starting size the viewer keeps only its least width, and the side gives way to it below the 600
    // its mode asks for: the form is seen at the narrowest width a first start gives it.
    QSplitter* const sides = w->leftToRightSplitter();
    ASSERT_EQ(sides->count(), 3);
    EXPECT_EQ(sides->sizes().at(1), sides->widget(1)->minimumSizeHint().width());
    EXPECT_LT(sides->sizes().at(2), 600);
    EXPECT_LE(viewport->width(), sides->sizes().at(2));
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    int checked = 0;
    for (QWidget* widget : form->findChildren<QWidget*>()) {
        bool const texts = qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget) ||
                           qobject_cast<QComboBox*>(widget);
        if (!texts || !widget->isVisibleTo(form))
            continue;
        SCOPED_TRACE(panellook::widgetPath(widget, form));
        ++checked;
        int const left = widget->mapTo(viewport, QPoint(0, 0)).x();
        EXPECT_GE(left, 0);
        EXPECT_LE(left + widget->width(), viewport->width());
        if (auto* const box = qobject_cast<QComboBox*>(widget)) {
            QSignalBlocker const quiet(box);
            int const current = box->currentIndex();
            for (int i = 0; i < box->count(); ++i) {
                box->setCurrentIndex(i);
                EXPECT_TRUE(textFits(box)) << box->itemText(i).toStdString();
            }
            box->setCurrentIndex(current);
        } else {
            EXPECT_TRUE(textFits(widget));
        }
    }
    EXPECT_GT(checked, 10);
}

TEST_F(MainWindowOnXvfb, TheSourceLabelNamesTheOpenedClipWholeWhenTheViewerHasRoom)
{
    WiredWindow w;
    w.start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
    auto* const label = w.viewer->findChild<TovaElidedLabel*>(QStringLiteral("label_source"));
    ASSERT_NE(label, nullptr);
    k7q::ClipSpec spec = pellix::test::tinySpec();
    QStringList paths;
    for (unsigned reel : {1u, 2u}) {
        spec.reel = reel;
        std::string const folder = dir.file("clips/" + std::to_string(reel));
        QDir().mkpath(QString::fromStdString(folder));
        paths << QString::fromStdString(pellix::test::makeK7QClip(folder, spec, 240));
    }
    auto shows = [&](QString const& path) {
        Clipptr_t const clip = w.viewer->getCurrentClip();
        return clip && QFileInfo(clip->path()) == QFileInfo(path);
    };
    auto expected = [&](QString const& path) {
        return QStringLiteral("Source: File Browser: ") +
               QFileInfo(path).completeBaseName().section('_', 0, 2);
    };

    // As the desktop hands a file over, or a double click in the file browser opens it.
    ASSERT_TRUE(QMetaObject::invokeMethod(qApp, "openFileRequested", Q_ARG(QString, paths[0])));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(paths[0]); }, 60000));
    EXPECT_EQ(label->fullText(), expected(paths[0]));
    w.viewer->playForwardIncremental();
    QTest::qWait(300);
    ASSERT_TRUE(QMetaObject::invokeMethod(qApp, "openFileRequested", Q_ARG(QString, paths[1])));
    EXPECT_EQ(label->fullText(), expected(paths[1]));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(paths[1]); }, 60000));
    QCoreApplication::processEvents();
    EXPECT_EQ(label->fullText(), expected(paths[1]));
    EXPECT_TRUE(label->isVisible());
    expectWholeUnlessCrowded(label, "at the first start's layout");

    // The centre widened by the left splitter's handle, then narrowed again.
    w->leftToRightSplitter()->moveHandleTo(300, 1);
    QCoreApplication::processEvents();
    ASSERT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->fullText()));
    expectWholeUnlessCrowded(label, "in a wide viewer");
    w->leftToRightSplitter()->moveHandleTo(900, 1);
    QCoreApplication::processEvents();
    expectWholeUnlessCrowded(label, "in a narrow viewer");
    w->showNormal();
    w->resize(1400, 900);
    QTest::qWait(200);
    expectWholeUnlessCrowded(label, "in a smaller window");
}

// Under a window manager, which alone clears the full-screen state of a shown window.
class MainWindowCycleOnXvfb : public MainWindowOnXvfb
{
};

TEST_F(MainWindowCycleOnXvfb, ThreeCycleStepsGoFramelessFullScreenAndNormalAndEachRestartsThePrecache)
{
    WiredWindow w;
    w.start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
    QRect const area = QGuiApplication::primaryScreen()->availableGeometry();
    // A place and size of the user's own, which the end of the cycle brings back.
    w->showNormal();
    w->setGeometry(QRect(QPoint(150, 120), w->minimumSizeHint().expandedTo(QSize(1500, 850))));
    // As the window manager has placed it once it stands still.
    QRect own;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QRect const was = own;
            QTest::qWait(500);
            own = report(w.window.get()).geometry;
            return own == was && own.width() >= 1500;
        },
        30000))
        << report(w.window.get()).text.toStdString();
    QApplication::setActiveWindow(w.window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
    boost::shared_ptr<SCENE::VideoQuadMetal> const quad = w.viewer->view()->videoQuad();
    ASSERT_TRUE(quad);

    struct Step
    {
        int state;
        bool frameless, fullscreen;
    };
    for (Step const step : {Step{1, true, false}, Step{2, false, true}, Step{0, false, false}}) {
        w->disableVideoCaching();
        ASSERT_FALSE(quad->isCacheRunning());
        QApplication::setActiveWindow(w.window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
        QTest::keySequence(w.window.get(), QKeySequence(QStringLiteral("Ctrl+Shift+F")));
        EXPECT_EQ(w->getFullscreenState(), step.state);
        EXPECT_TRUE(quad->isCacheRunning()) << step.state;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
        // The window manager takes the new state a moment later.
        auto const taken = [&] {
            XReport const now = report(w.window.get());
            return now.frameless == step.frameless && now.fullscreen == step.fullscreen &&
                   (step.state != 1 || now.geometry == area) &&
                   (step.state != 2 || now.geometry == QRect(0, 0, 1920, 1080));
        };
        static_cast<void>(QTest::qWaitFor(taken, 60000));
        XReport const seen = report(w.window.get());
        EXPECT_EQ(seen.frameless, step.frameless) << step.state << "\n" << seen.text.toStdString();
        EXPECT_EQ(seen.fullscreen, step.fullscreen) << step.state << "\n" << seen.text.toStdString();
        if (step.state == 1) {
            EXPECT_EQ(seen.geometry, area) << seen.text.toStdString();
        }
        if (step.state == 2) {
            EXPECT_EQ(seen.geometry, QRect(0, 0, 1920, 1080)) << seen.text.toStdString();
        }
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return report(w.window.get()).geometry == own; }, 60000))
        << "back at " << report(w.window.get()).text.toStdString();
}

// Runs the cases of one suite in a child on a private display, with a window manager when asked.
void runOnPrivateDisplay(char const* suite, bool windowManager)
{
    plxApplication();
    pellix::test::XvfbDisplay display;
    if (!display.running())
        GTEST_SKIP() << "Xvfb cannot be started here";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(display.display()));
    pellix::test::WindowManager manager;
    if (windowManager) {
        if (!pellix::test::WindowManager::available() || QStandardPaths::findExecutable("xwininfo").isEmpty())
            GTEST_SKIP() << "openbox, xwininfo or xprop is missing";
        QString const failure = manager.start(environment);
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    }
    pellix::test::ChildRun const run = pellix::test::runCaseOnDisplay(display.display(), "PELLIX_XVFB_CHILD",
                                                                      QStringLiteral("%1.*").arg(suite));
    std::string const output = run.output.toStdString();
    ASSERT_TRUE(run.finished) << output;
    EXPECT_EQ(run.exitCode, 0) << output;
    EXPECT_FALSE(run.output.contains("[  SKIPPED ]")) << output;
}

TEST(MainWindowXvfbRun, TheWorkspaceCasesPassOnAPrivateDisplay)
{
    PELLIX_SKIP_WINDOW_ON_DISPLAY();
    if (onPrivateDisplay())
        GTEST_SKIP() << "already on the private display";
    runOnPrivateDisplay("MainWindowOnXvfb", false);
}

TEST(MainWindowXvfbRun, TheWindowCyclePassesOnAPrivateDisplayWithAWindowManager)
{
    PELLIX_SKIP_WINDOW_ON_DISPLAY();
    if (onPrivateDisplay())
        GTEST_SKIP() << "already on the private display";
    runOnPrivateDisplay("MainWindowCycleOnXvfb", true);
}

// The window on the screen it opens on, a laptop's 1366 x 768 or a desk's 1920 x 1080, framed by a window
// manager: the frame inside the screen's available area, and every control of the right panel either inside
// it or inside a scroll area that is.
class MainWindowOnAnyScreenXvfb : public MainWindowTest
{
protected:
    void SetUp() override
    {
        if (!onPrivateDisplay())
            GTEST_SKIP() << "only run on the private display";
        MainWindowTest::SetUp();
    }

    // A control is reachable when it lies inside the screen, or inside a scroll area whose view does.
    static void expectReachable(QWidget* root)
    {
        QRect const screen = area();
        int checked = 0;
        for (QWidget* widget : root->findChildren<QWidget*>()) {
            if (!widget->isVisible() ||
                !widget->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).isEmpty())
                continue;
            // The outermost scroll area around it brings it into view.
            QWidget* shownBy = widget;
            for (QWidget* up = widget->parentWidget(); up && up != root; up = up->parentWidget())
                if (qobject_cast<QAbstractScrollArea*>(up))
                    shownBy = up;
            ++checked;
            QRect const global(shownBy->mapToGlobal(QPoint(0, 0)), shownBy->size());
            EXPECT_TRUE(screen.contains(global)) << panellook::widgetPath(widget, root) << " at "
                                                 << rectText(global) << " off " << rectText(screen);
        }
        EXPECT_GT(checked, 5);
    }
};

// Across the panel's width, each visible control is whole: no parent cuts it, and a scroll area it is in can
// bring it into view. Heights are not looked at: a folded panel clips its body to nothing on purpose, and
// every pane scrolls up and down. A label cut short shows its whole text as its tip, and a button its
// caption whole.
// Whether a widget keeps some height inside its parents, a scroll area's view counting as the whole pane.
bool unfoldedHeight(QWidget* widget, QWidget* root)
{
    int top = 0, bottom = widget->height();
    QWidget* child = widget;
    for (QWidget* parent = widget->parentWidget(); parent && child != root; parent = parent->parentWidget()) {
        top += child->y();
        bottom += child->y();
        auto* const area = qobject_cast<QAbstractScrollArea*>(parent->parentWidget());
        if (area && area->viewport() == parent) {
            top = 0;
            bottom = parent->height();
        } else {
            top = std::max(top, 0);
            bottom = std::min(bottom, parent->height());
        }
        if (bottom <= top)
            return false;
        child = parent;
    }
    return true;
}

void expectWholeAcross(QWidget* root, std::string const& when)
{
    SCOPED_TRACE(when);
    int checked = 0;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisible() || widget->width() <= 0 || widget->height() <= 0 ||
            qobject_cast<QScrollBar*>(widget) || qobject_cast<QScrollBar*>(widget->parentWidget()))
            continue;
        bool const control = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLabel*>(widget) ||
                             qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
                             qobject_cast<QLineEdit*>(widget) || qobject_cast<QSlider*>(widget);
        if (!control || qobject_cast<QAbstractSpinBox*>(widget->parentWidget()) ||
            qobject_cast<QComboBox*>(widget->parentWidget()))
            continue;
        // Widgets the user cannot see at all (a folded panel's body) are skipped; those a pane scrolls
        // into view are not.
        if (!unfoldedHeight(widget, root))
            continue;
        int left = 0, right = widget->width();
        QWidget* child = widget;
        bool whole = true;
        std::string where;
        for (QWidget* parent = widget->parentWidget(); parent && child != root;
             parent = parent->parentWidget()) {
            left += child->x();
            right += child->x();
            auto* const area = qobject_cast<QAbstractScrollArea*>(parent->parentWidget());
            if (area && area->viewport() == parent) {
                QScrollBar* const bar = area->horizontalScrollBar();
                bool const canScroll = bar && bar->maximum() > bar->minimum() &&
                                       area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
                int const reachLeft = canScroll ? -(bar->value() - bar->minimum()) : 0;
                int const reachRight = parent->width() + (canScroll ? bar->maximum() - bar->value() : 0);
                if (left < reachLeft || right > reachRight) {
                    whole = false;
                    where = "beyond the reach of " + panellook::widgetPath(area, root);
                    break;
                }
                left = 0;
                right = parent->width();
            } else if (left < 0 || right > parent->width()) {
                whole = false;
                where = "cut by " + panellook::widgetPath(parent, root) + " " + std::to_string(left) + ".." +
                        std::to_string(right) + " of " + std::to_string(parent->width());
                break;
            }
            child = parent;
        }
        EXPECT_TRUE(whole) << panellook::widgetPath(widget, root) << " " << where;
        ++checked;
        if (!whole)
            continue;
        if (auto* const button = qobject_cast<QAbstractButton*>(widget);
            button && !button->text().isEmpty()) {
            EXPECT_TRUE(textFits(button)) << panellook::widgetPath(widget, root);
        }
        if (auto* const label = qobject_cast<QLabel*>(widget);
            label && !label->text().isEmpty() && !label->text().contains('<') &&
            label->pixmap(Qt::ReturnByValue).isNull() && !qobject_cast<TovaElidedLabel*>(label) &&
            !textFits(label)) {
            EXPECT_TRUE(label->toolTip().contains(label->text().remove('&').trimmed()))
                << panellook::widgetPath(widget, root) << " cuts \"" << label->text().toStdString()
                << "\" with no tip";
        }
    }
    EXPECT_GT(checked, 5) << "no control of the panel was looked at";
}

// The file browser's toolbars: each control on the bar, none over another, and the Show list's caption
// and arrow both on its face.
void expectToolBarsApart(QWidget* window, char const* when)
{
    SCOPED_TRACE(when);
    int checked = 0;
    for (FileBrowserToolBar* const toolBar : window->findChildren<FileBrowserToolBar*>()) {
        if (!toolBar->isVisible())
            continue;
        ++checked;
        QList<QWidget*> controls;
        for (QWidget* child : toolBar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (child->isVisible())
                controls << child;
        for (int i = 0; i < controls.size(); ++i) {
            EXPECT_TRUE(toolBar->rect().contains(controls[i]->geometry()))
                << controls[i]->metaObject()->className() << " off a bar " << toolBar->width() << " wide";
            for (int j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
                    << controls[i]->metaObject()->className() << " over "
                    << controls[j]->metaObject()->className() << " on a bar " << toolBar->width()
                    << " wide, asking " << toolBar->minimumSizeHint().width() << " (" << controls[i]->x()
                    << "+" << controls[i]->width() << ", " << controls[j]->x() << "+" << controls[j]->width()
                    << ")";
        }
        EXPECT_GE(toolBar->showButton()->width(), toolBar->showButton()->sizeHint().width());
    }
    EXPECT_GT(checked, 0) << "no file browser toolbar shown";
}

TEST_F(MainWindowOnAnyScreenXvfb, TheWindowAndEveryControlOfItsRightPanelAreInsideTheScreen)
{
    WiredWindow w;
    w.start();
    waitFramed(w.window.get());
    EXPECT_TRUE(area().contains(w->frameGeometry()))
        << rectText(w->frameGeometry()) << " in " << rectText(area());
    // The user can make it smaller than the screen.
    EXPECT_LE(w->minimumSizeHint().width(), area().width());
    ASSERT_FALSE(w->rightDock()->isCollapsed());
    expectReachable(w->rightDock());
    expectReachable(w.viewer);
    // With no clip open, the right pane asks for no more than the dock leaves it beside its bar, and its
    // controls are whole across.
    QWidget* const pane = w->rightDock()->contentWidget();
    ASSERT_NE(pane, nullptr);
    EXPECT_LE(std::max(pane->minimumSizeHint().width(), pane->minimumWidth()), pane->width())
        << "in a dock of " << w->rightDock()->width();
    for (QWidget* const inside : pane->findChildren<QWidget*>()) {
        QWidget* const parent = inside->parentWidget();
        // What a scroll area's view holds may be wider: it scrolls.
        auto* const area = parent ? qobject_cast<QAbstractScrollArea*>(parent->parentWidget()) : nullptr;
        if (inside->isVisible() && parent && parent->isVisible() && !(area && area->viewport() == parent)) {
            EXPECT_LE(inside->x() + inside->width(), parent->width())
                << panellook::widgetPath(inside, w->rightDock());
        }
    }
    expectWholeAcross(w->rightDock(), "no clip open");

    // One Ctrl+N opens the timeline below and still leaves the viewer room for its picture.
    QApplication::setActiveWindow(w.window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
    QTest::keySequence(w.window.get(), QKeySequence(QStringLiteral("Ctrl+N")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->bottomDock()->isCollapsed(); }, 60000));
    // The window manager and the layout take their time on a busy machine; the checks below say what
    // still differs at the deadline.
    (void)QTest::qWaitFor(
        [&] {
            return area().contains(w->frameGeometry()) && w.viewer->view()->height() >= area().height() / 4;
        },
        60000);
    EXPECT_TRUE(area().contains(w->frameGeometry()))
        << rectText(w->frameGeometry()) << " in " << rectText(area());
    EXPECT_GE(w.viewer->view()->height(), area().height() / 4) << "viewer " << rectText(w.viewer->geometry());
    expectReachable(w.viewer);
    expectToolBarsApart(w.window.get(), "with the bottom panel open");
}

// A fresh start on the screen, a clip on the timeline zoomed in past the panel's width, and the bottom dock
// unfolded with its bar as a user does: the timeline panel's toolbar (the tool selector, both zoom sliders,
// the add-slug and split buttons) and the horizontal scroll bar show whole inside the window and the
// screen, and the split button splits the clip at the scrubber.
TEST_F(MainWindowOnAnyScreenXvfb, TheTimelineOpenedWithTheBottomBarHasItsToolbarOnTheScreen)
{
    WiredWindow w;
    w.start();
    waitFramed(w.window.get());
    timeline_win* const timeline = Access::timelineWindow(*w.window);
    ASSERT_TRUE(w->bottomDock()->isCollapsed());
    std::string const folder = dir.file("clip");
    QDir().mkpath(QString::fromStdString(folder));
    QString const path =
        QString::fromStdString(pellix::test::makeK7QClip(folder, pellix::test::tinySpec(), 24));
    timeline->appendClipsAndNotify({boost::make_shared<TOVA::LazyClip>(ClipFactory::clip(path, 2), 2)});
    ASSERT_TRUE(timeline->getTimeLine());
    TIMELINE::TrackPtr const track = timeline->getTimeLine()->mainTrack();
    ASSERT_TRUE(track);
    ASSERT_EQ(track->getSlugs().size(), 1);

    QWidget* const bar = w->bottomDock()->collapseBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return timeline->isVisible() && timeline->height() > 50; }, 60000));
    // The splitter hands the unfolded dock its share a turn of the loop later: the dock keeps one height
    // for a while before it is measured.
    QElapsedTimer steady;
    int last = -1;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (w->bottomDock()->height() != last) {
                last = w->bottomDock()->height();
                steady.start();
            }
            return steady.elapsed() >= 500;
        },
        30000));
    TimelineView* const view = timeline->currentView()->getView();
    // Zoomed in step by step, each applied a moment later, until the clip is wider than the view.
    for (int i = 0; i < 30 && view->horizontalScrollBar()->maximum() == 0; ++i) {
        timeline->zoomInOnScrubber();
        (void)QTest::qWaitFor([&] { return view->horizontalScrollBar()->maximum() > 0; }, 1000);
    }
    ASSERT_GT(view->horizontalScrollBar()->maximum(), 0) << "the clip never got wider than the view";

    auto* const toolbar = w->findChild<TimelineToolbar*>();
    ASSERT_NE(toolbar, nullptr);
    auto* const tools = w->findChild<TimelineToolDropDown*>();
    ASSERT_NE(tools, nullptr);
    auto* const split = toolbar->findChild<QPushButton*>(QStringLiteral("splitButton"));
    ASSERT_NE(split, nullptr);
    struct Control
    {
        char const* name;
        QWidget* widget;
    };
    Control const controls[] = {
        {"tool selector", tools->button()},
        {"width slider", timeline->widthSlider()},
        {"height slider", timeline->heightSlider()},
        {"add-slug button", toolbar->findChild<QPushButton*>(QStringLiteral("addSlugButton"))},
        {"split button", split},
        {"horizontal scroll bar", view->horizontalScrollBar()},
    };
    auto onScreen = [&](QWidget* widget) {
        QRect const at = globalRect(widget);
        return whereCut(widget).empty() && area().contains(at) && w->geometry().contains(at);
    };
    // The window manager and the layout take their time on a busy machine; the checks say what differs.
    (void)QTest::qWaitFor(
        [&] {
            return std::all_of(std::begin(controls), std::end(controls),
                               [&](Control const& c) { return c.widget && onScreen(c.widget); });
        },
        30000);
    for (Control const& c : controls) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.widget, nullptr);
        EXPECT_EQ(whereCut(c.widget), "");
        QRect const at = globalRect(c.widget);
        EXPECT_TRUE(area().contains(at)) << rectText(at) << " off the screen " << rectText(area());
        EXPECT_TRUE(w->geometry().contains(at))
            << rectText(at) << " off the window " << rectText(w->geometry());
    }

    // The split button, clicked where it shows, splits the clip at the scrubber.
    view->setFrame(timeline->getTimeLine(), 12);
    QTest::mouseClick(split, Qt::LeftButton, Qt::NoModifier, split->rect().center());
    EXPECT_EQ(track->getSlugs().size(), 2);
}

// With an HD and then a 4K clip in the viewer, and each tab of the right panel's tab bars chosen with a
// click: the window still fits its screen, every control of the right panel and the viewer can be
// reached, and the viewer's top labels give way (whole in their tool tips) rather than widen the window.
TEST_F(MainWindowOnAnyScreenXvfb, WithAClipInTheViewerTheWindowFitsWithEveryRightPanelTab)
{
    WiredWindow w;
    w.start();
    waitFramed(w.window.get());
    auto* const source = w.viewer->findChild<TovaElidedLabel*>(QStringLiteral("label_source"));
    auto* const transfer = w.viewer->findChild<TovaElidedLabel*>(QStringLiteral("label_colorTransfer"));
    ASSERT_NE(source, nullptr);
    ASSERT_NE(transfer, nullptr);
    struct Size
    {
        char const* name;
        unsigned width, height;
    };
    unsigned reel = 1;
    for (Size const size : {Size{"HD", 1920, 1080}, Size{"4K", 4096, 2160}}) {
        SCOPED_TRACE(size.name);
        k7q::ClipSpec spec = pellix::test::tinySpec();
        spec.width = size.width;
        spec.height = size.height;
        spec.sliceRows = 16;
        spec.reel = reel++;
        std::string const folder = dir.file(std::string("clips/") + size.name);
        QDir().mkpath(QString::fromStdString(folder));
        QString const path = QString::fromStdString(pellix::test::makeK7QClip(folder, spec, 2));
        ASSERT_TRUE(QMetaObject::invokeMethod(qApp, "openFileRequested", Q_ARG(QString, path)));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                Clipptr_t const clip = w.viewer->getCurrentClip();
                return clip && QFileInfo(clip->path()) == QFileInfo(path) && !source->fullText().isEmpty() &&
                       !transfer->fullText().isEmpty();
            },
            60000));
        QTest::qWait(500);

        auto expectFits = [&](std::string const& when) {
            SCOPED_TRACE(when);
            EXPECT_LE(w->minimumSizeHint().width(), area().width());
            EXPECT_TRUE(QTest::qWaitFor([&] { return area().contains(w->frameGeometry()); }, 30000))
                << rectText(w->frameGeometry()) << " in " << rectText(area());
            expectReachable(w->rightDock());
            // Every folded panel of the tab unfolded, as a colourist opens them one after the other.
            bool unfolded = false;
            for (FoldingPanel* const folded : w->rightDock()->findChildren<FoldingPanel*>())
                if (folded->isVisible() && folded->isCollapsed() && folded->titleBar()) {
                    folded->setCollapsedWithoutAnimation(false);
                    unfolded = true;
                }
            for (GridLayoutRowCollapser* const section :
                 w->rightDock()->findChildren<GridLayoutRowCollapser*>()) {
                section->collapse(false);
                unfolded = true;
            }
            if (unfolded)
                QTest::qWait(300);
            expectWholeAcross(w->rightDock(), when);
            // On a desk's screen the side is wide enough: nothing scrolls across.
            if (area().width() >= 1900) {
                for (QScrollArea* const pane : w->rightDock()->findChildren<QScrollArea*>()) {
                    // The unfolded sections settle their widths over a few turns on a busy machine.
                    if (pane->isVisible()) {
                        EXPECT_TRUE(QTest::qWaitFor(
                            [&] { return pane->horizontalScrollBar()->maximum() == 0; }, 15000))
                            << panellook::widgetPath(pane, w->rightDock()) << " scrolls across by "
                            << pane->horizontalScrollBar()->maximum();
                    }
                }
            }
            expectReachable(w.viewer);
            for (TovaElidedLabel* const label : {source, transfer}) {
                SCOPED_TRACE(label->objectName().toStdString());
                EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()),
                          label->contentsRect().width());
                if (label->text() == label->fullText())
                    continue;
                EXPECT_TRUE(label->text().contains(QChar(0x2026))) << label->text().toStdString();
                QHelpEvent ask(QEvent::ToolTip, label->rect().center(),
                               label->mapToGlobal(label->rect().center()));
                QCoreApplication::sendEvent(label, &ask);
                EXPECT_TRUE(QTest::qWaitFor([&] { return QToolTip::isVisible(); }, 30000));
                EXPECT_TRUE(QToolTip::text().startsWith(label->fullText())) << QToolTip::text().toStdString();
                QToolTip::hideText();
            }
        };
        expectFits("as opened");
        for (QTabBar* const bar : w->rightDock()->findChildren<QTabBar*>()) {
            if (!bar->isVisible())
                continue;
            for (int tab = 0; tab < bar->count(); ++tab) {
                if (!bar->isTabEnabled(tab) || !bar->isTabVisible(tab))
                    continue;
                QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(tab).center());
                ASSERT_TRUE(QTest::qWaitFor([&] { return bar->currentIndex() == tab; }, 30000));
                QTest::qWait(300);
                expectFits("tab " + bar->tabText(tab).toStdString());
            }
        }
    }
}

// Window > Status opens the status panel inside the screen, as wide as the panel, with its "Show Log
// File..." and "Clear" row in sight.
TEST_F(MainWindowOnAnyScreenXvfb, TheStatusPanelOpensInsideTheScreenWithItsButtonsInSight)
{
    WiredWindow w;
    w.start();
    waitFramed(w.window.get());
    QApplication::setActiveWindow(w.window.get());
    QMenu* const popup = w->statusButton()->menu();
    ASSERT_NE(popup, nullptr);
    // The menu runs its own loop until it closes: it is measured from inside that loop.
    bool measured = false;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!popup->isVisible())
            return;
        poll.stop();
        QTest::qWait(300);
        QRect const shown(popup->mapToGlobal(QPoint(0, 0)), popup->size());
        EXPECT_TRUE(area().contains(shown)) << rectText(shown) << " in " << rectText(area());
        for (QString const& caption : {QStringLiteral("Show Log File..."), QStringLiteral("Clear")}) {
            SCOPED_TRACE(caption.toStdString());
            QAbstractButton* const button = pellix::test::findButton(popup, caption);
            EXPECT_NE(button, nullptr);
            if (!button)
                continue;
            QRect const at(button->mapToGlobal(QPoint(0, 0)), button->size());
            EXPECT_TRUE(area().contains(at)) << rectText(at);
            EXPECT_TRUE(shown.contains(at)) << rectText(at) << " in " << rectText(shown);
        }
        // No empty half beside the panel.
        QWidget* const panel = popup->findChild<StatusPanel*>();
        EXPECT_NE(panel, nullptr);
        if (panel) {
            EXPECT_GE(panel->width(), popup->width() - 40) << panel->width() << " in " << popup->width();
        }
        measured = true;
        popup->close();
    });
    poll.start();
    w.menu()->statusAction->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return measured && !popup->isVisible(); }, 30000));
}

void runOnScreen(char const* screen, QString const& cases = QStringLiteral("MainWindowOnAnyScreenXvfb.*"))
{
    plxApplication();
    pellix::test::XvfbDisplay display(screen);
    if (!display.running())
        GTEST_SKIP() << "Xvfb cannot be started here";
    if (!pellix::test::WindowManager::available())
        GTEST_SKIP() << "openbox or xprop is missing";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(display.display()));
    pellix::test::WindowManager manager;
    QString const failure = manager.start(environment);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    pellix::test::ChildRun const run =
        pellix::test::runCaseOnDisplay(display.display(), "PELLIX_XVFB_CHILD", cases);
    std::string const output = run.output.toStdString();
    ASSERT_TRUE(run.finished) << output;
    EXPECT_EQ(run.exitCode, 0) << output;
    EXPECT_FALSE(run.output.contains("[  SKIPPED ]")) << output;
}

// A session quit on a laptop's screen and the next one on a desk's, sharing their stores: the laptop's
// window asks no more than its screen, and the desk's opens with its title bar on the screen.
class MainWindowScreenChangeXvfb : public MainWindowTest
{
protected:
    void SetUp() override
    {
        if (!onPrivateDisplay() || qEnvironmentVariableIsEmpty("PELLIX_SCREEN_CHANGE_STORE"))
            GTEST_SKIP() << "only run on the private display, by the screen change case";
        MainWindowTest::SetUp();
        QString const store = qEnvironmentVariable("PELLIX_SCREEN_CHANGE_STORE");
        environment.set("XDG_DATA_HOME", (store + "/data").toUtf8());
        environment.set("XDG_CONFIG_HOME", (store + "/config").toUtf8());
        TovaSettings::App_Preferences_Path = ZarnApplication::appPreferencesPath();
        QDir().mkpath(ZarnApplication::appPreferencesDir());
    }
    // The window as the window manager placed it: its frame inside the screen, the title bar in reach.
    static void expectOnScreen(QWidget* window, char const* when)
    {
        SCOPED_TRACE(when);
        QRect const frame = window->frameGeometry();
        EXPECT_GE(frame.top(), area().top()) << "title bar above the screen: " << rectText(frame);
        EXPECT_TRUE(area().contains(frame)) << rectText(frame) << " in " << rectText(area());
        // Its least size fits the screen, and a laptop's too, where the next session may open.
        EXPECT_LE(window->minimumWidth(), std::min(area().width(), 1366)) << "the window asks too much";
        EXPECT_LE(window->minimumSizeHint().width(), std::min(area().width(), 1366));
        EXPECT_LE(window->minimumHeight(), std::min(area().height(), 768));
    }
};

TEST_F(MainWindowScreenChangeXvfb, QuitOnALaptop)
{
    WiredWindow w;
    w.start();
    waitFramed(w.window.get(), 500);
    expectOnScreen(w.window.get(), "on the laptop");
    w->deinit();
}

TEST_F(MainWindowScreenChangeXvfb, ReopenOnADesk)
{
    WiredWindow w;
    w.start();
    waitFramed(w.window.get(), 500);
    expectOnScreen(w.window.get(), "reopened on the desk");
    w->deinit();
}

TEST(MainWindowXvfbRun, ASessionQuitOnALaptopReopensOnADeskWithItsTitleBarOnTheScreen)
{
    PELLIX_SKIP_WINDOW_ON_DISPLAY();
    if (onPrivateDisplay())
        GTEST_SKIP() << "already on the private display";
    plxApplication();
    if (!pellix::test::WindowManager::available())
        GTEST_SKIP() << "openbox or xprop is missing";
    pellix::test::TempDir store;
    struct Step
    {
        char const* screen;
        char const* testCase;
    } const steps[] = {{"1366x768x24", "MainWindowScreenChangeXvfb.QuitOnALaptop"},
                       {"1920x1080x24", "MainWindowScreenChangeXvfb.ReopenOnADesk"}};
    for (Step const& step : steps) {
        SCOPED_TRACE(step.screen);
        pellix::test::XvfbDisplay display(step.screen);
        if (!display.running())
            GTEST_SKIP() << "Xvfb cannot be started here";
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", QString::fromStdString(display.display()));
        pellix::test::WindowManager manager;
        QString const failure = manager.start(environment);
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        pellix::test::ChildRun const run = pellix::test::runCaseOnDisplay(
            display.display(), "PELLIX_XVFB_CHILD", QString::fromLatin1(step.testCase),
            {{QStringLiteral("PELLIX_SCREEN_CHANGE_STORE"), QString::fromStdString(store.path())}});
        std::string const output = run.output.toStdString();
        ASSERT_TRUE(run.finished) << output;
        EXPECT_EQ(run.exitCode, 0) << output;
        EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test")) << output;
    }
}

TEST(MainWindowXvfbRun, TheWindowFitsALaptopScreen)
{
    PELLIX_SKIP_WINDOW_ON_DISPLAY();
    if (onPrivateDisplay())
        GTEST_SKIP() << "already on the private display";
    runOnScreen("1366x768x24");
}

TEST(MainWindowXvfbRun, TheWindowFitsADeskScreen)
{
    PELLIX_SKIP_WINDOW_ON_DISPLAY();
    if (onPrivateDisplay())
        GTEST_SKIP() << "already on the private display";
    runOnScreen("1920x1080x24");
}

// The window on a 720p display and on a laptop's, and on a desk's made as small as a 720p display by the
// user: it fits, and in every mode the Project panel shows with room for its bin and the bin's rows on the
// screen.
class MainWindowSmallScreenXvfb : public MainWindowTest
{
protected:
    void SetUp() override
    {
        if (!onPrivateDisplay())
            GTEST_SKIP() << "only run on the private display";
        MainWindowTest::SetUp();
    }

    // A clip in the active bin, so that the bin has a row to show; the transcode mode opens a bin of its own,
    // which gets it too.
    void fillActiveBin(TovaMainWindow& window)
    {
        if (!m_clip) {
            std::string const folder = dir.file("card");
            QDir().mkpath(QString::fromStdString(folder));
            m_clip = boost::make_shared<TOVA::K7QClip>(
                QString::fromStdString(pellix::test::makeK7QClip(folder, pellix::test::tinySpec(), 2)));
            ASSERT_TRUE(m_clip->is_loaded());
        }
        BinBrowserWidget* const bins = window.getBrowserView()->getBinBrowserWidget();
        BinBrowser* const bin = bins->getActiveBin();
        ASSERT_NE(bin, nullptr);
        if (bin->getSortModel()->rowCount(bin->getSortModel()->mapFromSource(bin->getRootIndex())) == 0)
            bins->addClipsToActiveBin(QList<boost::shared_ptr<TOVA::Clip>>{m_clip});
    }

    // The splitters hand the docks their shares a few turns of the loop after a switch.
    static void settle(TovaMainWindow& window)
    {
        QElapsedTimer steady;
        QSize last;
        steady.start();
        (void)QTest::qWaitFor(
            [&] {
                QSize const now(window.leftDock()->width(), window.bottomDock()->height());
                if (now != last) {
                    last = now;
                    steady.restart();
                }
                return steady.elapsed() >= 500;
            },
            30000);
    }

    static AccordionSidePanel* projectPanel(QWidget* window)
    {
        for (AccordionSidePanel* const panel : window->findChildren<AccordionSidePanel*>())
            if (panel->symbolicName() == QLatin1String("binbrowser"))
                return panel;
        return nullptr;
    }

    // What is wrong with the Project panel as the window shows it now; empty when it shows with room across
    // for the bin and the bin's first row inside the window and the screen.
    static std::string projectPanelFault(TovaMainWindow& window)
    {
        AccordionSidePanel* const panel = projectPanel(&window);
        if (panel == nullptr)
            return "no Project panel";
        if (!panel->isVisible())
            return "the Project panel is hidden";
        QRect const shown = panellook::shownRect(panel, &window).translated(window.mapToGlobal(QPoint(0, 0)));
        if (shown.width() < MinimumUsableWidth || shown.height() < 100)
            return "the Project panel shows " + rectText(shown);
        BinBrowser* const bin = window.getBrowserView()->getBinBrowserWidget()->getActiveBin();
        if (bin == nullptr)
            return "no active bin";
        QAbstractItemView* const view = bin->currentItemView();
        QModelIndex const root = bin->getSortModel()->mapFromSource(bin->getRootIndex());
        if (view == nullptr || !view->isVisible() || bin->getSortModel()->rowCount(root) == 0)
            return "the bin shows no rows";
        QRect const viewport =
            panellook::shownRect(view->viewport(), &window).translated(window.mapToGlobal(QPoint(0, 0)));
        QRect const row(
            view->viewport()->mapToGlobal(view->visualRect(bin->getSortModel()->index(0, 0, root)).topLeft()),
            view->visualRect(bin->getSortModel()->index(0, 0, root)).size());
        // Its start with as much of its width as a name needs.
        QRect const start(row.topLeft(), QSize(std::min(row.width(), 120), row.height()));
        if (row.isEmpty() || !viewport.contains(start) || !area().contains(start))
            return "the bin's first row " + rectText(row) + " outside what its view shows, " +
                   rectText(viewport) + " in the panel's " + rectText(shown);
        if (!shown.contains(viewport.topLeft()))
            return "the bin's view " + rectText(viewport) + " outside its panel " + rectText(shown);
        return {};
    }

    static std::string windowFault(TovaMainWindow& window)
    {
        if (!area().contains(window.frameGeometry()))
            return rectText(window.frameGeometry()) + " off the screen " + rectText(area());
        return {};
    }

    // Each mode the user reaches: the workspace from its menu, then its tabs clicked.
    template <typename Check> void inEachMode(TovaMainWindow& window, Check const& check)
    {
        auto* const tabs = window.modeTabBar();
        for (QAction* const workspace : {window.motionWorkspaceAction(), window.stillsWorkspaceAction(),
                                         window.transcodeWorkspaceAction()}) {
            workspace->trigger();
            QCoreApplication::processEvents();
            for (int tab = 0; tab < tabs->count(); ++tab) {
                if (!tabs->isTabEnabled(tab))
                    continue;
                QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(tab).center());
                ASSERT_TRUE(QTest::qWaitFor([&] { return int(window.getModeSettings()) == tab; }, 30000))
                    << "tab " << tab;
                settle(window);
                fillActiveBin(window);
                check(tab);
            }
        }
    }

    // The layout and the window manager take their time on a busy machine.
    static void expectShown(TovaMainWindow& window, std::string const& when)
    {
        SCOPED_TRACE(when);
        (void)QTest::qWaitFor(
            [&] { return windowFault(window).empty() && projectPanelFault(window).empty(); }, 30000);
        EXPECT_EQ(windowFault(window), "");
        EXPECT_EQ(projectPanelFault(window), "");
    }

    // The window resized as its frame's corner is dragged, to the frame size given.
    static void resizeFrame(TovaMainWindow& window, QSize const& frame)
    {
        QSize const margins = window.frameGeometry().size() - window.geometry().size();
        window.resize(frame - margins);
        (void)QTest::qWaitFor([&] { return window.frameGeometry().size() == frame; }, 30000);
        QTest::qWait(300);
    }

    // The handle between the left dock and the viewer dragged by the given pixels across, as the mouse does;
    // the left dock's width after it, or 0 when the handle did not move about as far.
    static int dragLeftDockHandle(TovaMainWindow& window, int by)
    {
        QSplitter* const splitter = window.leftToRightSplitter();
        EXPECT_EQ(splitter->indexOf(window.leftDock()), 0);
        QSplitterHandle* const handle = splitter->handle(1);
        int const before = window.leftDock()->width();
        QPoint const grip = handle->rect().center();
        QPoint const to = grip + QPoint(by, 0);
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, grip);
        QMouseEvent move(QEvent::MouseMove, to, handle->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, to);
        settle(window);
        int const after = window.leftDock()->width();
        EXPECT_GT(std::abs(after - before), std::abs(by) - 20)
            << "the handle moved from " << before << " to " << after << " for " << by;
        return std::abs(after - before) > std::abs(by) - 20 ? after : 0;
    }

    static constexpr int MinimumUsableWidth = 280;
    boost::shared_ptr<TOVA::K7QClip> m_clip;
};

TEST_F(MainWindowSmallScreenXvfb, TheWindowFitsAndShowsTheProjectPanelInEveryMode)
{
    WiredWindow w;
    w.start();
    waitFramed(w.window.get());
    fillActiveBin(*w.window);
    EXPECT_LE(w->frameGeometry().width(), area().width());
    EXPECT_LE(w->minimumSizeHint().width(), area().width());
    inEachMode(*w.window, [&](int mode) { expectShown(*w.window, "mode " + std::to_string(mode)); });
}

// On a desk's screen, made as small as a 720p display and back, in each mode.
TEST_F(MainWindowSmallScreenXvfb, MadeAsSmallAsA720pScreenAndBackTheProjectPanelStays)
{
    WiredWindow w;
    w.start();
    waitFramed(w.window.get());
    fillActiveBin(*w.window);
    QSize const small(1280, 720);
    inEachMode(*w.window, [&](int mode) {
        std::string const in = "mode " + std::to_string(mode);
        resizeFrame(*w.window, area().size());
        expectShown(*w.window, in + " on the whole screen");
        resizeFrame(*w.window, small);
        EXPECT_LE(w->frameGeometry().width(), small.width()) << in;
        EXPECT_LE(w->frameGeometry().height(), small.height()) << in;
        expectShown(*w.window, in + " made small");
        resizeFrame(*w.window, area().size());
        EXPECT_GT(w->frameGeometry().width(), small.width()) << in;
        expectShown(*w.window, in + " made large again");
    });
}

// Each mode entered for the first time, from the one before it: the docks show at once the sizes they keep,
// so a drag that follows starts from what the user sees.
TEST_F(MainWindowSmallScreenXvfb, ALeftDockWidthAModeFirstShowsIsTheOneItKeeps)
{
    WiredWindow w;
    w.start();
    waitFramed(w.window.get());
    settle(*w.window);
    auto sizes = [&] { return std::pair(w->leftDock()->width(), w->bottomDock()->height()); };
    auto expectKept = [&] {
        auto const shown = sizes();
        settle(*w.window);
        EXPECT_EQ(sizes(), shown) << "mode " << int(w->getModeSettings());
    };
    auto* const tabs = w->modeTabBar();
    for (QAction* const workspace :
         {w->stillsWorkspaceAction(), w->transcodeWorkspaceAction(), w->motionWorkspaceAction()}) {
        // The workspace switches to its first mode at once.
        workspace->trigger();
        expectKept();
        for (int tab = 0; tab < tabs->count(); ++tab) {
            if (!tabs->isTabEnabled(tab) || int(w->getModeSettings()) == tab)
                continue;
            QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(tab).center());
            ASSERT_TRUE(QTest::qWaitFor([&] { return int(w->getModeSettings()) == tab; }, 30000)) << tab;
            expectKept();
        }
    }
}

// A left dock width the user drags on a 720p display comes back after another mode and another workspace.
TEST_F(MainWindowSmallScreenXvfb, ALeftDockWidthTheUserSetComesBackInItsMode)
{
    WiredWindow w;
    w.start();
    waitFramed(w.window.get());
    auto* const tabs = w->modeTabBar();
    auto enter = [&](ModeSettings mode) {
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(mode).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->getModeSettings() == mode; }, 30000));
        settle(*w.window);
    };
    w->stillsWorkspaceAction()->trigger();
    enter(ModeStillsImport);
    fillActiveBin(*w.window);
    expectShown(*w.window, "before the drag");
    int const wanted = dragLeftDockHandle(*w.window, -80);
    ASSERT_GT(wanted, 0);
    expectShown(*w.window, "after the drag");

    enter(ModeStillsExport);
    enter(ModeStillsImport);
    EXPECT_EQ(w->leftDock()->width(), wanted) << "after another mode";
    expectShown(*w.window, "after another mode");

    // The motion workspace's viewer needs more width than the stills import one leaves it.
    w->motionWorkspaceAction()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->getModeSettings() == ModeMotion; }, 30000));
    settle(*w.window);
    w->stillsWorkspaceAction()->trigger();
    enter(ModeStillsImport);
    EXPECT_EQ(w->leftDock()->width(), wanted) << "after the motion workspace";
    expectShown(*w.window, "after the motion workspace");
}

// The same drag, the program quit and started again as a fresh process on the same screen, sharing one store.
class MainWindowDockRestartXvfb : public MainWindowSmallScreenXvfb
{
protected:
    void SetUp() override
    {
        if (!onPrivateDisplay() || qEnvironmentVariableIsEmpty("PELLIX_DOCK_RESTART_STORE"))
            GTEST_SKIP() << "only run on the private display, by the restart case";
        MainWindowSmallScreenXvfb::SetUp();
        store = qEnvironmentVariable("PELLIX_DOCK_RESTART_STORE");
        environment.set("XDG_DATA_HOME", (store + "/data").toUtf8());
        environment.set("XDG_CONFIG_HOME", (store + "/config").toUtf8());
        TovaSettings::App_Preferences_Path = ZarnApplication::appPreferencesPath();
        QDir().mkpath(ZarnApplication::appPreferencesDir());
        TovaSettings settings;
        settings.setValue(QString(TovaMainWindow::StreamGroup) + "/" + TovaMainWindow::StreamUdpPortKey, 0);
    }

    QString wantedFile() const { return store + "/wanted-left-width"; }

    // The stills import mode entered as the user does: the workspace from its menu, then its tab.
    void enterStillsImport(TovaMainWindow& window)
    {
        window.stillsWorkspaceAction()->trigger();
        auto* const tabs = window.modeTabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(ModeStillsImport).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.getModeSettings() == ModeStillsImport; }, 30000));
        settle(window);
    }

    QString store;
};

TEST_F(MainWindowDockRestartXvfb, DragTheLeftDockAndQuit)
{
    WiredWindow w;
    w.start();
    waitFramed(w.window.get());
    enterStillsImport(*w.window);
    fillActiveBin(*w.window);
    // As far as the parent case asks.
    int const drag = qEnvironmentVariableIntValue("PELLIX_DOCK_RESTART_DRAG");
    ASSERT_NE(drag, 0);
    int const wanted = dragLeftDockHandle(*w.window, drag);
    ASSERT_GT(wanted, 0);
    expectShown(*w.window, "after the drag");
    QFile file(wantedFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::number(wanted));
    file.close();
    // Quit as the user does, the bin's new clip not kept: the close saves the settings and writes them out.
    pellix::test::ModalScript script;
    script.then([](QWidget* dialog) {
        QAbstractButton* const discard = qobject_cast<TovaSaveDiscardCancelDialog*>(dialog)
                                             ? pellix::test::findButton(dialog, QStringLiteral("Discard"))
                                             : nullptr;
        if (discard != nullptr)
            discard->click();
        return discard != nullptr;
    });
    ASSERT_TRUE(w->close());
    EXPECT_TRUE(script.done());
}

TEST_F(MainWindowDockRestartXvfb, StartAgainWithTheLeftDockAsDragged)
{
    QFile file(wantedFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    int const wanted = file.readAll().toInt();
    ASSERT_GT(wanted, 0);
    WiredWindow w;
    w.start();
    waitFramed(w.window.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->getModeSettings() == ModeStillsImport; }, 30000))
        << "the stills import mode was not the one quit in";
    settle(*w.window);
    fillActiveBin(*w.window);
    EXPECT_EQ(w->leftDock()->width(), wanted) << "after the restart";
    expectShown(*w.window, "after the restart");
}

// Each screen's own display and store: the second process reads only what the first wrote to disk. The
// drags leave the viewer narrower than the motion mode's least width, which the start holds first.
TEST(MainWindowXvfbRun, ALeftDockWidthTheUserDraggedComesBackAfterARestart)
{
    PELLIX_SKIP_WINDOW_ON_DISPLAY();
    if (onPrivateDisplay())
        GTEST_SKIP() << "already on the private display";
    plxApplication();
    if (!pellix::test::WindowManager::available())
        GTEST_SKIP() << "openbox or xprop is missing";
    struct Case
    {
        char const* screen;
        int drag;
    } const cases[] = {{"1280x720x24", -80}, {"1920x1080x24", 80}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.screen);
        pellix::test::TempDir store;
        pellix::test::XvfbDisplay display(c.screen);
        if (!display.running())
            GTEST_SKIP() << "Xvfb cannot be started here";
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", QString::fromStdString(display.display()));
        pellix::test::WindowManager manager;
        QString const failure = manager.start(environment);
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        for (char const* step : {"MainWindowDockRestartXvfb.DragTheLeftDockAndQuit",
                                 "MainWindowDockRestartXvfb.StartAgainWithTheLeftDockAsDragged"}) {
            SCOPED_TRACE(step);
            pellix::test::ChildRun const run = pellix::test::runCaseOnDisplay(
                display.display(), "PELLIX_XVFB_CHILD", QString::fromLatin1(step),
                {{QStringLiteral("PELLIX_DOCK_RESTART_STORE"), QString::fromStdString(store.path())},
                 {QStringLiteral("PELLIX_DOCK_RESTART_DRAG"), QString::number(c.drag)}});
            std::string const output = run.output.toStdString();
            ASSERT_TRUE(run.finished) << output;
            EXPECT_EQ(run.exitCode, 0) << output;
            bool const passed = run.output.contains("[  PASSED  ] 1 test");
            EXPECT_TRUE(passed) << output;
            // A drag that did not pass leaves the restart nothing to read; the next screen still runs.
            if (!passed)
                break;
        }
    }
}

TEST(MainWindowXvfbRun, TheWindowFitsA720pScreenWithTheProjectPanelShown)
{
    PELLIX_SKIP_WINDOW_ON_DISPLAY();
    if (onPrivateDisplay())
        GTEST_SKIP() << "already on the private display";
    runOnScreen("1280x720x24", QStringLiteral("MainWindowSmallScreenXvfb.TheWindowFits*:"
                                              "MainWindowSmallScreenXvfb.ALeft*"));
}

TEST(MainWindowXvfbRun, TheWindowFitsALaptopScreenWithTheProjectPanelShown)
{
    PELLIX_SKIP_WINDOW_ON_DISPLAY();
    if (onPrivateDisplay())
        GTEST_SKIP() << "already on the private display";
    runOnScreen("1366x768x24", QStringLiteral("MainWindowSmallScreenXvfb.TheWindowFits*"));
}

TEST(MainWindowXvfbRun, TheWindowMadeSmallOnADeskScreenKeepsTheProjectPanel)
{
    PELLIX_SKIP_WINDOW_ON_DISPLAY();
    if (onPrivateDisplay())
        GTEST_SKIP() << "already on the private display";
    runOnScreen("1920x1080x24", QStringLiteral("MainWindowSmallScreenXvfb.MadeAsSmall*"));
}

} // namespace
