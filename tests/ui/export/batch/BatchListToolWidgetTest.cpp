// The batch list panel: its buttons and table clicks, the context menu by job description, notifications,
// the daily batch log and the "Send To" programs.
#include "export/jobs/BatchTestJob.h"
#include "ui/export/panel/ExportPanelTestSupport.h"

#include "clip/kinds/LazyClip.h"
#include "core/TovaSettings.h"
#include "export/catcher/ExportJobCatcher.h"
#include "export/jobs/BatchListModel.h"
#include "export/jobs/BatchManager.h"
#include "prefs/TranscodeGuiSettings.h"
#include "prefs/ZarnTovaPreferences.h"
#include "support/CapturingLogSink.h"
#include "ui/browser/model/ClipSelectionInterface.h"
#include "ui/export/batch/BatchListTable.h"
#include "ui/export/batch/BatchListToolWidget.h"
#include "ui/export/exporters/BinWindowExporter.h"
#include "ui/widgets/TextFitCheck.h"
#include "ui/widgets/TovaApplicationStyle.h"
#include "ui/widgets/TovaPushButton.h"

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDirIterator>
#include <QHeaderView>
#include <QJsonArray>
#include <QMenu>
#include <QMutex>
#include <QScrollBar>
#include <QSet>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

namespace {

using JobPtr = boost::shared_ptr<BatchTestJob>;
using S = BatchJob::JobStatus;

// The notifications posted while the suite runs without a session bus: they are logged through Qt.
QMutex noticeMutex;
// A Qt message handler runs on whichever thread logs, so this list is read and written only with
// noticeMutex held.
QStringList notices;
// Set when the fixture installs captureNotices and put back by its destructor. In between,
// messages that are not notifications are passed on through it.
QtMessageHandler previousHandler = nullptr;

// Takes the notifications out of the log stream and stores them without their prefix, which is 14
// characters long with its blank: "Notification: Batch Finished: ..." is kept as "Batch Finished:
// ...". The lock is not held while other messages are forwarded.
void captureNotices(QtMsgType type, QMessageLogContext const& context, QString const& message)
{
    if (message.startsWith(QLatin1String("Notification: "))) {
        QMutexLocker lock(&noticeMutex);
        notices << message.mid(14);
        return;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

// Shows one panel with real preferences but no viewer. Jobs do not start by themselves when
// appended here: a test calls the model's jobUpdateTimeout for that, and ends a running job
// through finish.
class BatchListToolWidgetTest : public ExportPanelTest
{
protected:
    BatchListToolWidgetTest()
    {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        previousHandler = qInstallMessageHandler(captureNotices);
        QMutexLocker lock(&noticeMutex);
        // The list is global and still holds what the previous test posted, while tests compare
        // its whole content or its size.
        notices.clear();
        preferences = std::make_unique<ZarnTovaPreferences>();
        // No viewer is attached here; the test that needs one connects a panel of its own.
        panel.connectTo(preferences.get(), nullptr, nullptr);
        panel.resize(800, 300);
        panel.show();
    }
    // Gives every job in the list its end, including those a test pushed itself, so that a test
    // left early by a failed assertion does not leave a job waiting for it. The handler goes back
    // before the members are destroyed, so what the panel logs while it goes is no longer
    // captured.
    ~BatchListToolWidgetTest() override
    {
        for (JobPtr const& job : jobs)
            job->finish({S::Finished});
        qInstallMessageHandler(previousHandler);
    }
    // Returns a copy made under the lock, so a test can compare it while other threads go on
    // logging.
    QStringList posted()
    {
        QMutexLocker lock(&noticeMutex);
        return notices;
    }
    // Adds a job as the last row and keeps it in jobs, where the destructor finds it.
    JobPtr append(QString const& description = QStringLiteral("DPX"))
    {
        JobPtr job = testJob(BatchJob::Sequential, description);
        jobs.push_back(job);
        panel.model()->appendBatchJob(job);
        return job;
    }
    // Ends a running job and waits in two steps: first for the job itself, then, with events being
    // processed, until the model no longer finds its id. The row stays in the table after that, so
    // later row numbers still count it. A failed assertion in here leaves this helper only, not
    // the test that called it.
    void finish(JobPtr const& job, std::vector<S> statuses)
    {
        job->finish(std::move(statuses));
        ASSERT_TRUE(job->wait(20000));
        ASSERT_TRUE(
            processUntil([&] { return !panel.model()->getBatchJobIndex(job->getJobId()).isValid(); }));
    }
    // Finds a button by caption or by object name, which the arrow buttons need. The pause button
    // changes its caption between "Pause" and "Resume", so a lookup is good for the current state
    // only and gives null for the other caption.
    TovaPushButton* button(QString const& text)
    {
        for (auto* b : panel.findChildren<TovaPushButton*>())
            if (b->text() == text || b->objectName() == text)
                return b;
        return nullptr;
    }
    // In viewport coordinates, which is why the clicks are sent to the viewport and not to the
    // table.
    QPoint cellCenter(int row, int column)
    {
        return panel.table()->visualRect(panel.model()->index(row, column)).center();
    }
    // The entries of the row's context menu: "text" or "text (off)", submenus as "Send To: ...".
    QStringList menuAt(int row)
    {
        QStringList texts;
        // Armed before the event is sent, because the menu is expected to block inside sendEvent:
        // the timer fires in the menu's own event loop, reads the entries and closes it so that
        // sendEvent can return. The list is a local captured by reference, so this has to happen
        // before the method ends. With no menu open the result is empty.
        QTimer::singleShot(0, [&texts] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* action : menu->actions()) {
                if (action->isSeparator())
                    continue;
                if (QMenu* sub = action->menu()) {
                    QStringList inner;
                    for (QAction* entry : sub->actions())
                        inner << entry->text() + (entry->isEnabled() ? "" : " (off)");
                    texts << action->text() + ": " + inner.join(' ');
                } else {
                    // Top-level entries are recorded by text alone; the "(off)" mark is made for
                    // submenu entries.
                    texts << action->text();
                }
            }
            menu->close();
        });
        QPoint const local = cellCenter(row, 1);
        QContextMenuEvent event(QContextMenuEvent::Mouse, local,
                                panel.table()->viewport()->mapToGlobal(local));
        QApplication::sendEvent(panel.table()->viewport(), &event);
        return texts;
    }
    // A log that cannot be opened reads as empty text, so "no file yet" and "nothing written" look
    // the same to a test.
    static QString logText()
    {
        QFile file(BatchListToolWidget::batchLogFile(QDate::currentDate()));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Declared before the panel and so destroyed after it, since the panel is connected to this
    // object by a plain pointer.
    std::unique_ptr<ZarnTovaPreferences> preferences;
    BatchListToolWidget panel;
    std::vector<JobPtr> jobs;
};

} // namespace

TEST_F(BatchListToolWidgetTest, ButtonsFollowTheSelectedJob)
{
    // The status is handed to the panel directly while the list is still empty, so this table
    // checks only the step from a status to the buttons, not the selection.
    struct Case
    {
        S status;
        char const* pauseText;
        bool pause, moves;
    } const cases[] = {
        {S::Paused, "Resume", true, false}, {S::Running, "Pause", true, false},
        {S::Queued, "Pause", false, true},  {S::Finished, "Pause", false, false},
        {S::Error, "Pause", false, false},
    };
    for (Case const& c : cases) {
        panel.updateWidgetStatus(c.status);
        EXPECT_EQ(button("batchListUpButton")->isEnabled(), c.moves) << c.status;
        EXPECT_EQ(button("batchListDownButton")->isEnabled(), c.moves) << c.status;
        // One button carries both captions, so it is looked up under either one and the caption is
        // checked afterwards.
        TovaPushButton* pause = button("Resume") ? button("Resume") : button("Pause");
        EXPECT_EQ(pause->text(), QString::fromLatin1(c.pauseText));
        EXPECT_EQ(pause->isEnabled(), c.pause) << c.status;
    }

    // No queue tick follows, so both jobs stay queued; the second has a queued job above it and
    // can therefore move up.
    append();
    append();
    // A click on the unselectable Status cell selects the whole row.
    QTest::mouseClick(panel.table()->viewport(), Qt::LeftButton, {}, cellCenter(1, 7));
    QModelIndexList rows = panel.table()->selectionModel()->selectedRows(0);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().row(), 1);
    EXPECT_TRUE(button("batchListUpButton")->isEnabled());

