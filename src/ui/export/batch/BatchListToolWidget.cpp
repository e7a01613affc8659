/*
 * Puts the export queue on screen as a table over BatchListModel with buttons that act on its
 * jobs. The buttons call the model, and the model's signals come back to update the buttons,
 * scroll the table and raise notifications. Pause, Cancel and the move buttons work on the
 * selected row, the others on the whole list; a button with nothing to act on logs the reason.
 * connectTo links the queue with the preferences, the viewer, the source of jobs and BatchManager.
 * Output is sent to a program named in the settings, or through AdobeInterop when none is set.
 */
#include "ui/export/batch/BatchListToolWidget.h"

#include "core/AdobeInterop.h"
#include "core/Logger.h"
#include "core/ShowInFolder.h"
#include "core/TovaSettings.h"
#include "export/jobs/BatchListModel.h"
#include "export/jobs/BatchManager.h"
#include "platform/os/GrowlNotifier.h"
#include "platform/os/ProgramLauncher.h"
#include "prefs/TranscodeGuiSettings.h"
#include "prefs/ZarnTovaPreferences.h"
#include "ui/export/batch/BatchListTable.h"
#include "ui/viewer/ModeSettings.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

// The order matches the arguments of setSendToAvailable; sendToKey and sendTo take these values as
// plain int.
enum SendToEntry : int
{
    Photoshop = 0,
    Lightroom = 1,
    AfterEffects = 2,
    Premiere = 3,
};

// The fixed size makes width() right before any layout has run; oneRowWidth and twoRowsWidth add
// these widths up.
TovaPushButton* fixedButton(QString const& text, QWidget* parent)
{
    TovaPushButton* const button = TovaWidgetFactory::newPushButton(text, parent);
    button->setFixedSize(65, 22);
    button->setProperty("fixedCaption", true);
    return button;
}

// Read from the settings at each call, so a changed program takes effect without a restart. An
// empty result means that none is set.
QString sendToProgram(int entry)
{
    TovaSettings settings;
    settings.beginGroup(QStringLiteral("send_to"));
    QString const program = settings.value(BatchListToolWidget::sendToKey(entry)).toString();
    settings.endGroup();
    return program;
}

// A button that finds nothing to act on says so in the status panel, naming itself.
void refuse(QString const& button, QString const& why)
{
    Logger::Instance().log(Logger::LevelCaution, "Batch list, %s: %s", button.toLocal8Bit().constData(),
                           why.toLocal8Bit().constData());
}

QString jobState(BatchListModel const& model, int row)
{
    BatchJobPtr const job = model.jobAt(row);
    return job ? QStringLiteral("job #%1 is %2")
                     .arg(job->getJobId())
                     .arg(BatchListModel::batchJobStatusToString(job->getStatus()))
               : QStringLiteral("the selected row holds no job");
}

// Stops at the first match and passes over rows without a job. The test is a plain function
// pointer, so a lambda given to it cannot capture anything.
bool anyJob(BatchListModel const& model, bool (*wanted)(BatchJob const&))
{
    for (int row = 0; row < model.rowCount(); ++row)
        if (BatchJobPtr const job = model.jobAt(row); job && wanted(*job))
            return true;
    return false;
}

} // namespace

