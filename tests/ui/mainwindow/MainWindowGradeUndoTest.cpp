// A grade undone while another slug of the sequence is shown, as a colourist makes it: a surface turn on the
// first of two slugs of one clip, a step onto the second, Ctrl+Z, a step back to the first. The viewer's own
// picture of the first slug is read each time; the saved project is opened in a fresh process and its picture
// read.
#include "MainWindowClips.h"

#include "clip/Clip.h"
#include "clip/ClipFactory.h"
#include "clip/kinds/LazyClip.h"
#include "core/PLXActionEvent.h"
#include "grading/ColorCorrection.h"
#include "look/ClipLookSettings.h"
#include "support/ChildRun.h"
#include "support/ModalScript.h"
#include "surfaces/PLXActionEventHandler.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"
#include "ui/mainwindow/MainMenu.h"
#include "ui/project/ZarnTovaProject.h"
#include "ui/project/ZarnTovaProjectManager.h"
#include "ui/timeline/timeline_win.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QTest>
#include <QUndoStack>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <cstdlib>

namespace mainwindowtest {
namespace {

using H = PLXActionEventHandler;

char const* const kGradeUndoChild = "PELLIX_GRADE_UNDO_CHILD";
char const* const kGradeUndoProject = "PELLIX_GRADE_UNDO_PROJECT";
char const* const kGradeUndoPicture = "PELLIX_GRADE_UNDO_PICTURE";

// Frames of each slug: the second starts at 10.
constexpr uint64_t kGradeUndoFrames = 10;

class MainWindowGradeUndoTest : public MainWindowClipsTest
{
protected:
    // The shown window, active, as the user finds it after File > Open Project or a start.
    static void activate(WiredWindow& w)
    {
        w->show();
        QApplication::setActiveWindow(w.window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
    }
    static QWidget* keys(WiredWindow& w)
    {
        return QApplication::focusWidget() ? QApplication::focusWidget() : w.window.get();
    }
    // The viewer at `frame` of the sequence, showing the clip of the slug there.
    static bool shows(WiredWindow& w, TIMELINE::TimeLine_Core const* sequence, uint64_t frame)
    {
        TIMELINE::frame_t const shown = w.viewer->getFrame();
        return shown.source.get() == sequence && shown.frame == frame;
    }
    // A key pressed where the keyboard is, then the viewer at `frame`.
    static void press(WiredWindow& w, QKeySequence const& key, TIMELINE::TimeLine_Core const* sequence,
                      uint64_t frame)
    {
        QTest::keySequence(keys(w), key);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shows(w, sequence, frame); }, 60000))
            << key.toString().toStdString() << ": the viewer shows frame " << w.viewer->getFrame().frame;
    }
    static boost::shared_ptr<TIMELINE::TimeLine_Core> shownSequence(WiredWindow& w)
    {
        timeline_win* const timeline = Access::timelineWindow(*w.window);
        return timeline ? timeline->getTimeLine() : nullptr;
    }
};

// The child's half of the case below: the saved project opened from disk, the last frame of its first slug
// read.
TEST_F(MainWindowGradeUndoTest, ChildOpensTheSavedProjectAndReadsTheFirstSlug)
{
    if (!std::getenv(kGradeUndoChild))
        GTEST_SKIP() << "run by the case below";
    WiredWindow w;
    w.start();
    ASSERT_NO_FATAL_FAILURE(activate(w));
    pellix::test::ModalScript script;
    script.chooseFile(QString::fromLocal8Bit(std::getenv(kGradeUndoProject)));
    w.menu()->openProjectAction->trigger();
    ASSERT_TRUE(script.done());
    ASSERT_NO_FATAL_FAILURE(activate(w));
    boost::shared_ptr<TIMELINE::TimeLine_Core> const sequence = shownSequence(w);
    ASSERT_TRUE(sequence);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(w, sequence.get(), 0); }, 60000));
    for (uint64_t frame = 1; frame < kGradeUndoFrames; ++frame)
        ASSERT_NO_FATAL_FAILURE(press(w, Qt::Key_Right, sequence.get(), frame));
    TIMELINE::SlugPtr const first = sequence->getTracks().front()->findSlug(0);
    ASSERT_TRUE(first && first->getClip() && first->getClip()->getLookSettings());
    EXPECT_FLOAT_EQ(float(first->getClip()->getLookSettings()->Saturation().get()), 1.0f);
    ShownPictures shown(*w.viewer);
    QImage const reopened = shown.settledAfter([] {});
    QImage const saved(QString::fromLocal8Bit(std::getenv(kGradeUndoPicture)));
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(reopened.convertToFormat(QImage::Format_RGB888), saved.convertToFormat(QImage::Format_RGB888))
        << "the reopened project does not show what the window showed";
}