    // The up button moves the queued job and keeps it selected.
    int const id = panel.model()->data(panel.model()->index(1, 0)).toInt();
    // The id in column 0 was read before this click, because after the move the row number no
    // longer tells which job it is.
    button("batchListUpButton")->click();
    EXPECT_EQ(panel.model()->data(panel.model()->index(0, 0)).toInt(), id);
    rows = panel.table()->selectionModel()->selectedRows(0);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().row(), 0);

    // Below the last row the selection and the buttons reset.
    QTest::mouseClick(panel.table()->viewport(), Qt::LeftButton, {},
                      QPoint(20, panel.table()->viewport()->height() - 3));
    // The click was 3 pixels above the viewport's lower edge, where two rows in a panel 300 high
    // do not reach.
    EXPECT_TRUE(panel.table()->selectionModel()->selectedRows(0).isEmpty());
    EXPECT_FALSE(button("batchListUpButton")->isEnabled());
    EXPECT_FALSE(button("Pause")->isEnabled());

    // Render is offered only when jobs wait for it.
    preferences->getTranscodeGuiSettings()->renderImmediately = false;
    // The setting is changed in place through a pointer, which announces nothing, so the signal is
    // emitted by hand to make the panel look again. Both queued jobs now wait for Render.
    emit preferences->transcodeGuiSettingsChanged();
    EXPECT_TRUE(button("Render")->isEnabled());
    preferences->getTranscodeGuiSettings()->renderImmediately = true;
    emit preferences->transcodeGuiSettingsChanged();
    EXPECT_FALSE(button("Render")->isEnabled());

    // The mode decides whether column 4 is shown; both directions are checked, so hiding is tested
    // from a visible state.
    panel.setModeSetting(ModeSettings(5));
    EXPECT_FALSE(panel.table()->isColumnHidden(4));
    panel.setModeSetting(ModeSettings(0));
    EXPECT_TRUE(panel.table()->isColumnHidden(4));
}