BatchListToolWidget::BatchListToolWidget(QWidget* parent)
    : QWidget(parent), m_table(new BatchListTable(this)), m_model(new BatchListModel(this)),
      m_notifier(std::make_unique<GrowlNotification::GrowlNotifier>())
{
    m_pause = fixedButton(QStringLiteral("Pause"), this);
    m_cancel = fixedButton(QStringLiteral("Cancel"), this);
    m_abortAll = fixedButton(QStringLiteral("Abort All"), this);
    m_clear = fixedButton(QStringLiteral("Clear List"), this);
    m_render = fixedButton(QStringLiteral("Render"), this);
    m_up = TovaWidgetFactory::newPushButton(this);
    m_up->setObjectName(QStringLiteral("batchListUpButton"));
    m_down = TovaWidgetFactory::newPushButton(this);
    m_down->setObjectName(QStringLiteral("batchListDownButton"));

    m_buttonRow = new QHBoxLayout;
    m_secondRow = new QHBoxLayout;
    for (QHBoxLayout* row : {m_buttonRow, m_secondRow}) {
        row->setSpacing(0);
        row->setContentsMargins(0, 0, 0, 0);
    }
    arrangeButtons(false);

    m_table->setModel(m_model);
    m_table->setAutoFillBackground(false);
    m_table->setFrameShape(QFrame::StyledPanel);
    m_table->setFrameShadow(QFrame::Sunken);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->setDragEnabled(false);
    m_table->setAcceptDrops(false);
    m_table->setDragDropMode(QAbstractItemView::NoDragDrop);
    m_table->setAlternatingRowColors(true);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setIconSize(QSize(64, 64));
    m_table->setShowGrid(false);
    m_table->horizontalHeader()->setSectionsClickable(false);
    m_table->verticalHeader()->hide();
    m_table->setFocusPolicy(Qt::NoFocus);
    // The last column takes what is left over, which is why fitColumns sets no width for it.
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->ensurePolished();
    fitColumns();
    // A table's context menu event arrives at its viewport first, so eventFilter has to watch the
    // viewport and not the table.
    m_table->viewport()->installEventFilter(this);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_table);
    column->addLayout(m_buttonRow);
    column->addLayout(m_secondRow);
    column->addSpacing(10);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(column);
    outer->addSpacing(10);

    connect(m_table, &BatchListTable::showInFolderClicked, this, &BatchListToolWidget::onShowInFolder);
    connect(m_table, &BatchListTable::showLogFileClicked, this, &BatchListToolWidget::onShowLogFile);
    connect(m_table, &BatchListTable::openInPhotoshopClicked, this, &BatchListToolWidget::onOpenInPhotoshop);
    connect(m_table, &BatchListTable::openInLightroomClicked, this, &BatchListToolWidget::onOpenInLightroom);
    connect(m_table, &BatchListTable::openInAfterEffectsClicked, this,
            &BatchListToolWidget::onOpenInAfterEffects);
    connect(m_table, &BatchListTable::openInPremiereClicked, this, &BatchListToolWidget::onOpenInPremiere);
    // A press on a Status cell is not passed to QTableView, so the table's own signal is connected
    // to the same slot as clicked. Double clicks are paired in the same way.
    connect(m_table, &QAbstractItemView::clicked, this, &BatchListToolWidget::jobSelected);
    connect(m_table, &BatchListTable::jobSelectedSig, this, &BatchListToolWidget::jobSelected);
    connect(m_table, &QAbstractItemView::doubleClicked, this, &BatchListToolWidget::jobDoubleClicked);
    connect(m_table, &BatchListTable::jobDoubleClickedSig, this, &BatchListToolWidget::jobDoubleClicked);
    connect(m_table, &BatchListTable::clearWidgetStatus, this, &BatchListToolWidget::onClearWidgetStatus);
    connect(m_model, QOverload<QModelIndex>::of(&BatchListModel::jobStatusChanged), this,
            &BatchListToolWidget::jobSelected);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &BatchListToolWidget::onRowsInserted);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &BatchListToolWidget::onRowsRemoved);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &BatchListToolWidget::fitColumns);
    connect(m_model, &QAbstractItemModel::modelReset, this, &BatchListToolWidget::fitColumns);
    connect(m_cancel, &QAbstractButton::clicked, this, &BatchListToolWidget::cancelBatchJob);
    connect(m_pause, &QAbstractButton::clicked, this, &BatchListToolWidget::toggleBatchJobPauseState);
    connect(m_clear, &QAbstractButton::clicked, this, &BatchListToolWidget::clearProcessedJobs);
    connect(m_abortAll, &QAbstractButton::clicked, this, [this] { abortAndClearJobs(false); });
    connect(m_render, &QAbstractButton::clicked, this, &BatchListToolWidget::onRender);
    connect(m_up, &QAbstractButton::clicked, this, &BatchListToolWidget::moveJobUpInQueue);
    connect(m_down, &QAbstractButton::clicked, this, &BatchListToolWidget::moveJobDownInQueue);
    // No row is selected yet.
    onClearWidgetStatus();
}

