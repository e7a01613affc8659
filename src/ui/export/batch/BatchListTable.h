#pragma once

#include <QTableView>

class QAction;

// The job table of the batch list: whole-row selection even through the unselectable Status cell, and the
// context menu that reveals a job's output or log and sends finished output to other applications.
class BatchListTable : public QTableView
{
    Q_OBJECT
public:
    explicit BatchListTable(QWidget* parent = nullptr);

    bool isBatchFinished(QModelIndex const& index) const;
    QString getBatchDescription(QModelIndex const& index) const;
    bool hasLogFile(int row) const;

    // Brings a newly running job's row into view, unless the user has moved the list since it last
    // emptied: the row under the user's pointer must not change on its own.
    void scrollToRunningJob(QModelIndex const& index);
    bool userMovedList() const { return m_userMoved; }

    // Which "Send To" entries have a program to start; entries without one are shown disabled.
    void setSendToAvailable(bool photoshop, bool lightroom, bool afterEffects, bool premiere);

signals:
    void showInFolderClicked(int row);
    void showLogFileClicked(int row);
    void openInPhotoshopClicked(int row);
    void openInLightroomClicked(int row);
    void openInAfterEffectsClicked(int row);
    void openInPremiereClicked(int row);
    void clearWidgetStatus();
    void jobSelectedSig(QModelIndex index);
    void jobDoubleClickedSig(QModelIndex index);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // True when the press was taken here (no row, or the Status cell).
    bool selectThroughStatusCell(QMouseEvent* event, bool doubleClick);

    QAction* m_showInFolder;
    QAction* m_showLogFile;
    QAction* m_photoshop;
    QAction* m_lightroom;
    QAction* m_afterEffects;
    QAction* m_premiere;
    bool m_menuOpen = false;
    bool m_userMoved = false;
    bool m_sendTo[4] = {true, true, true, true};
};
