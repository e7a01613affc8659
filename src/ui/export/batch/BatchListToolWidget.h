#pragma once

#include "export/jobs/BatchJob.h"

#include <QDateTime>
#include <QModelIndex>
#include <QWidget>

#include <boost/shared_ptr.hpp>

#include <memory>

class QHBoxLayout;

class BatchListModel;
class BatchListTable;
class TovaPushButton;
class TranscodeGuiSettings;
enum ModeSettings : int;
namespace GrowlNotification {
class GrowlNotifier;
}

// The batch render panel: a view of the export queue (BatchListModel) with its buttons and context menu,
// and notifications when jobs end. The queue itself writes the daily batch log.
class BatchListToolWidget : public QWidget
{
    Q_OBJECT
public:
    explicit BatchListToolWidget(QWidget* parent = nullptr);
    ~BatchListToolWidget() override;
    // As narrow as the buttons in two rows.
    QSize minimumSizeHint() const override;

    // The preferences, the viewer window and the job catcher; the fourth object is not used.
    void connectTo(QObject* preferences, QObject* viewer, QObject* catcher, QObject* unused = nullptr);
    int getNumberOfBatchJobs() const;

    BatchListModel* model() const { return m_model; }
    BatchListTable* table() const { return m_table; }

    // The settings keys (group "send_to") naming the programs of the four "Send To" entries.
    static QString sendToKey(int entry);
    // The queue's batch log: its folder, its file for a date, and one line of it.
    static QString batchLogFolder();
    static QString batchLogFile(QDate const& date);
    static QString batchLogLine(BatchJob const& job, QTime const& time);

signals:
    void jobCountChanged(int count);

public slots:
    void abortAndClearJobs(bool force = false);
    void pauseAllBatchJobs();
    void resumeAllBatchJobs();
    void clearProcessedJobs();
    void onRender();
    void cancelBatchJob();
    void toggleBatchJobPauseState();
    void setModeSetting(ModeSettings const& mode);
    void onTranscodeGuiSettingsChanged();
    void onRowsInserted();
    void onRowsRemoved();
    void jobSelected(QModelIndex index);
    void jobDoubleClicked(QModelIndex index);
    void launchFileInDefaultApp(int row);
    void onShowInFolder(int row);
    void onShowLogFile(int row);
    void onOpenInPhotoshop(int row);
    void onOpenInLightroom(int row);
    void onOpenInAfterEffects(int row);
    void onOpenInPremiere(int row);
    void moveJobUpInQueue();
    void moveJobDownInQueue();
    void updateWidgetStatus(BatchJob::JobStatus status);
    void onClearWidgetStatus();
    void onBatchFinished();
    void jobFinished(BatchJobPtr job);
    void onJobStatusChanged(BatchJobPtr job, BatchJob::JobStatus oldStatus, BatchJob::JobStatus newStatus);
    void updateBatchListFile(BatchJobPtr job);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The buttons in one row where they fit; in a narrow side Cancel, Abort All and Clear List go to a
    // second row, so that none covers another.
    void arrangeButtons(bool twoRows);
    // Every column but the last as wide as its caption and its texts need, the last taking the rest; where
    // the table is too narrow for that, the columns share what there is.
    void fitColumns();
    int oneRowWidth() const;
    int twoRowsWidth() const;
    // Starts the program the entry's setting names with the path; without one the path goes to the
    // scripting layer, which writes and logs its script.
    void sendTo(int entry, QString const& path);
    void refreshSendTo();
    void moveJob(bool up);

    BatchListTable* m_table;
    BatchListModel* m_model;
    TovaPushButton* m_up;
    TovaPushButton* m_down;
    TovaPushButton* m_render;
    TovaPushButton* m_pause;
    TovaPushButton* m_cancel;
    TovaPushButton* m_abortAll;
    TovaPushButton* m_clear;
    QHBoxLayout* m_buttonRow;
    QHBoxLayout* m_secondRow;
    bool m_twoRows = false;
    QModelIndex m_lastSelected;
    boost::shared_ptr<TranscodeGuiSettings> m_settings;
    std::unique_ptr<GrowlNotification::GrowlNotifier> m_notifier;
};