// Refills both rows from scratch. Up, Down, Render and Pause stay in the first row; with two rows,
// Cancel, Abort All and Clear List go to the second.
void BatchListToolWidget::arrangeButtons(bool twoRows)
{
    m_twoRows = twoRows;
    // takeAt hands over the layout item, and deleting that item leaves the button itself alive, so
    // the same buttons can be added again.
    for (QHBoxLayout* row : {m_buttonRow, m_secondRow})
        while (QLayoutItem* item = row->takeAt(0))
            delete item;
    m_buttonRow->addWidget(m_up);
    m_buttonRow->addWidget(m_down);
    m_buttonRow->addStretch();
    m_buttonRow->addWidget(m_render);
    if (twoRows)
        m_secondRow->addStretch();
    for (TovaPushButton* button : {m_pause, m_cancel, m_abortAll, m_clear}) {
        QHBoxLayout* const row = twoRows && button != m_pause ? m_secondRow : m_buttonRow;
        // In the second row the stretch is the only item when Cancel is added, so count() is 1 and
        // Cancel gets no gap; Abort All and Clear List get 5 pixels each. In the first row Render
        // already stands there, so each button gets a gap.
        if (row->count() > 1 || row == m_buttonRow)
            row->addSpacing(5);
        row->addWidget(button);
    }
}

// Five buttons of 65, four gaps of 5 and the 10 pixels on the right make 355, plus Up and Down.
// Those two have no fixed size, hence their sizeHint.
int BatchListToolWidget::oneRowWidth() const
{
    int width = m_up->sizeHint().width() + m_down->sizeHint().width();
    for (TovaPushButton const* button : {m_render, m_pause, m_cancel, m_abortAll, m_clear})
        width += button->width();
    return width + 4 * 5 + 10;
}

// The narrowest the two rows allow, with the room kept on the right.
int BatchListToolWidget::twoRowsWidth() const
{
    // The first row takes 135 plus Up and Down, the second 205, so the second decides until Up and
    // Down together pass 70.
    int const first =
        m_up->sizeHint().width() + m_down->sizeHint().width() + m_render->width() + 5 + m_pause->width();
    int const second = m_cancel->width() + m_abortAll->width() + m_clear->width() + 2 * 5;
    return std::max(first, second) + 10;
}

QSize BatchListToolWidget::minimumSizeHint() const
{
    // The layout's own hint follows the arrangement in place, so with one row it would ask for the
    // full one-row width and hinder the shrinking that leads to two rows. The width is therefore
    // replaced by the two-row minimum.
    QSize hint = QWidget::minimumSizeHint();
    hint.setWidth(std::max(twoRowsWidth(), m_table->minimumSizeHint().width() + 10));
    return hint;
}

void BatchListToolWidget::resizeEvent(QResizeEvent* event)
{
    // The up and down buttons take their size from the style sheet, known once polished.
    if (int const least = twoRowsWidth(); minimumWidth() != least)
        setMinimumWidth(least);
    bool const twoRows = width() < oneRowWidth();
    if (twoRows != m_twoRows)
        arrangeButtons(twoRows);
    QWidget::resizeEvent(event);
    fitColumns();
}

