// The keys that act on what the user sees, pressed in the real window from each kind of focused widget: a
// number field with its cursor at the start, in the middle or at the end, a text field, the bin, the
// timeline and the picture. Ctrl+S saves what the number field holds, Alt+1 … Alt+6 copy the viewer's look
// and never type, Ctrl+Z and Ctrl+Shift+Z undo and redo the grade once the field holds nothing typed. What
// each row leaves is read back from the saved project by a fresh process.
#include "MainWindowClips.h"
#include "ShownContrastControl.h"

#include "clip/Clip.h"
#include "clip/kinds/BinClip.h"
#include "clip/kinds/LazyClip.h"
#include "core/Application.h"
#include "grading/ColorCorrection.h"
#include "look/ClipLookSettings.h"
#include "project/ProjectLoader.h"
#include "sidecar/VmkLookPresetSidecar.h"
#include "support/ChildRun.h"
#include "support/ModalScript.h"
#include "support/SanitizerSkips.h"
#include "support/ScreenRun.h"
#include "ui/bins/BinBrowserWidget.h"
#include "ui/bins/BinSparseTreeView.h"
#include "ui/grading/colour/ColorCorrectionWidget.h"
#include "ui/grading/imagegrading/ContrastWidget.h"
#include "ui/grading/imagegrading/ImageGradingWidget.h"
#include "ui/mainwindow/MainMenu.h"
#include "ui/project/ZarnTovaProject.h"
#include "ui/timeline/TimelineView.h"
#include "ui/timeline/timeline_win.h"
#include "ui/tools/look/LookMemoryBank.h"
#include "ui/widgets/GridLayoutRowCollapser.h"
#include "ui/widgets/TovaCorrectionControl.h"
#include "ui/widgets/TovaDoubleSpinBox.h"
#include "ui/widgets/TovaSaveDiscardCancelDialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QUndoGroup>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

using namespace mainwindowtest;
using pellix::test::ModalScript;

char const* const kChildVariable = "PELLIX_FOCUS_KEYS_CHILD";
char const* const kReadBackVariable = "PELLIX_FOCUS_KEYS_READBACK";
// Set in the child on a private display whose window the window manager closes.
char const* const kFrameCloseVariable = "PELLIX_FRAME_CLOSE_CHILD";

// The widgets the user puts the keyboard in before pressing a key.
enum class Focus
{
    FieldStart,
    FieldMiddle,
    FieldEnd,
    TextField,
    Bin,
    Timeline,
    Viewer
};

struct Row
{
    Focus focus;
    char const* name;
};

Row const kRows[] = {
    {Focus::FieldStart, "the Contrast field, cursor at its start"},
    {Focus::FieldMiddle, "the Contrast field, cursor after its first digit"},
    {Focus::FieldEnd, "the Contrast field, cursor at its end"},
    {Focus::TextField, "a text field"},
    {Focus::Bin, "the bin"},
    {Focus::Timeline, "the timeline"},
    {Focus::Viewer, "the picture"},
};

bool inField(Focus focus)
{
    return focus == Focus::FieldStart || focus == Focus::FieldMiddle || focus == Focus::FieldEnd;
}

// The clip's Contrast as a project file on disk holds it; NaN when the file or the clip cannot be read.
double savedContrast(QString const& file, QString const& clip, std::string* error)
{
    ZarnProject::ProjectLoader loader;
    loader.loadZip(file);
    if (loader.foundError()) {
        *error = loader.getErrorMessages().join('\n').toStdString();
        return std::nan("");
    }
    boost::shared_ptr<TOVA::BinClip> const root =
        loader.getProjectRoot() ? loader.getProjectRoot()->toBinClip() : nullptr;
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
    if (!saved || !saved->getLookSettings()) {
        *error = "the project holds no graded clip " + clip.toStdString();
        return std::nan("");
    }
    return saved->getLookSettings()->Contrast().get();
}