// Saturation 0.5 from the surface on the last frame of slug 1, Right onto slug 2, Ctrl+Z, Left back: slug 1
// shows as shot again, at once, through redraws and after Ctrl+S, and the saved project reopened in a fresh
// process shows the same picture. Then Ctrl+Shift+Z on slug 2 and Left: the grade is back on screen.
TEST_F(MainWindowGradeUndoTest, AGradeUndoneWhileAnotherSlugIsShownLeavesTheFirstSlugsPictureAsShot)
{
    if (std::getenv(kGradeUndoChild))
        GTEST_SKIP() << "the parent's case";
    k7q::ClipSpec spec = pellix::test::tinySpec();
    pellix::test::K7QFixtureOptions options;
    options.frames = kGradeUndoFrames;
    options.scene = true;
    QString const path = QString::fromStdString(
        pellix::test::makeK7QClip(folder(QStringLiteral("card")).toStdString(), spec, options));
    QString const project = QString::fromStdString(dir.file("graded.plx"));

    WiredWindow w;
    w.start();
    ASSERT_NO_FATAL_FAILURE(activate(w));
    TovaMainWindow& window = *w.window;
    timeline_win* const timeline = Access::timelineWindow(window);
    ASSERT_NE(timeline, nullptr);
    QTest::keySequence(&window, QKeySequence(QStringLiteral("Ctrl+N")));
    QCoreApplication::processEvents();
    // Two slugs of one clip, as two copies of it onto the sequence make them.
    timeline->appendClipsAndNotify({boost::make_shared<TOVA::LazyClip>(ClipFactory::clip(path, 2), 2),
                                    boost::make_shared<TOVA::LazyClip>(ClipFactory::clip(path, 2), 2)});
    boost::shared_ptr<TIMELINE::TimeLine_Core> const sequence = shownSequence(w);
    ASSERT_TRUE(sequence);
    TIMELINE::SlugList const slugs = sequence->getTracks().front()->getSortedSlugs();
    ASSERT_EQ(slugs.size(), 2);
    ASSERT_EQ(slugs.at(1)->Start(), kGradeUndoFrames);
    {
        pellix::test::ModalScript script;
        script.chooseFile(project);
        w.menu()->saveProjectAsAction->trigger();
        ASSERT_TRUE(script.done());
    }
    ASSERT_NO_FATAL_FAILURE(activate(w));
    // The last frame of slug 1: Right steps onto slug 2, Left back.
    ASSERT_NO_FATAL_FAILURE(press(w, Qt::Key_Home, sequence.get(), 0));
    for (uint64_t frame = 1; frame < kGradeUndoFrames; ++frame)
        ASSERT_NO_FATAL_FAILURE(press(w, Qt::Key_Right, sequence.get(), frame));

    ShownPictures shown(*w.viewer);
    QImage const asShot = shown.settledAfter([] {});
    ASSERT_FALSE(asShot.isNull());
    ColorCorrection* const grading = Access::colorCorrection(window);
    ASSERT_NE(grading, nullptr);
    boost::shared_ptr<TOVA::Clip> const first = slugs.at(0)->getClip();
    ASSERT_TRUE(QTest::qWaitFor([&] { return grading->getCurrentClip() == first; }, 60000));
    ClipLookSettings& look = *first->getLookSettings();
    ASSERT_FLOAT_EQ(float(look.Saturation().get()), 1.0f);

    // The surface's knob: one turn, one step.
    H::Instance().dispatchAnalogEvent(H::PLXActionEvent_Color_Saturation, -0.5);
    QImage const graded = shown.after([] {}, [&](QImage const& p) { return p != asShot; },
                                      "the grade did not change the picture");
    ASSERT_FLOAT_EQ(float(look.Saturation().get()), 0.5f);
    QUndoStack* const stack = window.getProjectManager()->getActiveProject()->getUndoStack();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack->canUndo() && stack->undoText() == "Saturation"; }, 60000))
        << stack->undoText().toStdString();

    ASSERT_NO_FATAL_FAILURE(press(w, Qt::Key_Right, sequence.get(), kGradeUndoFrames));
    ASSERT_TRUE(QTest::qWaitFor([&] { return grading->getCurrentClip() == slugs.at(1)->getClip(); }, 60000));
    shown.settledAfter([] {});
    // The precache holds the whole timeline ahead of slug 2, slug 1's frames with it: those are the frames
    // the undo must not leave as they were.
    auto const quad = w.viewer->view()->videoQuad();
    auto const holdsFirstSlug = [&] {
        return QTest::qWaitFor(
            [&] {
                for (SCENE::FrameDisplayInfoPtr const& record : quad->displayListCopy())
                    if (record->frame == kGradeUndoFrames - 1 && record->isGood())
                        return true;
                return false;
            },
            60000);
    };
    ASSERT_TRUE(holdsFirstSlug()) << "the precache never held the first slug's last frame";

    QTest::keySequence(keys(w), QKeySequence(QStringLiteral("Ctrl+Z")));
    ASSERT_FLOAT_EQ(float(look.Saturation().get()), 1.0f) << "Ctrl+Z did not undo the grade";
    ASSERT_NO_FATAL_FAILURE(press(w, Qt::Key_Left, sequence.get(), kGradeUndoFrames - 1));
    EXPECT_TRUE(shown.comesToShow(asShot)) << "the viewer shows the undone grade";
    QImage const undone = shown.settledAfter([] {});
    EXPECT_EQ(undone, asShot) << "the viewer still shows the undone grade";
    EXPECT_NE(undone, graded);

    QTest::keySequence(keys(w), QKeySequence(QStringLiteral("Ctrl+S")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack->isClean(); }, 60000)) << "Ctrl+S saved nothing";
    QImage const afterSave = shown.settledAfter([] {});
    EXPECT_EQ(afterSave, asShot);
    QString const picture = QString::fromStdString(dir.file("shown.png"));
    ASSERT_TRUE(afterSave.save(picture));
    {
        SCOPED_TRACE("the saved project in a fresh process");
        auto const child = pellix::test::runCaseInFreshProcess(
            kGradeUndoChild,
            QStringLiteral("MainWindowGradeUndoTest.ChildOpensTheSavedProjectAndReadsTheFirstSlug"),
            {{QString::fromLatin1(kGradeUndoProject), project},
             {QString::fromLatin1(kGradeUndoPicture), picture}});
        ASSERT_TRUE(child.finished);
        EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
        EXPECT_TRUE(child.output.contains("[  PASSED  ] 1 test")) << child.output.toStdString();
    }

    // The redo made with the other slug shown comes back on screen the same way.
    ASSERT_NO_FATAL_FAILURE(press(w, Qt::Key_Right, sequence.get(), kGradeUndoFrames));
    ASSERT_TRUE(holdsFirstSlug()) << "the precache never held the first slug's last frame";
    QTest::keySequence(keys(w), QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
    ASSERT_FLOAT_EQ(float(look.Saturation().get()), 0.5f) << "Ctrl+Shift+Z did not redo the grade";
    ASSERT_NO_FATAL_FAILURE(press(w, Qt::Key_Left, sequence.get(), kGradeUndoFrames - 1));
    EXPECT_TRUE(shown.comesToShow(graded)) << "the viewer does not show the redone grade";
    EXPECT_EQ(shown.settledAfter([] {}), graded);
}

} // namespace
} // namespace mainwindowtest