// Gives each visible column but the last the width its texts ask for, or shares out the shortage
// when they do not fit. It runs after rows are inserted, data changes, a column is hidden or
// shown, and the widget is resized.
void BatchListToolWidget::fitColumns()
{
    QHeaderView* const header = m_table->horizontalHeader();
    // Looks for the last visible column, as the stretch goes to that one and not to a hidden one
    // behind it. If this ends at column 0 or there are no columns, there is nothing to set.
    int last = header->count() - 1;
    while (last > 0 && header->isSectionHidden(last))
        --last;
    if (last <= 0)
        return;
    // The narrow columns' least widths, whatever they hold.
    auto const least = [](int column) { return column == 0 ? 30 : column == 2 ? 60 : column == 3 ? 70 : 0; };
    std::vector<int> caption(std::size_t(last), 0), wanted(std::size_t(last), 0);
    // sizeHintForColumn is public in QAbstractItemView but protected in QTableView, so it is
    // called through the base class.
    QAbstractItemView const* const view = m_table;
    int total = 0;
    for (int column = 0; column < last; ++column) {
        if (header->isSectionHidden(column))
            continue;
        caption[std::size_t(column)] = std::max(least(column), header->sectionSizeHint(column));
        wanted[std::size_t(column)] = std::max(caption[std::size_t(column)], view->sizeHintForColumn(column));
        total += wanted[std::size_t(column)];
    }
    // The last column should keep at least its header's width, so that much is taken off first. In
    // a very narrow table the result can be negative, which is why it is raised to 0 below.
    int const room = m_table->viewport()->width() - header->sectionSizeHint(last);
    for (int column = 0; column < last; ++column) {
        if (header->isSectionHidden(column))
            continue;
        // With 600 wanted in total and room for 450, a column wanting 120 gets 120 * 450 / 600 =
        // 90, or 100 if its caption needs that much. Captions can thus add up to more than the
        // room. The qint64 keeps the product from overflowing an int.
        int width = wanted[std::size_t(column)];
        // Too narrow for every text: each column gives up its share, never below its caption.
        if (total > room && total > 0)
            width = std::max(caption[std::size_t(column)], int(qint64(width) * std::max(room, 0) / total));
        if (m_table->columnWidth(column) != width)
            m_table->setColumnWidth(column, width);
    }
}

// Defined here, where GrowlNotifier is a complete type, as deleting it through a std::unique_ptr
// requires.
BatchListToolWidget::~BatchListToolWidget() = default;

// A null object is skipped, and so are preferences of another type. Call this once: the
// connections are not unique, so a second call would make their signals arrive twice.
void BatchListToolWidget::connectTo(QObject* preferences, QObject* viewer, QObject* catcher, QObject*)
{
    if (auto* prefs = qobject_cast<ZarnTovaPreferences*>(preferences)) {
        m_settings = prefs->getTranscodeGuiSettings();
        m_model->setTranscodeSettings(m_settings);
        connect(prefs, &ZarnTovaPreferences::transcodeGuiSettingsChanged, this,
                &BatchListToolWidget::onTranscodeGuiSettingsChanged);
    }
    if (viewer) {
        // The viewer is known only as a QObject, so its slots are matched by name at run time.
        // Renaming exportPaused there gives a warning when connecting, not a compile error.
        connect(m_model, SIGNAL(jobsPaused()), viewer, SLOT(exportPaused()));
        connect(m_model, SIGNAL(jobsAboutToBeResumed()), viewer, SLOT(exportAboutToBeResumed()));
    }
    connect(m_model,
            QOverload<BatchJobPtr, BatchJob::JobStatus, BatchJob::JobStatus>::of(
                &BatchListModel::jobStatusChanged),
            this, &BatchListToolWidget::onJobStatusChanged);
    connect(m_model, &BatchListModel::jobFinished, this, &BatchListToolWidget::jobFinished);
    connect(m_model, &BatchListModel::batchFinished, this, &BatchListToolWidget::onBatchFinished);
    if (viewer)
        connect(m_model, SIGNAL(batchFinished()), viewer, SLOT(exportPaused()));
    BatchManager& manager = BatchManager::Instance();
    connect(m_model, &BatchListModel::jobsResumed, &manager, &BatchManager::cancelTimedPause);
    // Direct, so the model's pause slot has run by the time the manager's signal returns, in
    // whichever thread emits it. Resuming uses the default connection type.
    connect(&manager, &BatchManager::pauseRunningBatchJobs, m_model, &BatchListModel::pauseRunningBatchJobs,
            Qt::DirectConnection);
    connect(&manager, &BatchManager::resumeRunningBatchJobs, m_model,
            &BatchListModel::resumeRunningBatchJobs);
    if (catcher)
        connect(catcher, SIGNAL(addBatchJob(BatchJobPtr)), m_model, SLOT(appendBatchJob(BatchJobPtr)));
}

int BatchListToolWidget::getNumberOfBatchJobs() const
{
    return m_model->getNumberOfActiveBatchJobs();
}

