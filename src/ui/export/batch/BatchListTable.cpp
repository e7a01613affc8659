/*
 * Turns mouse input on the job table into signals that carry a row or an index, and leaves the
 * work on the jobs to the listener. The context menu stores the clicked row in the data of its
 * actions, and the relay set up in the constructor reads it back when an action fires. Presses go
 * through selectThroughStatusCell first, so QTableView handles only those it declines. Facts about
 * a job come from the model cast to BatchListModel; with another model the lookups answer false or
 * an empty text.
 */
#include "ui/export/batch/BatchListTable.h"

#include "export/jobs/BatchListModel.h"
#include "ui/widgets/TovaMenu.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>

BatchListTable::BatchListTable(QWidget* parent)
    : QTableView(parent),
      m_showInFolder(new QAction(QStringLiteral("Show in Folder"), this)),
      m_showLogFile(new QAction(QStringLiteral("Show Log in Folder"), this)),
      m_photoshop(new QAction(QStringLiteral("PS"), this)),
      m_lightroom(new QAction(QStringLiteral("Lr"), this)),
      m_afterEffects(new QAction(QStringLiteral("AE"), this)),
      m_premiere(new QAction(QStringLiteral("Pr"), this))
{
    // The actions belong to the table and are reused by successive menus, so each is connected
    // once here and gets its row afresh before a menu opens.
    auto relay = [this](QAction* action, void (BatchListTable::*signal)(int)) {
        connect(action, &QAction::triggered, this, [this, action, signal] { emit(this->*signal)(action->data().toInt()); });
    };
    relay(m_showInFolder, &BatchListTable::showInFolderClicked);
    relay(m_showLogFile, &BatchListTable::showLogFileClicked);
    relay(m_photoshop, &BatchListTable::openInPhotoshopClicked);
    relay(m_lightroom, &BatchListTable::openInLightroomClicked);
    relay(m_afterEffects, &BatchListTable::openInAfterEffectsClicked);
    relay(m_premiere, &BatchListTable::openInPremiereClicked);
    // A scroll bar's actions come from the user (wheel, keys, drags, clicks), never from scrollTo.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] { m_userMoved = true; });
}

void BatchListTable::scrollToRunningJob(QModelIndex const& index)
{
    if (!model() || model()->rowCount() == 0)
        m_userMoved = false;
    if (!m_userMoved && index.isValid())
        scrollTo(index);
}

void BatchListTable::setSendToAvailable(bool photoshop, bool lightroom, bool afterEffects, bool premiere)
{
    m_sendTo[0] = photoshop;
    m_sendTo[1] = lightroom;
    m_sendTo[2] = afterEffects;
    m_sendTo[3] = premiere;
}

// Only Finished counts: a job that finished with an error gets no Send To menu.
bool BatchListTable::isBatchFinished(QModelIndex const& index) const
{
    auto const* batch = qobject_cast<BatchListModel const*>(model());
    return batch && index.isValid() && batch->getSelectedBatchJobStatus(index) == BatchJob::Finished;
}

QString BatchListTable::getBatchDescription(QModelIndex const& index) const
{
    auto const* batch = qobject_cast<BatchListModel const*>(model());
    return batch ? batch->getBatchJobDescription(index.row()) : QString();
}

bool BatchListTable::hasLogFile(int row) const
{
    auto const* batch = qobject_cast<BatchListModel const*>(model());
    return batch && !batch->getBatchJobLogFile(row).isEmpty();
}

void BatchListTable::contextMenuEvent(QContextMenuEvent* event)
{
    // exec runs its own event loop, so another context menu event can arrive while this menu is
    // open. It is dropped, since it would overwrite the row stored in the shared actions.
    if (m_menuOpen)
        return;
    QModelIndex const index = indexAt(event->pos());
    if (!index.isValid())
        return;
    m_menuOpen = true;
    int const row = index.row();
    TovaMenu menu;
    if (isBatchFinished(index)) {
        for (QAction* action : {m_photoshop, m_lightroom, m_afterEffects, m_premiere})
            action->setData(row);
        TovaMenu* const sendTo = new TovaMenu(QStringLiteral("Send To"), &menu);
        sendTo->addAction(m_photoshop);
        sendTo->addAction(m_lightroom);
        sendTo->addAction(m_afterEffects);
        sendTo->addAction(m_premiere);
        menu.addMenu(sendTo);
        menu.addSeparator();
        QString const description = getBatchDescription(index);
        // What can be sent is read from the job's description. BWF, VOLTRun or FCPXML turns off
        // all four entries; K7Q turns off only Photoshop and Lightroom, so After Effects and
        // Premiere still follow m_sendTo.
        bool const noMedia = !description.contains(QLatin1String("BWF")) &&
                             !description.contains(QLatin1String("VOLTRun")) &&
                             !description.contains(QLatin1String("FCPXML"));
        bool const noRaw = noMedia && !description.contains(QLatin1String("K7Q"));
        m_photoshop->setEnabled(noRaw && m_sendTo[0]);
        m_lightroom->setEnabled(noRaw && m_sendTo[1]);
        m_afterEffects->setEnabled(noMedia && m_sendTo[2]);
        m_premiere->setEnabled(noMedia && m_sendTo[3]);
    }
    m_showInFolder->setData(row);
    m_showLogFile->setData(row);
    menu.addAction(m_showInFolder);
    menu.addSeparator();
    if (hasLogFile(row))
        menu.addAction(m_showLogFile);
    menu.exec(QCursor::pos());
    m_menuOpen = false;
}

bool BatchListTable::selectThroughStatusCell(QMouseEvent* event, bool doubleClick)
{
    QModelIndex const index = indexAt(event->pos());
    if (!index.isValid()) {
        clearSelection();
        emit clearWidgetStatus();
        return true;
    }
    // Column 7 is the Status column. Presses on other columns go to QTableView, which selects the
    // row and emits clicked or doubleClicked itself.
    if (index.column() != 7)
        return false;
    // Select without Clear adds to the selection, so the old row has to go first.
    clearSelection();
    QModelIndex const first = index.sibling(index.row(), 0);
    selectionModel()->select(first, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (doubleClick)
        emit jobDoubleClickedSig(first);
    else
        emit jobSelectedSig(first);
    return true;
}

void BatchListTable::mousePressEvent(QMouseEvent* event)
{
    if (!selectThroughStatusCell(event, false))
        QTableView::mousePressEvent(event);
}

void BatchListTable::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!selectThroughStatusCell(event, true))
        QTableView::mouseDoubleClickEvent(event);
}