class MainWindowFocusKeysTest : public MainWindowClipsTest
{
protected:
    // The look memories keep looks as look-preset documents, written by the sidecar the program installs.
    static void SetUpTestSuite()
    {
        MainWindowClipsTest::SetUpTestSuite();
        VmkLookPresetSidecar::install();
    }
    // A project saved as `name`, holding one clip in its bin, that clip in the viewer and graded, the
    // timeline panel unfolded.
    void startGraded(WiredWindow& w, QString const& name)
    {
        w.start();
        w->show();
        QApplication::setActiveWindow(w.window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
        w->toggleAllPanels();
        w->toggleAllPanels();
        openMadeClip(w, name, clip);
        if (HasFatalFailure())
            return;
        viewed = w.viewer->getCurrentClip();
        grading = Access::colorCorrection(*w.window);
        ASSERT_NE(grading, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return grading->getCurrentClip() == viewed; }, 60000));
        file = QString::fromStdString(dir.file((name + QStringLiteral(".plx")).toStdString()));
        {
            ModalScript script;
            script.chooseFile(file);
            w.menu()->saveProjectAsAction->trigger();
            ASSERT_TRUE(script.done());
        }
        project = w->getBrowserView()->getBinBrowserWidget()->getActiveProject();
        ASSERT_TRUE(project);
        field = contrastField(w);
        ASSERT_NE(field, nullptr);
    }

    static TovaDoubleSpinBox* contrastField(WiredWindow& w)
    {
        TovaCorrectionControl* const shown = shownContrastControl(w);
        return shown ? shown->getSpinBox() : nullptr;
    }

    // The first visible widget the user can click into that `pick` takes.
    static QWidget* first(WiredWindow& w, std::function<bool(QWidget*)> const& pick)
    {
        for (QWidget* widget : w->findChildren<QWidget*>())
            if (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::ClickFocus) &&
                pick(widget))
                return widget;
        return nullptr;
    }

    // Puts the keyboard in the row's widget, by a click where a click only focuses; the field's cursor is
    // moved with the keys. Returns the widget that then holds the keyboard.
    QWidget* focusOn(WiredWindow& w, Focus focus)
    {
        QApplication::setActiveWindow(w.window.get());
        QWidget* target = nullptr;
        switch (focus) {
        case Focus::FieldStart:
        case Focus::FieldMiddle:
        case Focus::FieldEnd:
            target = field;
            break;
        case Focus::TextField:
            target = first(w, [](QWidget* widget) {
                auto* const edit = qobject_cast<QLineEdit*>(widget);
                return edit && !edit->isReadOnly() && edit->inputMask().isEmpty() &&
                       !qobject_cast<QAbstractSpinBox*>(edit->parentWidget()) &&
                       !qobject_cast<QComboBox*>(edit->parentWidget());
            });
            break;
        case Focus::Bin:
            target = first(w, [](QWidget* widget) { return qobject_cast<BinSparseTreeView*>(widget); });
            break;
        case Focus::Timeline:
            target = first(w, [](QWidget* widget) { return qobject_cast<TimelineView*>(widget); });
            break;
        case Focus::Viewer:
            target = w.viewer;
            break;
        }
        EXPECT_NE(target, nullptr) << "the window shows no such widget";
        if (!target)
            return nullptr;
        if (auto* const box = qobject_cast<QAbstractSpinBox*>(target)) {
            QLineEdit* const edit = box->findChild<QLineEdit*>();
            QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
        } else if (qobject_cast<QLineEdit*>(target)) {
            QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
        }
        // A click on the bin, the timeline or the picture would also pick or seek: the keyboard only.
        target->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), target);
        if (inField(focus)) {
            QTest::keyClick(target, Qt::Key_Home);
            if (focus == Focus::FieldMiddle)
                QTest::keyClick(target, Qt::Key_Right);
            else if (focus == Focus::FieldEnd)
                QTest::keyClick(target, Qt::Key_End);
        }
        return QApplication::focusWidget();
    }

    QLineEdit* fieldText() const { return field->findChild<QLineEdit*>(); }
    double contrast() const { return viewed->getLookSettings()->Contrast().get(); }
    static QUndoStack* undoStack() { return Application::get()->getUndoGroup()->activeStack(); }
    // The field's delayed old/new report, which makes the undo step, is still to come.
    bool deltaPending() const
    {
        for (QTimer* timer : field->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly))
            if (timer->isActive())
                return true;
        return false;
    }
    // A grade made as the user makes one: typed into the Contrast field and committed with Return.
    void typeContrast(double value)
    {
        QApplication::setActiveWindow(field->window());
        QLineEdit* const edit = fieldText();
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
        ASSERT_EQ(QApplication::focusWidget(), field);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QString::number(value, 'f', 2));
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return qAbs(contrast() - value) < 1e-4 && !deltaPending(); }, 60000))
            << contrast();
    }
    // A value typed into Contrast after a click into it, and left there: no Return, no Tab.
    void typeAndLeave(double value)
    {
        QApplication::setActiveWindow(field->window());
        QTest::mouseClick(fieldText(), Qt::LeftButton, Qt::NoModifier, fieldText()->rect().center());
        ASSERT_EQ(QApplication::focusWidget(), field);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QString::number(value, 'f', 2));
        ASSERT_FALSE(project->isModified()) << "the typing was committed before the road was taken";
    }
    // The save question of a modified project, answered with Save.
    static pellix::test::ModalScript::Step answerSave()
    {
        return [](QWidget* dialog) {
            QAbstractButton* const save = qobject_cast<TovaSaveDiscardCancelDialog*>(dialog)
                                              ? pellix::test::findButton(dialog, QStringLiteral("Save"))
                                              : nullptr;
            if (save != nullptr)
                save->click();
            return save != nullptr;
        };
    }
    // What the child on a private display does: the window closed by the window manager's road, which
    // xdotool takes with the arguments `road` gives, with a value left in the field; the saved file is read
    // back by a fresh process.
    void closeByTheWindowManager(std::function<QStringList(WiredWindow&)> const& road)
    {
        if (!std::getenv(kFrameCloseVariable))
            GTEST_SKIP() << "run by the window manager's case";
        WiredWindow w;
        ASSERT_NO_FATAL_FAILURE(startGraded(w, QStringLiteral("frame")));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
        // Framed: the title bar, and the close button on it, are on the screen.
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->frameGeometry() != w->geometry(); }, 60000));
        QApplication::setActiveWindow(w.window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
        double const value = 0.73;
        ASSERT_NO_FATAL_FAILURE(typeAndLeave(value));
        QStringList const arguments = road(w);
        ModalScript script;
        script.then(answerSave());
        QProcess tool;
        tool.start(QStringLiteral("xdotool"), arguments);
        ASSERT_TRUE(tool.waitForStarted(60000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w->isVisible(); }, 60000)) << "the window stayed open";
        EXPECT_TRUE(script.done()) << "the window closed without a question";
        tool.waitForFinished(600000);
        ASSERT_FALSE(project->isModified());
        ASSERT_NO_FATAL_FAILURE(keepSaved(0, value));
        readBackInFreshProcess();
    }
    // Ctrl+S from the widget that holds the keyboard; the project is then saved and stays so.
    void saveByKeys()
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !project->isModified(); }, 60000)) << "Ctrl+S saved nothing";
        EXPECT_FALSE(deltaPending()) << "a change is still to come after the save";
        QCoreApplication::processEvents();
        EXPECT_FALSE(project->isModified()) << "the project is marked changed again after the save";
    }
    // Keeps the saved file of a row for the fresh process to read, with the Contrast it must hold.
    void keepSaved(int row, double expected)
    {
        QString const kept = QString::fromStdString(dir.file("row" + std::to_string(row) + ".plx"));
        QFile::remove(kept);
        ASSERT_TRUE(QFile::copy(file, kept));
        readBack << kept + QLatin1Char('\t') + clip + QLatin1Char('\t') + QString::number(expected, 'g', 9);
    }
    // A fresh process reads every kept file from disk.
    void readBackInFreshProcess()
    {
        auto const child = pellix::test::runCaseInFreshProcess(
            kChildVariable, QStringLiteral("MainWindowFocusKeysTest.ChildReadsTheSavedGradesBack"),
            {{QString::fromLatin1(kReadBackVariable), readBack.join(QLatin1Char('\n'))}});
        ASSERT_TRUE(child.finished);
        EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
        EXPECT_TRUE(child.output.contains("[  PASSED  ] 1 test")) << child.output.toStdString();
    }

    QString clip;
    QString file;
    Clipptr_t viewed;
    ColorCorrection* grading = nullptr;
    ZarnTovaProjectPtr project;
    TovaDoubleSpinBox* field = nullptr;
    QStringList readBack;
};