void BatchListToolWidget::abortAndClearJobs(bool force)
{
    // With force the check is skipped and nothing is logged. The model is called either way, as
    // refuse only writes to the log. The comparison relies on the status order, in which queued,
    // running and paused come before Aborted.
    if (!force && !anyJob(*m_model, [](BatchJob const& job) { return job.getStatus() < BatchJob::Aborted; }))
        refuse(QStringLiteral("Abort All"), QStringLiteral("no job is queued, running or paused"));
    m_model->cancelAllBatchJobs(force);
}

void BatchListToolWidget::pauseAllBatchJobs()
{
    m_model->pauseRunningBatchJobs();
}

void BatchListToolWidget::resumeAllBatchJobs()
{
    m_model->resumeRunningBatchJobs();
}

void BatchListToolWidget::clearProcessedJobs()
{
    if (!anyJob(*m_model, [](BatchJob const& job) { return job.getStatus() >= BatchJob::Aborted; }))
        refuse(QStringLiteral("Clear List"), QStringLiteral("no job in the list has ended"));
    m_model->clearProcessedBatchJobs();
}

void BatchListToolWidget::onRender()
{
    if (!anyJob(*m_model, [](BatchJob const& job) { return job.getStatus() == BatchJob::Queued; }))
        refuse(QStringLiteral("Render"), QStringLiteral("no job waits in the list to be rendered"));
    m_model->renderCurrentBatchJobs();
}

void BatchListToolWidget::cancelBatchJob()
{
    // The table allows a single selected row, so the loop runs at most once.
    QModelIndexList const rows = m_table->selectionModel()->selectedRows(0);
    if (rows.isEmpty())
        refuse(QStringLiteral("Cancel"), QStringLiteral("no job is selected"));
    for (QModelIndex const& row : rows) {
        BatchJobPtr const job = m_model->jobAt(row.row());
        if (!job || job->getStatus() >= BatchJob::Aborted)
            refuse(QStringLiteral("Cancel"), jobState(*m_model, row.row()) + QStringLiteral(", it has ended"));
        else
            m_model->cancelBatchJob(row);
    }
}

void BatchListToolWidget::toggleBatchJobPauseState()
{
    // Read first, since a toggle can change the caption through updateWidgetStatus; the log should
    // name the button as the user saw it.
    QString const button = m_pause->text();
    QModelIndexList const rows = m_table->selectionModel()->selectedRows(0);
    if (rows.isEmpty())
        refuse(button, QStringLiteral("no job is selected"));
    for (QModelIndex const& row : rows) {
        BatchJobPtr const job = m_model->jobAt(row.row());
        if (!job || (job->getStatus() != BatchJob::Running && job->getStatus() != BatchJob::Paused))
            refuse(button, jobState(*m_model, row.row()) +
                               QStringLiteral(": only a running job can be paused, and a paused one resumed"));
        else
            m_model->toggleBatchJobPauseState(row);
    }
}

void BatchListToolWidget::setModeSetting(ModeSettings const& mode)
{
    // Column 4 is shown in transcode mode only. Hiding or showing it changes how the width is
    // shared, hence the new fit.
    m_table->setColumnHidden(4, mode != ModeTranscode);
    fitColumns();
}

void BatchListToolWidget::onTranscodeGuiSettingsChanged()
{
    // The button is of use only when jobs wait to be rendered. Without settings it is off too.
    m_render->setEnabled(m_settings && !m_settings->renderImmediately);
}

void BatchListToolWidget::onRowsInserted()
{
    fitColumns();
    emit jobCountChanged(m_model->getNumberOfActiveBatchJobs());
}

void BatchListToolWidget::onRowsRemoved()
{
    emit jobCountChanged(m_model->getNumberOfActiveBatchJobs());
}

void BatchListToolWidget::jobSelected(QModelIndex index)
{
    // An invalid index leaves the remembered row and the buttons as they were.
    if (!index.isValid())
        return;
    m_lastSelected = index.sibling(index.row(), 0);
    updateWidgetStatus(m_model->getSelectedBatchJobStatus(index));
}

