// File > Export... in the assembled window, as a new user meets it on a first start: no preset yet, the
// timeline's own sequence with a clip on its first video track, the dialog's defaults, Export, a file name:
// the job is queued and writes the movie.
#include "MainWindowFixture.h"

#include "clip/kinds/K7QClip.h"
#include "support/FileOpenSink.h"
#include "support/K7QFixture.h"
#include "support/ModalScript.h"
#include "timeline/TimeLine_Core.h"
#include "export/jobs/BatchListModel.h"
#include "ui/export/batch/BatchListToolWidget.h"
#include "ui/export/dialog/ExportDialogTopWidget.h"
#include "ui/export/dialog/SelectExporterAudioPage.h"
#include "ui/export/dialog/SelectExporterDialog.h"
#include "ui/export/panel/ExportViewAggregate.h"
#include "ui/timeline/timeline_win.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace mainwindowtest;
using pellix::test::ModalScript;

// The export dialog as it opens: its defaults, then Export.
ModalScript::Step pressExport()
{
    // Runs for a widget the script offers: anything but the export dialog gives false, the dialog
    // gives true once its click is queued.
    return [](QWidget* widget) {
        auto* dialog = qobject_cast<SelectExporterDialog*>(widget);
        if (!dialog)
            return false;
        QAbstractButton* exportButton = pellix::test::findButton(dialog, QStringLiteral("Export"));
        // EXPECT, not ASSERT: the fatal form returns void, which a lambda returning bool can't do,
        // so the null case is guarded by hand below.
        EXPECT_NE(exportButton, nullptr);
        // The click waits for the next turn of the event loop, so this step has returned before
        // the dialog reacts. With the button as context object, the click is dropped if the button
        // dies first.
        if (exportButton)
            QTimer::singleShot(0, exportButton, &QAbstractButton::click);
        return true;
    };
}

class MainWindowExportTest : public MainWindowTest
{
protected:
    // Writes a clip file under the test's data folder and loads it. The two kinds get separate
    // folders, "/sound" and "/clip", so one never overwrites the other within a test.
    boost::shared_ptr<TOVA::K7QClip> makeClip(bool audio = false)
    {
        std::string const folder = dir.path() + (audio ? "/sound" : "/clip");
        QDir().mkpath(QString::fromStdString(folder));
        k7q::ClipSpec spec = pellix::test::tinySpec();
        spec.audio = audio;
        auto clip = boost::make_shared<TOVA::K7QClip>(
            QString::fromStdString(pellix::test::makeK7QClip(folder, spec, 3)));
        EXPECT_TRUE(clip->is_loaded());
        return clip;
    }
};