TEST_F(BatchListToolWidgetTest, TheContextMenuFollowsTheStatusAndTheDescription)
{
    JobPtr const queued = append();
    queued->setLogFile("/tmp/job.log");
    // The log entry appears because a log file was set; the second job has none and gets the
    // folder entry alone. Neither has a "Send To" submenu while queued.
    EXPECT_EQ(menuAt(0), (QStringList{"Show in Folder", "Show Log in Folder"}));
    JobPtr const plain = append();
    EXPECT_EQ(menuAt(1), (QStringList{"Show in Folder"}));

    // An entry is on only if its program is configured and the job's description allows it. "DPX"
    // appears with and without programs to show the first condition, the other rows vary the
    // second: "K7Q Trim" leaves AE and Pr, while "k7q" leaves all four.
    struct Case
    {
        char const* description;
        bool programs;
        char const* sendTo;
    } const cases[] = {
        {"DPX", false, "Send To: PS (off) Lr (off) AE (off) Pr (off)"},
        {"DPX", true, "Send To: PS Lr AE Pr"},
        {"BWF", true, "Send To: PS (off) Lr (off) AE (off) Pr (off)"},
        {"FCPXML", true, "Send To: PS (off) Lr (off) AE (off) Pr (off)"},
        {"VOLTRun", true, "Send To: PS (off) Lr (off) AE (off) Pr (off)"},
        {"K7Q Trim", true, "Send To: PS (off) Lr (off) AE Pr"},
        {"k7q", true, "Send To: PS Lr AE Pr"},
    };
    for (Case const& c : cases) {
        TovaSettings settings;
        settings.beginGroup("send_to");
        for (int entry = 0; entry < 4; ++entry) {
            // Settings outlast one round of the loop, so each case either writes or removes all
            // four keys instead of relying on what the case before it left.
            if (c.programs)
                settings.setValue(BatchListToolWidget::sendToKey(entry), "/bin/true");
            else
                settings.remove(BatchListToolWidget::sendToKey(entry));
        }
        settings.endGroup();
        // Written out before the menu is opened: no signal tells the panel about these keys, so
        // the menu has to pick them up when it is built.
        settings.sync();
        plain->setDescription(c.description);
        // The status is set on the job without running it, which is enough for the menu to offer
        // "Send To".
        plain->setStatus(S::Finished);
        EXPECT_EQ(menuAt(1), (QStringList{c.sendTo, "Show in Folder"})) << c.description << c.programs;
    }
}