void BatchListToolWidget::jobDoubleClicked(QModelIndex index)
{
    if (index.isValid() && m_model->getSelectedBatchJobStatus(index) == BatchJob::Finished)
        launchFileInDefaultApp(index.row());
}

void BatchListToolWidget::launchFileInDefaultApp(int row)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::toNativeSeparators(m_model->getBatchJobFolder(row))));
}

void BatchListToolWidget::onShowInFolder(int row)
{
    ShowInFolder::showInFolder(QDir::toNativeSeparators(m_model->getBatchJobFolder(row)));
}

void BatchListToolWidget::onShowLogFile(int row)
{
    ShowInFolder::showInFolder(QDir::toNativeSeparators(m_model->getBatchJobLogFile(row)));
}

QString BatchListToolWidget::sendToKey(int entry)
{
    switch (entry) {
    case Photoshop:
        return QStringLiteral("photoshop_program");
    case Lightroom:
        return QStringLiteral("lightroom_program");
    case AfterEffects:
        return QStringLiteral("after_effects_program");
    case Premiere:
        return QStringLiteral("premiere_program");
    default:
        return QString();
    }
}

// A program from the settings comes first and AdobeInterop is the fallback. The menu disables
// entries that have no program, so the fallback serves mainly jobFinished, which does not go
// through the menu.
void BatchListToolWidget::sendTo(int entry, QString const& path)
{
    QString const program = sendToProgram(entry);
    if (!program.isEmpty()) {
        // The path is one argument of the program's own; no shell sees it.
        zarn::os::launchDetached(program, {path});
        return;
    }
    switch (entry) {
    case Photoshop:
        AdobeInterop::openInPhotoshop(QStringList{path});
        break;
    case Lightroom:
        AdobeInterop::openInLightroom(QStringList{path});
        break;
    case AfterEffects:
        AdobeInterop::openInAfterEffects(QStringList{path});
        break;
    case Premiere:
        AdobeInterop::openInPremiere(QStringList{path});
        break;
    default:
        break;
    }
}

void BatchListToolWidget::refreshSendTo()
{
    m_table->setSendToAvailable(!sendToProgram(Photoshop).isEmpty(), !sendToProgram(Lightroom).isEmpty(),
                                !sendToProgram(AfterEffects).isEmpty(), !sendToProgram(Premiere).isEmpty());
}

bool BatchListToolWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Of several filters on one object the one installed last runs first, so the Send To flags are
    // fresh before the table builds its menu. The event itself is passed on.
    if (watched == m_table->viewport() && event->type() == QEvent::ContextMenu)
        refreshSendTo();
    return QWidget::eventFilter(watched, event);
}

void BatchListToolWidget::onOpenInPhotoshop(int row)
{
    sendTo(Photoshop, m_model->getBatchJobFolder(row));
}

void BatchListToolWidget::onOpenInLightroom(int row)
{
    sendTo(Lightroom, m_model->getBatchJobFolder(row));
}

void BatchListToolWidget::onOpenInAfterEffects(int row)
{
    sendTo(AfterEffects, m_model->getBatchJobFolder(row));
}

void BatchListToolWidget::onOpenInPremiere(int row)
{
    sendTo(Premiere, m_model->getBatchJobFolder(row));
}

// Moves the selected job and lets the selection follow it, so repeated clicks keep moving the same
// job.
void BatchListToolWidget::moveJob(bool up)
{
    QString const button = up ? QStringLiteral("Move Up") : QStringLiteral("Move Down");
    // m_lastSelected can name a row that is not selected: the model's status signal also runs
    // jobSelected, and clearing the selection leaves the index set. Only a row that is selected
    // now may be moved.
    if (!m_lastSelected.isValid() ||
        !m_table->selectionModel()->isRowSelected(m_lastSelected.row(), QModelIndex())) {
        refuse(button, QStringLiteral("no job is selected"));
        return;
    }
    QModelIndex const moved = up ? m_model->moveBatchJobUpInQueue(m_lastSelected)
                                 : m_model->moveBatchJobDownInQueue(m_lastSelected);
    if (!moved.isValid() || moved == m_lastSelected) {
        refuse(button, jobState(*m_model, m_lastSelected.row()) +
                           (up ? QStringLiteral(": a queued job moves only above another queued job")
                               : QStringLiteral(": a queued job moves only below another queued job")));
        return;
    }
    // selectRow emits no clicked signal, so jobSelected does not run and the index has to be
    // updated here.
    m_lastSelected = moved;
    m_table->selectRow(moved.row());
}