// The child's half of the cases below: each kept file as a fresh process reads it from disk.
TEST_F(MainWindowFocusKeysTest, ChildReadsTheSavedGradesBack)
{
    if (!std::getenv(kChildVariable))
        GTEST_SKIP() << "run by the cases below";
    QStringList const entries =
        QString::fromLocal8Bit(std::getenv(kReadBackVariable)).split(QLatin1Char('\n'));
    for (QString const& entry : entries) {
        QStringList const parts = entry.split(QLatin1Char('\t'));
        ASSERT_EQ(parts.size(), 3) << entry.toStdString();
        SCOPED_TRACE(parts.at(0).toStdString());
        std::string error;
        EXPECT_NEAR(savedContrast(parts.at(0), parts.at(1), &error), parts.at(2).toDouble(), 1e-4) << error;
    }
}

// A value typed into Contrast and left without Return, then Ctrl+S: with the cursor anywhere in the field
// the file holds the value, and the project stays saved. From the other widgets, after a click away from
// the field committed what it held, the same; and for a value committed with Return just before.
TEST_F(MainWindowFocusKeysTest, CtrlSSavesWhatTheFieldHoldsFromEveryFocus)
{
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "the parent's case";
    WiredWindow w;
    ASSERT_NO_FATAL_FAILURE(startGraded(w, QStringLiteral("save")));
    int index = 0;
    for (Row const& row : kRows) {
        SCOPED_TRACE(row.name);
        double const value = 0.31 + 0.01 * index;
        QApplication::setActiveWindow(w.window.get());
        QTest::mouseClick(fieldText(), Qt::LeftButton, Qt::NoModifier, fieldText()->rect().center());
        ASSERT_EQ(QApplication::focusWidget(), field);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QString::number(value, 'f', 2));
        QWidget* const keys = focusOn(w, row.focus);
        ASSERT_NE(keys, nullptr);
        if (inField(row.focus)) {
            EXPECT_EQ(fieldText()->text(), QString::number(value, 'f', 2))
                << "the typed text was committed early";
        }
        ASSERT_NO_FATAL_FAILURE(saveByKeys());
        EXPECT_NEAR(contrast(), value, 1e-4);
        ASSERT_NO_FATAL_FAILURE(keepSaved(index, value));
        ++index;
    }
    // Return, then Ctrl+S at once: the step the field has still to report is made before the save, which
    // would otherwise meet it half way and leave the project changed.
    double const returned = 0.29;
    QApplication::setActiveWindow(w.window.get());
    QTest::mouseClick(fieldText(), Qt::LeftButton, Qt::NoModifier, fieldText()->rect().center());
    ASSERT_EQ(QApplication::focusWidget(), field);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, QString::number(returned, 'f', 2));
    QTest::keyClick(field, Qt::Key_Return);
    int const steps = undoStack()->index();
    ASSERT_NO_FATAL_FAILURE(saveByKeys());
    EXPECT_EQ(undoStack()->index(), steps + 1);
    EXPECT_NEAR(contrast(), returned, 1e-4);
    ASSERT_NO_FATAL_FAILURE(keepSaved(index, returned));
    readBackInFreshProcess();
}