TEST_F(BatchListToolWidgetTest, JobEndsNotifyAndGoToTheDailyLog)
{
    // The log is one file per day, shared with other tests and earlier runs; the line counts below
    // hold only if it starts out absent.
    QDir(BatchListToolWidget::batchLogFolder()).removeRecursively();
    // Attached before the first append so that the signal from that append is counted.
    QSignalSpy counts(&panel, &BatchListToolWidget::jobCountChanged);
    JobPtr const failing = append();
    EXPECT_EQ(counts.count(), 1);
    panel.model()->jobUpdateTimeout();
    // The job passes through two error statuses, yet one notification and one log line are
    // expected.
    finish(failing, {S::Error, S::FinishedWithError});
    QCoreApplication::processEvents();
    QString const message =
        QStringLiteral("DPX export job #%1 of %2 finished").arg(failing->getJobId()).arg(failing->getName());
    EXPECT_EQ(posted(), (QStringList{"Export Error: " + message + " with error."}));
    QStringList lines = logText().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains("\tERROR")) << lines[0].toStdString();

    JobPtr const good = append();
    panel.model()->jobUpdateTimeout();
    finish(good, {S::Finished});
    // This tick finds no job left, and only then is the whole batch reported as finished. After
    // the failing job no such tick was made before the next job was appended, so its end brought
    // just the error notice.
    panel.model()->jobUpdateTimeout();
    QString const goodMessage =
        QStringLiteral("DPX export job #%1 of %2 finished").arg(good->getJobId()).arg(good->getName());
    EXPECT_EQ(posted().mid(1), (QStringList{"Export Finished: " + goodMessage + " successfully!",
                                            "Batch Finished: All current export jobs have finished!"}));

    // Aborted while running: a line, no notification. Cancelled while queued: nothing.
    JobPtr const aborted = append();
    JobPtr const cancelled = append();
    panel.model()->jobUpdateTimeout();
    // The two ended jobs still take rows 0 and 1, so the aborted job is row 2 and the cancelled
    // one row 3. The waiting job is cancelled first, so that it is certainly still queued and does
    // not start when the running one goes.
    panel.model()->cancelBatchJob(panel.model()->index(3, 0));
    panel.model()->cancelBatchJob(panel.model()->index(2, 0));
    ASSERT_TRUE(
        processUntil([&] { return !panel.model()->getBatchJobIndex(aborted->getJobId()).isValid(); }));
    lines = logText().split('\n', Qt::SkipEmptyParts);
    // One line each for the error, the success and the abort; the cancelled job added none.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[2].contains("ABORTED"));
    EXPECT_EQ(posted().size(), 3);
    // The last count sent has to be zero, although the ended rows are still in the table.
    EXPECT_EQ(counts.last().at(0).toInt(), 0);
}

TEST_F(BatchListToolWidgetTest, ALogLineHasItsFieldWidths)
{
    JobPtr const job = testJob(BatchJob::Sequential, "TIFF");
    job->setName("A001_C002");
    job->setPresetName("Web");
    job->setStatus(S::Finished);
    QString const id = QString::number(job->getJobId());
    // The id is right-aligned in 8 characters: id 12 gets six blanks before it. The status is
    // left-aligned in 16, so "FINISHED" with its 8 letters is followed by 8 blanks.
    QString const expected = "14:05:40" + QString(8 - id.size(), ' ') + id + QString(7, ' ') + '\t' +
                             "FINISHED" + QString(8, ' ') + "A001_C002\tTIFF\tWeb\t" + job->getStarttime() +
                             '\n';
    EXPECT_EQ(BatchListToolWidget::batchLogLine(*job, QTime(14, 5, 40)), expected);
    job->setStatus(S::FinishedWithError);
    // "ERROR FINISHED" has 14 characters and gets two blanks, so the name starts in the same place
    // as after the shorter "FINISHED".
    EXPECT_TRUE(
        BatchListToolWidget::batchLogLine(*job, QTime(1, 2, 3)).contains("\tERROR FINISHED  A001_C002"));
    // The file name carries day, month and two-digit year: 17 March 2024 gives 170324.
    EXPECT_EQ(QFileInfo(BatchListToolWidget::batchLogFile(QDate(2024, 3, 17))).fileName(),
              QStringLiteral("BatchExport-170324.txt"));

    // The folder and its parents are made by the first line of the day.
    QDir(BatchListToolWidget::batchLogFolder()).removeRecursively();
    // The first call has to create the folder and the file, the second has to append rather than
    // overwrite, hence two line ends.
    panel.updateBatchListFile(job);
    panel.updateBatchListFile(job);
    EXPECT_EQ(logText().count('\n'), 2);
}