TEST_F(MainWindowExportTest, OnAFirstStartExportFromTheMenuWritesTheTimeline)
{
    WiredWindow w;
    w.start();
    TovaMainWindow& window = *w.window;
    timeline_win* const timeline = Access::timelineWindow(window);
    ASSERT_NE(timeline, nullptr);
    ASSERT_TRUE(timeline->getTimeLine());
    timeline->addVideoTrackToActiveTimeline();
    timeline->getTimeLine()->AppendClip(makeClip(), 0);
    BatchListModel* const jobs = Access::exportView(window)->getBatchMonitorWidget()->model();

    QString const movie = QString::fromStdString(dir.path()) + "/out/first.mov";
    // Only the folder is made here, so the file count at the end sees nothing but what the export
    // wrote.
    QDir().mkpath(QFileInfo(movie).absolutePath());
    {
        // The script is filled before the action is triggered, because a modal dialog runs its own
        // event loop and the test could not answer it from the lines after trigger().
        ModalScript script;
        script.then(pressExport()).chooseFile(movie);
        w.menu()->exportAction->trigger();
        ASSERT_TRUE(pellix::test::processUntil([&] { return script.done(); }, 60000));
        EXPECT_TRUE(script.unexpected().empty());
    }
    ASSERT_EQ(jobs->rowCount(), 1);
    // The wait ends at any status from Aborted upwards, so a job that stops without success
    // needn't run into the timeout; the text checked next tells the outcomes apart.
    ASSERT_TRUE(pellix::test::processUntil(
        [&] { return jobs->getSelectedBatchJobStatus(jobs->index(0, 0)) >= BatchJob::Aborted; }, 60000));
    EXPECT_EQ(jobs->data(jobs->index(0, 7)).toString(), QStringLiteral("Finished"));
    QStringList written;
    // Subfolders are searched too, so a leftover file at any depth makes the count 2 and fails the
    // test.
    for (QDirIterator it(QFileInfo(movie).absolutePath(), QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        written << it.next();
    EXPECT_EQ(written.size(), 1) << written.join(", ").toStdString();
}

TEST_F(MainWindowExportTest, TheExportDialogSaysWhenTheTimelineHasNoSound)
{
    WiredWindow w;
    w.start();
    TovaMainWindow& window = *w.window;
    timeline_win* const timeline = Access::timelineWindow(window);
    ASSERT_NE(timeline, nullptr);
    ASSERT_TRUE(timeline->getTimeLine());
    struct Case
    {
        // `fill` adds to the timeline and `note` says whether the no-sound note should then show.
        char const* label;
        std::function<void(TIMELINE::TimeLine_Core&)> fill;
        bool note;
    };
    // Picture on the first track only, as a conformed edit list without sound events leaves it; then the
    // clip's own sound on the audio tracks too, as dropping it from the bin does.
    for (Case const& c :
         {Case{"picture only", [this](auto& sequence) { sequence.AppendClip(makeClip(), 0); }, true},
          Case{"picture and sound",
               [this](auto& sequence) {
                   // Both cases fill the same timeline, so this clip joins the silent one from the
                   // first case. The order matters: run first, its sound would still be there when
                   // "picture only" expects the note.
                   sequence.AppendVideoAudioClips(TIMELINE::TimeLine_Core::ClipList() << makeClip(true));
               },
               false}}) {
        c.fill(*timeline->getTimeLine());
        // Starts as the opposite of what is expected, so a step that never reaches the dialog
        // fails the check below: with `note` true, `shown` begins false.
        bool shown = !c.note;
        bool ticked = false;
        ModalScript script;
        script.then([&](QWidget* widget) {
            auto* dialog = qobject_cast<SelectExporterDialog*>(widget);
            if (!dialog)
                return false;
            SelectExporterAudioPage* const audio = dialog->audioPage();
            // isHidden() tells whether the note itself was hidden; isVisible() would also be false
            // when its page is merely behind another tab. It is read before the source changes,
            // which hides the note.
            shown = !audio->noSoundNote()->isHidden();
            ticked = audio->enabledBox()->isChecked();
            // Another source chosen above the tabs takes the note away.
            if (auto* top = dialog->findChild<ExportDialogTopWidget*>()) {
                top->sourceBox()->setCurrentIndex(top->sourceBox()->findText(QStringLiteral("Project")));
                EXPECT_TRUE(audio->noSoundNote()->isHidden()) << c.label;
            } else {
                ADD_FAILURE() << "no source chooser";
            }
            EXPECT_FALSE(audio->noSoundNote()->text().isEmpty());
            // Rejecting closes the dialog without exporting, again only after this step has
            // returned.
            QTimer::singleShot(0, dialog, &QDialog::reject);
            return true;
        });
        w.menu()->exportAction->trigger();
        ASSERT_TRUE(pellix::test::processUntil([&] { return script.done(); }, 60000)) << c.label;
        EXPECT_TRUE(script.unexpected().empty()) << c.label;
        EXPECT_EQ(shown, c.note) << c.label;
        // The audio box is expected ticked in both cases, with or without sound in the timeline.
        EXPECT_TRUE(ticked) << c.label;
    }
}

} // namespace
