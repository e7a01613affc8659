// A render job of the clip in the viewer, or of the sequence holding it, made while the clip's edit waits to
// be saved and another program has rewritten its sidecar: during the autosave's countdown, or while the
// "Sidecar Changed on Disk" question is up; started at once, or waiting in the batch list for Render. The job
// renders the look the answer chose, as VOLTrun renders that look from a file, or ends "Finished with Error"
// naming the sidecar; never the look the answer let go with "Finished".
#include "MainWindowClips.h"

#include "clip/AutoSaveVmkManager.h"
#include "clip/Clip.h"
#include "clip/ClipFactory.h"
#include "core/ScopedApplicationIdentity.h"
#include "export/formats/ExportPreset.h"
#include "export/jobs/BatchListModel.h"
#include "look/ClipLookSettings.h"
#include "prefs/TranscodeGuiSettings.h"
#include "prefs/ZarnTovaPreferences.h"
#include "support/FfmpegSamples.h"
#include "timeline/TimeLine_Core.h"
#include "ui/export/batch/BatchListToolWidget.h"
#include "ui/export/dialog/ExportDialogTopWidget.h"
#include "ui/export/dialog/SelectExporterDialog.h"
#include "ui/export/panel/ExportToolWidget.h"
#include "ui/export/panel/ExportViewAggregate.h"
#include "ui/timeline/timeline_win.h"
#include "ui/widgets/TovaErrorDialog.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace mainwindowtest;

constexpr float kMine = 3200.0f;
constexpr float kTheirs = 9000.0f;

class MainWindowConflictedJobTest : public MainWindowClipsTest
{
protected:
    static QString textOf(QString const& path)
    {
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
    }
    static QString framesFolder(QString const& root)
    {
        QDirIterator it(root, {QStringLiteral("*.tif")}, QDir::Files, QDirIterator::Subdirectories);
        return it.hasNext() ? QFileInfo(it.next()).absolutePath() : QString();
    }
    // A look file of the clip at this white balance, as another program writes it.
    static QByteArray lookAt(QString const& media, float kelvin, QString const& where)
    {
        auto const other = ClipFactory::clipWithoutVmk(media, 0);
        other->setAutoSaveEnabled(false);
        other->getLookSettings()->Kelvin().set(kelvin);
        EXPECT_TRUE(other->saveToVmk(where)) << other->getVmkErrorMessage().toStdString();
        return textOf(where).toUtf8();
    }
    // VOLTrun in a process of its own, with the look file; its standard error when it did not end with 0.
    static QString voltrun(QString const& preset, QString const& clip, QString const& out,
                           QString const& look)
    {
        QProcess program;
        program.start(QStringLiteral(TEST_PROGRAM_FOLDER) + QStringLiteral("/VOLTrun"),
                      {QStringLiteral("--exportPreset"), preset, QStringLiteral("--i"), clip,
                       QStringLiteral("--outDir"), out, QStringLiteral("-s"), QStringLiteral("0"),
                       QStringLiteral("-e"), QStringLiteral("1"), QStringLiteral("--loadVMK"), look});
        if (!program.waitForFinished(600000))
            return QStringLiteral("VOLTrun did not end");
        if (program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0)
            return QString();
        return QStringLiteral("exit %1: ").arg(program.exitCode()) +
               QString::fromLocal8Bit(program.readAllStandardError()).right(2000);
    }
};

// The export dialog's answer: the source, Export.
pellix::test::ModalScript::Step exportFrom(ExportPresetController::ExportTarget target)
{
    return [target](QWidget* widget) {
        auto* const dialog = qobject_cast<SelectExporterDialog*>(widget);
        if (!dialog)
            return false;
        auto* const top = dialog->findChild<ExportDialogTopWidget*>();
        for (int entry = 0; top && entry < top->sourceBox()->count(); ++entry)
            if (top->sourceBox()->itemData(entry).toInt() == target)
                top->sourceBox()->setCurrentIndex(entry);
        EXPECT_TRUE(top && top->currentTarget() == target);
        QAbstractButton* const button = pellix::test::findButton(dialog, QStringLiteral("Export"));
        EXPECT_NE(button, nullptr);
        if (button)
            QTimer::singleShot(0, button, &QAbstractButton::click);
        return true;
    };
}

} // namespace