TEST_F(BatchListToolWidgetTest, SendToStartsTheProgramWithThePathAsOneArgument)
{
    QString const record = folder("sendto") + "/arguments.txt";
    // The blank in the program's own name is deliberate: the configured path must be taken whole
    // and not split into a program and an argument.
    QString const script = folder("sendto") + "/fake editor";
    {
        // The scope closes the file, so the script is completely written before anything starts
        // it.
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The script records the number of its arguments and then each argument on its own line,
        // so a path that had been split would show both in the count and in the lines.
        file.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '%1'\n").arg(record).toUtf8());
    }
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    TovaSettings settings;
    settings.setValue("send_to/photoshop_program", script);
    settings.sync();

    // The folder name holds blanks, a semicolon and a command substitution. Passed as one argument
    // it arrives unchanged; read by a shell it would be cut at the semicolon and "touch pwned"
    // would run.
    QString const output = folder("out; touch pwned $(id)");
    JobPtr const job = append();
    job->setFolder(output);
    job->setStatus(S::Finished);
    panel.onOpenInPhotoshop(0);
    // The program runs on its own and is not waited for by the slot, so the test polls for its
    // output. A new QFileInfo is made each time because one object caches the size it has read.
    ASSERT_TRUE(processUntil([&] { return QFileInfo(record).size() > 0; }));
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), "1\n" + output + "\n");
    EXPECT_FALSE(QFile::exists(QDir::current().filePath("pwned")));
}

namespace {

// The viewer's two export slots and the desktop's handler of local files, counted.
class ViewerAndDesktop : public QObject
{
    Q_OBJECT
public:
    // Plain counters and a list, so a test can tell a slot called twice from one called once.
    int paused = 0;
    int aboutToResume = 0;
    QList<QUrl> opened;
public slots:
    void exportPaused() { ++paused; }
    void exportAboutToBeResumed() { ++aboutToResume; }
    // QDesktopServices calls this by its name and with a QUrl, so it has to stay a slot and keep
    // the name given to setUrlHandler.
    void openFile(QUrl const& url) { opened << url; }
};

} // namespace

TEST_F(BatchListToolWidgetTest, ConnectToWiresTheViewerAndThePauseManager)
{
    ViewerAndDesktop viewer;
    BatchListToolWidget connected;
    connected.connectTo(preferences.get(), &viewer, nullptr);
    JobPtr const job = testJob();
    // Pushed by hand because the job goes to another panel than the fixture's; the destructor then
    // ends it even if an assertion fails on the way.
    jobs.push_back(job);
    connected.model()->appendBatchJob(job);
    // Starting the first job is what tells the viewer that an export is about to resume.
    connected.model()->jobUpdateTimeout();
    EXPECT_EQ(viewer.aboutToResume, 1);

    // A timed pause of the viewer asks the running job to pause; its end resumes it.
    ASSERT_TRUE(BatchManager::Instance().timedPause(60000));
    ASSERT_TRUE(processUntil([&] { return job->getStatus() == S::Paused; }));
    // The end of the pause is brought on by calling the timer's handler directly, so the test does
    // not wait out the interval it asked for.
    BatchManager::Instance().timedPauseTimerEvent();
    ASSERT_TRUE(processUntil([&] { return job->getStatus() == S::Running; }));
    EXPECT_FALSE(BatchManager::Instance().isTimedPauseActive());

    job->finish({S::Finished});
    ASSERT_TRUE(job->wait(20000));
    ASSERT_TRUE(
        processUntil([&] { return !connected.model()->getBatchJobIndex(job->getJobId()).isValid(); }));
    // With the only job gone, this tick finds nothing to run, and the viewer is told that
    // exporting has paused.
    connected.model()->jobUpdateTimeout();
    EXPECT_EQ(viewer.paused, 1);
}

TEST_F(BatchListToolWidgetTest, DoubleClickingAFinishedRowOpensItsOutput)
{
    ViewerAndDesktop desktop;
    QDesktopServices::setUrlHandler("file", &desktop, "openFile");
    QString const out = folder("opened");
    JobPtr const done = append();
    done->setFolder(out);
    done->setStatus(S::Finished);
    JobPtr const queued = append();
    queued->setFolder(out);
    // The queued row has the same output folder but must not open it. The second double click
    // lands on the finished row's Status cell, which cannot be selected and still has to work.
    QTest::mouseDClick(panel.table()->viewport(), Qt::LeftButton, {}, cellCenter(1, 2));
    QTest::mouseDClick(panel.table()->viewport(), Qt::LeftButton, {}, cellCenter(0, 7));
    // The handler is registered for the whole process and points to a local object, so it is
    // removed before the assertions, any of which may leave the test.
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened[0], QUrl::fromLocalFile(out));
}