// Alt+1 … Alt+6 from every focus store the viewer clip's look, and a field keeps its text and its value:
// no digit lands in it, no undo step is made. Pasted back with Ctrl+ the same digit onto the clip after the
// grade moved on, it is the look the file then holds.
TEST_F(MainWindowFocusKeysTest, AltDigitsCopyTheViewersLookFromEveryFocusAndNeverType)
{
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "the parent's case";
    WiredWindow w;
    ASSERT_NO_FATAL_FAILURE(startGraded(w, QStringLiteral("copy")));
    int index = 0;
    for (Row const& row : kRows) {
        SCOPED_TRACE(row.name);
        int const memory = index % 6 + 1;
        double const copied = 0.41 + 0.01 * index;
        ASSERT_NO_FATAL_FAILURE(typeContrast(copied));
        QWidget* const keys = focusOn(w, row.focus);
        ASSERT_NE(keys, nullptr);
        QString const text = fieldText()->text();
        int const cursor = fieldText()->cursorPosition();
        int const steps = undoStack()->count();
        QTest::keyClick(keys, Qt::Key(Qt::Key_0 + memory), Qt::AltModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(fieldText()->text(), text) << "Alt+" << memory << " typed into the field";
        if (inField(row.focus)) {
            EXPECT_EQ(fieldText()->cursorPosition(), cursor);
        }
        // Leaving the field commits what it shows: still the grade, with no step of its own.
        focusOn(w, Focus::Viewer);
        EXPECT_NEAR(contrast(), copied, 1e-4);
        EXPECT_FALSE(deltaPending());
        EXPECT_EQ(undoStack()->count(), steps) << "the key made an undo step";

        // The grade moves on; the memory brings the copied look back onto the viewer's clip.
        ASSERT_NO_FATAL_FAILURE(typeContrast(0.9));
        QWidget* const picture = focusOn(w, Focus::Viewer);
        QTest::keyClick(picture, Qt::Key(Qt::Key_0 + memory), Qt::ControlModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return qAbs(contrast() - copied) < 1e-4; }, 60000))
            << "Memory " << memory << " gave back " << contrast();
        ASSERT_NO_FATAL_FAILURE(saveByKeys());
        ASSERT_NO_FATAL_FAILURE(keepSaved(index, copied));
        ++index;
    }
    readBackInFreshProcess();
}