TEST_F(MainWindowConflictedJobTest, AJobMadeBeforeTheSidecarQuestionIsAnsweredRendersTheLookTheAnswerChose)
{
    // Named as Pellix Pro is, so that its presets are where VOLTrun looks.
    ScopedApplicationIdentity const named(QStringLiteral("zarn"), QStringLiteral("Pellix"));
    enum class Moment
    {
        Countdown,
        BoxUp
    };
    enum class Kept
    {
        Mine,
        Theirs,
        None
    };
    struct Row
    {
        char const* name;
        Moment moment;
        char const* answer; // the button, or "Escape"
        bool theirsReads;
        Kept rendered; // None: the job ends "Finished with Error" naming the sidecar
        ExportPresetController::ExportTarget source = ExportPresetController::ClipInViewer;
        // Render Immediately off: the job waits in the batch list until Render is pressed after the answer.
        bool waits = false;
    } const rows[] = {
        // The clip alone on the sequence, exported as the timeline: first, while the sequence holds no other.
        {"timeline-countdown-keep", Moment::Countdown, "Keep and Take In", true, Kept::Theirs,
         ExportPresetController::Timeline},
        {"countdown-keep", Moment::Countdown, "Keep and Take In", true, Kept::Theirs},
        // Overwrite keeps the look made here, as a job made at any moment holds it: the control rows.
        {"countdown-overwrite", Moment::Countdown, "Overwrite", true, Kept::Mine},
        {"countdown-escape", Moment::Countdown, "Escape", true, Kept::Theirs},
        // The clip keeps the look made here, but its sidecar does not read: no render takes it as read.
        {"countdown-unread", Moment::Countdown, "Keep and Take In", false, Kept::None},
        {"boxup-keep", Moment::BoxUp, "Keep and Take In", true, Kept::None},
        {"boxup-overwrite", Moment::BoxUp, "Overwrite", true, Kept::Mine},
        {"boxup-keep-waits", Moment::BoxUp, "Keep and Take In", true, Kept::None,
         ExportPresetController::ClipInViewer, true},
        {"countdown-keep-waits", Moment::Countdown, "Keep and Take In", true, Kept::Theirs,
         ExportPresetController::ClipInViewer, true},
    };

    QString const presetName = QStringLiteral("Conflicted TIFF");
    auto const preset = boost::make_shared<ExportPreset>();
    preset->name = presetName;
    preset->outputFolderSelMode = 1;
    auto const format = boost::make_shared<ExportFormat>();
    format->formatType = ExportFormat::TIFF;
    format->pixelType = unsigned(ZarnImage::RGB16I);
    format->useClipResolution = true;
    preset->formats.append(format);

    auto w = std::make_unique<WiredWindow>();
    ASSERT_TRUE(w->startShownActive());
    ExportToolWidget* const tool = Access::exportView(*w->window)->getExportToolWidget();
    BatchListModel* const jobs = Access::exportView(*w->window)->getBatchMonitorWidget()->model();
    struct Made
    {
        Row row;
        QString media;
        QString frames;
    };
    std::vector<Made> made;
    // The countdown is one second again for the cases after this one.
    struct CountdownBack
    {
        int const milliseconds = AutoSaveVmkManager::Instance()->countdownMilliseconds();
        ~CountdownBack() { AutoSaveVmkManager::Instance()->setCountdownMilliseconds(milliseconds); }
    } const countdownBack;
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        QString const media = QString::fromStdString(pellix::test::makeK7QClip(
            folder(QString::fromLatin1(row.name)).toStdString(), pellix::test::tinySpec(), 2));
        QString const sidecar = ClipFactory::clipWithoutVmk(media, 0)->getVmkPath(QString());
        QString const next =
            folder(QStringLiteral("other/") + QString::fromLatin1(row.name)) + QStringLiteral("/next.VMK");
        if (row.theirsReads) {
            ASSERT_FALSE(lookAt(media, kTheirs, next).isEmpty());
        } else {
            QFile cut(next);
            ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
            cut.write("<?xml version=\"1.0\"?>\n<vmk><kelvin type=\"float\" val");
        }
        ASSERT_NO_FATAL_FAILURE(openFromFileBrowser(*w, media));
        Clipptr_t const clip = w->viewer->getCurrentClip();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return Access::colorCorrection(*w->window)->getCurrentClip() == clip; }, 60000));

        QString const out = folder(QStringLiteral("out/") + QString::fromLatin1(row.name));
        preset->outputFolder = out;
        QModelIndex const presetRow = tool->addNewPreset(preset);
        ASSERT_TRUE(presetRow.isValid());
        tool->setCurrentPreset(presetRow);
        int const jobRow = jobs->rowCount();
        if (row.source == ExportPresetController::Timeline) {
            timeline_win* const timeline = Access::timelineWindow(*w->window);
            ASSERT_NE(timeline, nullptr);
            timeline->addVideoTrackToActiveTimeline();
            timeline->getTimeLine()->AppendClip(clip, 0);
            ASSERT_EQ(timeline->getTimeLine()->getAllClips().size(), 1);
        }
        // As the preferences dialog sets it.
        w->window->getPreferences()->getTranscodeGuiSettings()->renderImmediately = !row.waits;
        w->window->getPreferences()->notifyTranscodeGuiSettingsChanged();

        // The countdown outlasts the case: a job made during it is made before the save however slow the
        // machine is.
        AutoSaveVmkManager::Instance()->setCountdownMilliseconds(3600000);
        // The edit here starts the countdown; the other program's file is moved over the sidecar.
        ASSERT_NO_FATAL_FAILURE(typeInto(*w, ColorCorrectionWidget::Kelvin, kMine,
                                         [](ClipLookSettings& look) { return double(look.Kelvin().get()); }));
        ASSERT_EQ(std::rename(QFile::encodeName(next).constData(), QFile::encodeName(sidecar).constData()),
                  0);
        QByteArray const theirs = textOf(sidecar).toUtf8();

        auto const answer = [&row](QWidget* dialog) {
            if (dialog->windowTitle() != QLatin1String("Sidecar Changed on Disk"))
                return false;
            if (QLatin1String(row.answer) == QLatin1String("Escape")) {
                QTest::keyClick(dialog, Qt::Key_Escape);
                return true;
            }
            QAbstractButton* const button = pellix::test::findButton(dialog, QString::fromLatin1(row.answer));
            EXPECT_NE(button, nullptr);
            if (button)
                button->click();
            return button != nullptr;
        };
        {
            pellix::test::ModalScript script;
            if (row.moment == Moment::Countdown) {
                // Asked when the job is made, not an hour later.
                script.then(exportFrom(row.source)).then(answer);
                if (row.source == ExportPresetController::Timeline) // then the sequence's file name
                    script.chooseFile(out + QStringLiteral("/sequence"));
            } else {
                // File > Export... is chosen while the question is up, then it is answered.
                script
                    .then([&](QWidget* dialog) {
                        if (dialog->windowTitle() != QLatin1String("Sidecar Changed on Disk"))
                            return false;
                        QTimer::singleShot(0, w->menu()->exportAction, &QAction::trigger);
                        return true;
                    })
                    .then(exportFrom(row.source))
                    .then([&, answer](QWidget* dialog) {
                        // The job made while the question is up waits for the answer. The export's dialog
                        // may close a moment before its job comes: answered once the job is there.
                        if (dialog->windowTitle() != QLatin1String("Sidecar Changed on Disk") ||
                            jobs->rowCount() <= jobRow)
                            return false;
                        EXPECT_EQ(jobs->getSelectedBatchJobStatus(jobs->index(jobRow, 0)), BatchJob::Queued);
                        return answer(dialog);
                    });
            }
            if (!row.theirsReads)
                script.then([](QWidget* dialog) {
                    if (dialog->windowTitle() != QLatin1String("Sidecar Not Read"))
                        return false;
                    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
                    return true;
                });
            if (row.moment == Moment::Countdown)
                w->menu()->exportAction->trigger();
            else // the countdown ends now, and the save asks by itself
                AutoSaveVmkManager::Instance()->setCountdownMilliseconds(0);
            ASSERT_TRUE(QTest::qWaitFor([&] { return script.done(); }, 60000)) << "nothing was asked";
            EXPECT_TRUE(script.unexpected().empty());
        }
        if (row.waits) {
            ASSERT_GT(jobs->rowCount(), jobRow);
            EXPECT_EQ(jobs->getSelectedBatchJobStatus(jobs->index(jobRow, 0)), BatchJob::Queued);
            // The batch list's Render button, on its tab.
            QAbstractButton* render = nullptr;
            for (QAbstractButton* button :
                 Access::exportView(*w->window)->getBatchMonitorWidget()->findChildren<QAbstractButton*>())
                if (button->text().remove(QLatin1Char('&')) == QLatin1String("Render"))
                    render = button;
            ASSERT_NE(render, nullptr);
            ASSERT_TRUE(render->isEnabled());
            render->click();
        }
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return jobs->rowCount() > jobRow &&
                       jobs->getSelectedBatchJobStatus(jobs->index(jobRow, 0)) >= BatchJob::Aborted;
            },
            120000));
        QString const status = jobs->data(jobs->index(jobRow, 7)).toString();
        QString const said = jobs->getBatchJobDescription(jobRow);
        // What the window shows is what the answer chose.
        float const shown = row.rendered == Kept::Mine || !row.theirsReads ? kMine : kTheirs;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return qAbs(clip->getLookSettings()->Kelvin().get() - shown) < 1e-2f; }, 60000))
            << clip->getLookSettings()->Kelvin().get();
        if (row.rendered == Kept::None) {
            EXPECT_EQ(status, QStringLiteral("Finished with Error"));
            EXPECT_TRUE(said.contains(QDir::toNativeSeparators(sidecar))) << said.toStdString();
            EXPECT_TRUE(framesFolder(out).isEmpty()) << "the let-go look was rendered";
        } else {
            EXPECT_EQ(status, QStringLiteral("Finished")) << said.toStdString();
            made.push_back({row, media, framesFolder(out)});
        }
        if (row.rendered == Kept::Theirs || !row.theirsReads) {
            EXPECT_EQ(textOf(sidecar).toUtf8(), theirs) << "the kept file changed";
        }
        if (!row.theirsReads) {
            // Said once, by the answer's box: the job's making does not say it again.
            TovaNonModalErrorDialog* const box = Access::errorDialog(*w->window);
            ASSERT_NE(box, nullptr);
            QStringList shown = box->pendingMessages();
            if (box->isVisible())
                for (QLabel* label : box->findChildren<QLabel*>())
                    shown << label->text();
            EXPECT_FALSE(shown.join('\n').contains(QDir::toNativeSeparators(sidecar)))
                << shown.join('\n').toStdString();
        }
    }
    quit(w, true); // the sequence was changed

    // Each look as VOLTrun renders it from a file, in a fresh process.
    QString const looks = folder(QStringLiteral("looks"));
    for (Made const& m : made) {
        SCOPED_TRACE(m.row.name);
        ASSERT_FALSE(m.frames.isEmpty());
        for (Kept const kept : {Kept::Mine, Kept::Theirs}) {
            QString const name = QString::fromLatin1(m.row.name) + (kept == Kept::Mine ? "-mine" : "-theirs");
            QString const look = looks + QLatin1Char('/') + name + QStringLiteral(".VMK");
            ASSERT_FALSE(lookAt(m.media, kept == Kept::Mine ? kMine : kTheirs, look).isEmpty());
            QString const out = folder(QStringLiteral("voltrun/") + name);
            QString const failed = voltrun(presetName, m.media, out, look);
            ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
            QStringList const window = pellix::test::ffmpegFrameDigests(m.frames + QStringLiteral("/*.tif"));
            QStringList const reference =
                pellix::test::ffmpegFrameDigests(framesFolder(out) + QStringLiteral("/*.tif"));
            ASSERT_EQ(window.size(), 2);
            if (kept == m.row.rendered)
                EXPECT_EQ(window, reference) << name.toStdString();
            else
                EXPECT_NE(window, reference) << name.toStdString();
        }
    }
}