// The selected row's job runs and then finishes while it stays selected: Pause goes with it.
TEST_F(BatchListToolWidgetTest, AFinishedRowKeepsNoPause)
{
    // The second round runs with the first job's ended row still listed, which is why the row is
    // taken from the current row count.
    for (S final : {S::Finished, S::FinishedWithError}) {
        SCOPED_TRACE(int(final));
        JobPtr const job = append();
        int const row = panel.model()->rowCount() - 1;
        panel.model()->jobUpdateTimeout();
        ASSERT_TRUE(processUntil([&] { return job->getStatus() == S::Running; }));
        QTest::mouseClick(panel.table()->viewport(), Qt::LeftButton, {}, cellCenter(row, 1));
        ASSERT_TRUE(button("Pause")->isEnabled());
        finish(job, {final});
        QCoreApplication::processEvents();
        // A precondition for the checks below: if the selection had been lost, Pause would be off
        // for that reason and the test would prove nothing.
        ASSERT_EQ(panel.table()->selectionModel()->selectedRows(0).size(), 1) << "the row stays selected";
        EXPECT_FALSE(button("Pause")->isEnabled());
        // The caption must not have changed to "Resume" either; a null lookup means that no button
        // carries it.
        EXPECT_FALSE(button("Resume"));
    }
}

