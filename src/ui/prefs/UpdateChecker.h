#pragma once

#include "prefs/AppVersion.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <boost/shared_ptr.hpp>

#include <functional>

class DownloadDialog;
class QAction;
class QSplashScreen;
class QTimer;
class QWidget;
class RSSReader;
class TovaMessageBox;
class UpdateNotification;
class ZarnUpdaterSettings;

// Checks the update feed on a timer and on the "Check for updates..." action, and offers a newer version
// than the running one unless the user chose to ignore it.
class UpdateChecker : public QObject
{
    Q_OBJECT

public:
    static constexpr int tickMs = 60000;
    static constexpr int firstCheckMs = 5000;
    static constexpr qint64 minimumGapMs = 3600000;

    UpdateChecker(boost::shared_ptr<ZarnUpdaterSettings> settings, QAction* checkAction, QString const& appName,
                  QSplashScreen* splash, QWidget* parent);
    ~UpdateChecker() override;

    // The feed's "os" query value: the system's name and the running kernel's three numbers, for example
    // "linux6.1.0-x64".
    static QString osQueryValue();
    // The clock the gates and "last_update" use; the system clock unless replaced.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    bool isBusy() const { return m_busy; }
    bool isTimerRunning() const;
    QUrl feedUrl() const { return m_feedUrl; }

public slots:
    void checkForUpdates();

private slots:
    void onRssDownloaded();
    void onRssReadError();
    // The menu entry of a build without an update server: says why nothing can be checked.
    void explainNoFeed();
    void onNoUpdatesAvailableClosed();
    void onUpdateNotificationAccepted();
    void onUpdateNotificationRejected();
    void onDownloadDialogSuccess();
    void onDownloadDialogError();

private:
    void initialize();
    void startTimer();
    void stopTimer();
    void displayUpdateAvailable(AppVersion& version);
    void displayNoUpdateAvaliable();
    void doDownload();
    // Says in a window of its own why an update was not installed.
    void tellUpdateNotInstalled(QString const& why);
    // Disconnects a window the checker opened and schedules its deletion.
    template <class Window> void dropWindow(Window*& window);
    void dropNotification();
    void dropDownloadDialog();
    QDateTime now() const { return m_clock(); }

    QString m_appName;
    QWidget* m_parent;
    QAction* m_checkAction;
    boost::shared_ptr<ZarnUpdaterSettings> m_settings;
    QTimer* m_timer = nullptr;
    RSSReader* m_reader = nullptr;
    bool m_askedByUser = false;
    // A check the user asked for that has not yet said how it ended.
    bool m_reportFeedError = false;
    bool m_busy = false;
    TovaMessageBox* m_noUpdateBox = nullptr;
    UpdateNotification* m_notification = nullptr;
    DownloadDialog* m_downloadDialog = nullptr;
    AppVersion m_offered;
    QUrl m_feedUrl;
    std::function<QDateTime()> m_clock = [] { return QDateTime::currentDateTimeUtc(); };
};