void BatchListToolWidget::moveJobUpInQueue()
{
    moveJob(true);
}

void BatchListToolWidget::moveJobDownInQueue()
{
    moveJob(false);
}

// Running and Paused both enable the one toggle button, captioned with what a click would do,
// while Queued alone enables Up and Down. In any other state the three buttons are off.
void BatchListToolWidget::updateWidgetStatus(BatchJob::JobStatus status)
{
    m_pause->setText(status == BatchJob::Paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
    m_pause->setEnabled(status == BatchJob::Paused || status == BatchJob::Running);
    m_up->setEnabled(status == BatchJob::Queued);
    m_down->setEnabled(status == BatchJob::Queued);
}

void BatchListToolWidget::onClearWidgetStatus()
{
    m_pause->setText(QStringLiteral("Pause"));
    m_pause->setEnabled(false);
    m_up->setEnabled(false);
    m_down->setEnabled(false);
}

void BatchListToolWidget::onBatchFinished()
{
    m_notifier->notify(QStringLiteral("Batch Finished"),
                       QStringLiteral("All current export jobs have finished!"));
}

void BatchListToolWidget::jobFinished(BatchJobPtr job)
{
    if (!job)
        return;
    // The values 2 and 3 belong to the job's open-in mode and differ from SendToEntry, where the
    // same programs are 0 and 1. Other modes send nothing.
    if (int(job->getOpenInMode()) == 2)
        sendTo(Photoshop, job->getFolder());
    else if (int(job->getOpenInMode()) == 3)
        sendTo(Lightroom, job->getFolder());
}

void BatchListToolWidget::onJobStatusChanged(BatchJobPtr job, BatchJob::JobStatus,
                                             BatchJob::JobStatus newStatus)
{
    if (!job)
        return;
    QString const message = QStringLiteral("%1 export job #%2 of %3 finished")
                                .arg(job->getDescription())
                                .arg(job->getJobId())
                                .arg(job->getName());
    // Both error results share one notice with the failure wording; an aborted job gets none.
    if (newStatus == BatchJob::Error || newStatus == BatchJob::FinishedWithError)
        m_notifier->notify(QStringLiteral("Export Error"), message + QStringLiteral(" with error."));
    else if (newStatus == BatchJob::Finished)
        m_notifier->notify(QStringLiteral("Export Finished"), message + QStringLiteral(" successfully!"));
    if (newStatus == BatchJob::Running || newStatus == BatchJob::Paused)
        m_table->scrollToRunningJob(m_model->getBatchJobIndex(job->getJobId()));
    // Every status, the final ones too: a finished row keeps no Pause. The model no longer maps a finished
    // job to its row, so the selected row is matched by the job's id.
    for (QModelIndex const& selected : m_table->selectionModel()->selectedRows(0))
        if (m_model->data(selected).toInt() == job->getJobId())
            updateWidgetStatus(newStatus);
    // The queue has written the job's line to the batch log.
    if (newStatus >= BatchJob::Aborted && newStatus <= BatchJob::Finished)
        emit jobCountChanged(m_model->getNumberOfActiveBatchJobs());
}

QString BatchListToolWidget::batchLogFolder()
{
    return BatchListModel::batchLogFolder();
}

QString BatchListToolWidget::batchLogFile(QDate const& date)
{
    return BatchListModel::batchLogFile(date);
}

QString BatchListToolWidget::batchLogLine(BatchJob const& job, QTime const& time)
{
    return BatchListModel::batchLogLine(job, time);
}

// The job is passed on by reference, so a null pointer has to be dropped here before it is
// dereferenced.
void BatchListToolWidget::updateBatchListFile(BatchJobPtr job)
{
    if (job)
        BatchListModel::updateBatchListFile(*job);
}