// Every button of the list that finds nothing to act on says why in the status panel (a warning), naming
// itself and the job; one that acts says nothing.
TEST_F(BatchListToolWidgetTest, AButtonWithNothingToActOnSaysWhy)
{
    auto const sink = boost::make_shared<pellix::test::CapturingSink>();
    Logger::Instance().addSink(sink);
    // The state the row's job is brought to before the button is pressed; None means that no job
    // is appended and the list is empty.
    enum class Select
    {
        None,
        Queued,
        Finished,
        Running
    };
    // The expected text is matched as a part of the message, so the rows with a job can leave out
    // its name and number. In "up-first-queued" the job is the only row, so it has no queued job
    // above it to change places with.
    struct Row
    {
        char const* name;
        Select select;
        char const* button; // its caption or object name
        char const* said;   // empty: the button acts and says nothing
    } const rows[] = {
        {"pause-no-row", Select::None, "Pause", "Batch list, Pause: no job is selected"},
        {"pause-queued", Select::Queued, "Pause", "only a running job can be paused"},
        {"pause-running", Select::Running, "Pause", ""},
        {"cancel-no-row", Select::None, "Cancel", "Batch list, Cancel: no job is selected"},
        {"cancel-finished", Select::Finished, "Cancel", "is Finished, it has ended"},
        {"up-no-row", Select::None, "batchListUpButton", "Batch list, Move Up: no job is selected"},
        {"down-no-row", Select::None, "batchListDownButton", "Batch list, Move Down: no job is selected"},
        {"up-first-queued", Select::Queued, "batchListUpButton", "moves only above another queued job"},
        {"render-none-waits", Select::None, "Render", "Batch list, Render: no job waits"},
        {"clear-none-ended", Select::None, "Clear List", "Batch list, Clear List: no job in the list has ended"},
        {"abort-none-left", Select::None, "Abort All", "Batch list, Abort All: no job is queued"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        // A queued row stays queued until Render; a running one starts at the queue's tick.
        bool const waits = row.select == Select::None || row.select == Select::Queued;
        // Jobs start at once only for the Running and Finished cases. For the others the setting
        // is off, so a queued job stays queued; "render-none-waits" has the same setting and finds
        // an empty list.
        preferences->getTranscodeGuiSettings()->renderImmediately = !waits;
        emit preferences->transcodeGuiSettingsChanged();
        JobPtr job;
        if (row.select != Select::None) {
            job = append();
            int const at = panel.model()->rowCount() - 1;
            if (row.select != Select::Queued) {
                panel.model()->jobUpdateTimeout();
                ASSERT_TRUE(processUntil([&] { return job->getStatus() == S::Running; }));
            }
            // The end is requested before the row is clicked and awaited after it, so the job may
            // still be ending when its row becomes selected.
            if (row.select == Select::Finished)
                job->finish({S::Finished});
            QTest::mouseClick(panel.table()->viewport(), Qt::LeftButton, {}, cellCenter(at, 1));
            if (row.select == Select::Finished) {
                ASSERT_TRUE(processUntil([&] { return !job->isRunning(); }));
            }
        }
        TovaPushButton* const pressed = button(QString::fromLatin1(row.button));
        ASSERT_NE(pressed, nullptr);
        // Pressed as the user can, and as the button's slot runs when the list changed under it.
        sink->take();
        // A disabled button ignores mouse clicks, so its signal is emitted by hand to make the
        // slot run and give its reason.
        if (pressed->isEnabled())
            QTest::mouseClick(pressed, Qt::LeftButton);
        else
            emit pressed->clicked();
        QString const said = QString::fromLatin1(row.said);
        // Counts every warning with the list's prefix, so a button that acts must not give any
        // reason at all, whatever its wording.
        int const warned = sink->count(Logger::LevelCaution, "Batch list, ");
        if (said.isEmpty()) {
            EXPECT_EQ(warned, 0);
        } else {
            EXPECT_EQ(sink->count(Logger::LevelCaution, said.toStdString()), 1);
        }
        // Leaves an empty list for the next case, which the cases without a job depend on.
        // Cancelled jobs end in their own time, so clearing is repeated until no row is left; the
        // click below the rows then resets the selection.
        if (job) {
            panel.model()->cancelAllBatchJobs(true);
            ASSERT_TRUE(processUntil([&] {
                panel.model()->clearProcessedBatchJobs();
                return panel.model()->rowCount() == 0;
            }));
            QTest::mouseClick(panel.table()->viewport(), Qt::LeftButton, {},
                              QPoint(20, panel.table()->viewport()->height() - 3));
        }
    }
    // A fresh list offers no Pause: nothing is selected.
    BatchListToolWidget fresh;
    // This panel was never connected or clicked, so it shows the state the buttons are built with.
    for (auto* b : fresh.findChildren<TovaPushButton*>()) {
        if (b->text() == QLatin1String("Pause")) {
            EXPECT_FALSE(b->isEnabled());
        }
    }
}

// A newly running job comes into view while the user has left the list alone; once the user has scrolled
// it, the list stays where the user put it.
TEST_F(BatchListToolWidgetTest, TheListScrollsToARunningJobOnlyUntilTheUserMovesIt)
{
    // Sequential jobs run one after another, so the first tick starts the first row and the second
    // row has to wait for it to end.
    for (int i = 0; i < 20; ++i)
        append();
    QCoreApplication::processEvents();
    QScrollBar* const bar = panel.table()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the rows need more room than the panel has";
    // Moving the bar from code does not count as the user's doing: the list is still expected to
    // jump back to the running row.
    bar->setValue(bar->maximum());
    panel.model()->jobUpdateTimeout();
    ASSERT_TRUE(processUntil([&] { return jobs[0]->getStatus() == S::Running; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), 0) << "the running first row is brought into view";

    // The user turns the wheel over the list to look further down.
    QPoint const at = panel.table()->viewport()->rect().center();
    // A wheel notch is 120 units, so -360 is three notches towards the end of the list.
    QWheelEvent wheel(at, panel.table()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -360), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(panel.table()->viewport(), &wheel);
    int const moved = bar->value();
    ASSERT_GT(moved, 0);
    // Kept besides the bar's value, so that a change in the rows under an unmoved bar would be
    // noticed too. The ended first job keeps its row.
    QModelIndex const underPointer = panel.table()->indexAt(at);
    finish(jobs[0], {S::Finished});
    panel.model()->jobUpdateTimeout();
    ASSERT_TRUE(processUntil([&] { return jobs[1]->getStatus() == S::Running; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), moved);
    EXPECT_EQ(panel.table()->indexAt(at), underPointer);
}

#include "BatchListToolWidgetTest.moc"

// Every caption of the list's header shows whole in the application's style: the narrow columns are at least
// as wide as their captions need ("Start Time", not "tart Tim").
TEST_F(BatchListToolWidgetTest, EveryHeaderCaptionShowsWhole)
{
    // Applied before the panel is built, so that its column widths are worked out with the fonts
    // and margins checked here.
    TovaApplicationStyle::ensureApplied();
    BatchListToolWidget styled;
    styled.resize(900, 300);
    styled.show();
    QCoreApplication::processEvents();
    QHeaderView* const header = styled.table()->horizontalHeader();
    for (int column = 0; column < header->count(); ++column) {
        // A hidden section has size 0 and would fail the comparison, though nobody sees its
        // caption.
        if (header->isSectionHidden(column))
            continue;
        QString const caption = styled.model()->headerData(column, Qt::Horizontal).toString();
        SCOPED_TRACE(caption.toStdString());
        EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column));
    }
}

// The list as wide as it is on a 1920 and on a 1366 wide screen: a clip's name, its start and its preset show
// whole beside the details, which take what is left.
TEST_F(BatchListToolWidgetTest, EveryRowsTextsShowWholeWhereThereIsRoom)
{
    TovaApplicationStyle::ensureApplied();
    BatchListToolWidget styled;
    styled.show();
    JobPtr const job = testJob();
    jobs.push_back(job);
    job->setName(QStringLiteral("A001_C001_0101AB_001"));
    job->setPresetName(QStringLiteral("Dailies ProRes 422 HQ"));
    styled.model()->appendBatchJob(job);
    // The wide size comes first, so the second round also checks that the columns fit after the
    // panel has been made narrower.
    for (int width : {1500, 1040}) {
        SCOPED_TRACE(width);
        styled.resize(width, 300);
        QCoreApplication::processEvents();
        QTableView* const table = styled.table();
        for (int column : {1, 2, 3}) {
            QModelIndex const cell = styled.model()->index(0, column);
            // An empty cell would fit any width, so the name and the preset must have text. The
            // start in column 2 may be empty, as this job is never started.
            ASSERT_TRUE(column == 2 || !cell.data().toString().isEmpty()) << column;
            // The one-line width the cell's delegate asks for, against the cell's width.
            QStyleOptionViewItem option;
            // The view's own item options are not public, so one is filled in here with the
            // table's font; the delegate's width depends on it.
            option.initFrom(table->viewport());
            option.font = table->font();
            option.fontMetrics = QFontMetrics(table->font());
            int const needed = table->itemDelegate(cell)->sizeHint(option, cell).width();
            EXPECT_LE(needed, table->visualRect(cell).width())
                << styled.model()->headerData(column, Qt::Horizontal).toString().toStdString() << " "
                << cell.data().toString().toStdString();
        }
        // Nothing is taken from the details to no purpose: they keep the rest.
        int const last = styled.model()->columnCount() - 1;
        // The last column must at least hold its own caption, so the others may not gain their
        // room by squeezing it away.
        EXPECT_GE(table->columnWidth(last), table->horizontalHeader()->sectionSizeHint(last));
    }
}

// In the Transcode workspace the panel sits in a side whose body is 375 wide, 5 of it the body's margin:
// its buttons take a second row there rather than overlap, and keep the one row where it fits.
TEST_F(BatchListToolWidgetTest, NoButtonOverlapsAnotherOrIsCutAtTheSidesWidths)
{
    TovaApplicationStyle::ensureApplied();
    QWidget side;
    side.resize(1000, 300);
    // Owned by the side widget, which deletes it at the end of the test.
    auto* const styled = new BatchListToolWidget(&side);
    styled->setGeometry(5, 0, 900, 250);
    side.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&side));
    QList<TovaPushButton*> const buttons = styled->findChildren<TovaPushButton*>();
    ASSERT_EQ(buttons.size(), 7);
    // The side asks for no less than the panel's minimum.
    int const smallest = std::max(styled->minimumWidth(), styled->minimumSizeHint().width());
    EXPECT_LT(smallest, 370);
    // One row is expected at 900. 370 is the side's 375 less the margin of 5, then comes the
    // minimum itself, and 0 asks for less than that and has to end up at the minimum.
    for (int width : {900, 370, smallest, 0}) {
        SCOPED_TRACE(width);
        styled->resize(width, 250);
        QCoreApplication::processEvents();
        ASSERT_EQ(styled->width(), std::max(width, smallest));
        // Together these tell whether all buttons share a row: the lowest top edge must not lie
        // below the highest bottom edge. Tops of 220 and 222 with bottoms of 243 and 245 pass, as
        // 222 is not above 243; a second row starting at 250 would not.
        int lowestTop = 0;
        int highestBottom = styled->height();
        for (TovaPushButton* button : buttons) {
            SCOPED_TRACE(button->objectName().isEmpty() ? button->text().toStdString()
                                                        : button->objectName().toStdString());
            // Mapped to the panel, so that buttons with different parents are compared in the same
            // coordinates.
            QRect const own(button->mapTo(styled, QPoint(0, 0)), button->size());
            EXPECT_TRUE(styled->rect().contains(own)) << own.x() << ", " << own.y() << " " << own.width();
            EXPECT_GT(own.top(), styled->table()->geometry().bottom());
            // The buttons without a caption have no text that could be cut.
            if (!button->text().isEmpty()) {
                EXPECT_TRUE(textFits(button));
            }
            for (TovaPushButton* other : buttons)
                if (other != button) {
                    QRect const theirs(other->mapTo(styled, QPoint(0, 0)), other->size());
                    EXPECT_FALSE(own.intersects(theirs)) << "overlaps " << other->text().toStdString();
                }
            lowestTop = std::max(lowestTop, own.top());
            highestBottom = std::min(highestBottom, own.bottom());
        }
        if (width == 900) {
            EXPECT_LE(lowestTop, highestBottom) << "one row where it fits";
        }
    }
}