// A value typed into Contrast and left there, then a road that closes the project without taking the focus
// from the field: the menu's action as a toolbar or a shortcut fires it, a project the desktop asks to open,
// the session's end, the window's close. Each asks about the typed value; Save writes it to the file.
TEST_F(MainWindowFocusKeysTest, EveryRoadThatClosesTheProjectAsksAboutAValueLeftInTheField)
{
    if (std::getenv(kChildVariable) || std::getenv(kFrameCloseVariable))
        GTEST_SKIP() << "the parent's case";
    struct Road
    {
        char const* name;
        std::function<void(WiredWindow&, QString const&)> take;
    };
    Road const roads[] = {
        {"Close Project", [](WiredWindow& w, QString const&) { w.menu()->closeProjectAction->trigger(); }},
        {"New Project", [](WiredWindow& w, QString const&) { w.menu()->newProjectAction->trigger(); }},
        {"a project the desktop asks to open",
         [](WiredWindow&, QString const& other) { emit plxApplication()->openFileRequested(other); }},
        {"the session's end",
         [](WiredWindow& w, QString const&) { EXPECT_TRUE(Access::askBeforeSessionEnds(*w.window, true)); }},
        {"the window's close", [](WiredWindow& w, QString const&) { EXPECT_TRUE(w->close()); }},
    };
    int index = 0;
    for (Road const& road : roads) {
        SCOPED_TRACE(road.name);
        double const value = 0.61 + 0.01 * index;
        WiredWindow w;
        ASSERT_NO_FATAL_FAILURE(startGraded(w, QStringLiteral("road%1").arg(index)));
        QString const saved = file;
        ASSERT_NO_FATAL_FAILURE(typeAndLeave(value));
        {
            ModalScript script;
            script.then(answerSave());
            road.take(w, saved);
            EXPECT_TRUE(script.done()) << "the project was closed without a question";
        }
        ASSERT_NO_FATAL_FAILURE(keepSaved(index, value));
        ++index;
    }
    readBackInFreshProcess();
}

// The children's half of the case below, on a private display with a window manager: a value typed into
// Contrast and left there, then the window closed by the window manager as the user does, and Save.
TEST_F(MainWindowFocusKeysTest, ClosedByAltF4WithAValueLeftInTheField)
{
    closeByTheWindowManager([](WiredWindow&) {
        return QStringList{QStringLiteral("key"), QStringLiteral("alt+F4")};
    });
}

TEST_F(MainWindowFocusKeysTest, ClosedByTheCloseButtonWithAValueLeftInTheField)
{
    closeByTheWindowManager([](WiredWindow& w) {
        // The close button sits at the right end of the title bar, as tall as the bar.
        QRect const frame = w->frameGeometry();
        int const bar = w->geometry().top() - frame.top();
        EXPECT_GT(bar, 4) << "no title bar";
        QPoint const button(frame.right() - bar / 2, frame.top() + bar / 2);
        return QStringList{QStringLiteral("mousemove"), QString::number(button.x()),
                           QString::number(button.y()), QStringLiteral("click"), QStringLiteral("1")};
    });
}

// The title bar's close button and Alt+F4, on a private display with a window manager.
TEST_F(MainWindowFocusKeysTest, TheWindowManagersCloseAsksAboutAValueLeftInTheField)
{
    PELLIX_SKIP_WINDOW_ON_DISPLAY();
    if (std::getenv(kChildVariable) || std::getenv(kFrameCloseVariable))
        GTEST_SKIP() << "the parent's case";
    if (QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "xdotool is missing";
    pellix::test::runCasesOnScreen("1920x1080x24", kFrameCloseVariable,
                                   QStringLiteral("MainWindowFocusKeysTest.ClosedBy*"));
}

// A grade typed into Contrast and committed with Return: Ctrl+Z from every focus, the field's cursor
// anywhere, undoes it and Ctrl+Shift+Z redoes it; while the field holds typed text the two keys edit that
// text instead and leave the grade alone. The file saved after a last undo holds the grade before.
TEST_F(MainWindowFocusKeysTest, CtrlZUndoesTheGradeOnceTheFieldHoldsNothingTyped)
{
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "the parent's case";
    WiredWindow w;
    ASSERT_NO_FATAL_FAILURE(startGraded(w, QStringLiteral("undo")));
    int index = 0;
    for (Row const& row : kRows) {
        SCOPED_TRACE(row.name);
        double const before = 0.51 + 0.01 * index;
        double const after = 0.8;
        ASSERT_NO_FATAL_FAILURE(typeContrast(before));
        // Another control's step in between, so that the two Contrast edits stay two steps.
        float const lift = viewed->getLookSettings()->ExposureAdjust().get();
        grading->onExposureAdjustDelta(lift, lift - 0.1);
        ASSERT_NO_FATAL_FAILURE(typeContrast(after));
        QWidget* const keys = focusOn(w, row.focus);
        ASSERT_NE(keys, nullptr);
        QTest::keyClick(keys, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return qAbs(contrast() - before) < 1e-4; }, 60000))
            << "Ctrl+Z left " << contrast();
        EXPECT_EQ(field->value(), QString::number(before, 'f', 3).toDouble());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return qAbs(contrast() - after) < 1e-4; }, 60000))
            << "Ctrl+Shift+Z left " << contrast();

        if (inField(row.focus)) {
            // Typed and not committed: Ctrl+Z is the field's own and leaves the grade alone. The field then
            // shows the grade again, and holds nothing typed.
            int const step = undoStack()->index();
            QTest::keyClick(field, Qt::Key_End);
            QTest::keyClick(field, Qt::Key_Backspace);
            ASSERT_NE(fieldText()->text(), QString::number(after, 'f', 3));
            QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(fieldText()->text(), QString::number(after, 'f', 3)) << "the field kept what was typed";
            EXPECT_EQ(undoStack()->index(), step);
            EXPECT_NEAR(contrast(), after, 1e-4);
        }

        // Once more from the row's widget, then saved: the file holds the grade before.
        focusOn(w, row.focus);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return qAbs(contrast() - before) < 1e-4; }, 60000));
        ASSERT_NO_FATAL_FAILURE(saveByKeys());
        ASSERT_NO_FATAL_FAILURE(keepSaved(index, before));
        ++index;
    }
    readBackInFreshProcess();
}

} // namespace
