/*
 * Runs the update check from the request to the installed download, as a chain of signals between
 * non-modal windows. The constructor sets up the feed reader, and checkForUpdates starts a fetch
 * that ends in onRssDownloaded or onRssReadError. A newer version opens the notification, whose
 * answer may lead to the download dialog. m_busy is held from the start of a check until the last
 * window of an offer has ended, so each way out must release it. The timer rests while a
 * notification, a "no updates" box or a download is open, and the handlers that end them without
 * an installation start it again.
 */
#include "ui/prefs/UpdateChecker.h"

#include "core/Logger.h"
#include "core/TovaSettings.h"
#include "prefs/RSSNetworkConnection.h"
#include "prefs/RSSReader.h"
#include "prefs/VersionParser.h"
#include "prefs/ZarnUpdaterSettings.h"
#include "prefs/ZarnVersion.h"
#include "prefs/keys/ZarnPreferenceKeys.h"
#include "prefs/update/UpdateSignature.h"
#include "ui/prefs/DownloadDialog.h"
#include "ui/prefs/UpdateNotification.h"
#include "ui/widgets/TovaMessageBox.h"

#include <QAction>
#include <QApplication>
#include <QRegularExpression>
#include <QSplashScreen>
#include <QTimer>
#include <QUrlQuery>

#include <sys/utsname.h>

#include <utility>

using namespace ZarnPreferences;

// Parts the kernel release lacks become 0: "5.15-generic" gives "linux5.15.0-x64". If uname fails
// or the release does not begin with a number, all three are 0.
QString UpdateChecker::osQueryValue()
{
    utsname system{};
    int numbers[3] = {0, 0, 0};
    if (::uname(&system) == 0) {
        QRegularExpressionMatch const match =
            QRegularExpression(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"))
                .match(QString::fromLatin1(system.release));
        for (int i = 0; i < 3; ++i)
            numbers[i] = match.captured(i + 1).toInt();
    }
    return QStringLiteral("linux%1.%2.%3-x64").arg(numbers[0]).arg(numbers[1]).arg(numbers[2]);
}

UpdateChecker::UpdateChecker(boost::shared_ptr<ZarnUpdaterSettings> settings, QAction* checkAction,
                             QString const& appName, QSplashScreen* splash, QWidget* parent)
    : QObject(parent), m_appName(appName), m_parent(parent), m_checkAction(checkAction),
      m_settings(std::move(settings))
{
    // Returning here leaves m_reader and m_timer null, which checkForUpdates, startTimer and
    // stopTimer accept, so the object can still be called but does nothing.
    int const kind = ZarnVersion::getFeedType();
    if (kind == ZarnVersion::NoUpdater || !m_settings)
        return;
    {
        TovaSettings store;
        m_settings->loadSettings(store);
    }
    bool const firstLaunch = m_settings->isFirstLaunch();

    QString const address = kind == ZarnVersion::BetaFeed      ? ZarnVersion::betaUpdateUrl()
                            : kind == ZarnVersion::ReleaseFeed ? ZarnVersion::updateUrl()
                                                               : QString();
    QUrl url = address.isEmpty() ? QUrl() : QUrl::fromUserInput(address);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("os"), osQueryValue());
    // Replaces any query the configured address already has.
    url.setQuery(query);
    // The address is tested as well, because a URL that holds nothing but the query added above is
    // no longer empty and counts as valid.
    if (address.isEmpty() || !url.isValid()) {
        // Nothing to ask: the menu entry says so rather than doing nothing.
        if (m_checkAction)
            connect(m_checkAction, &QAction::triggered, this, &UpdateChecker::explainNoFeed);
        return;
    }
    m_feedUrl = url;

    auto* connection = new RSSNetworkConnection(url);
    m_reader = new RSSReader(connection);
    // The reader passes on the errors of every connection it uses, also after a redirect item.
    connect(m_reader, &RSSReader::errorReadingFeed, this, &UpdateChecker::onRssReadError);
    connect(m_reader, &RSSReader::rssReady, this, &UpdateChecker::onRssDownloaded);
    if (m_checkAction)
        connect(m_checkAction, &QAction::triggered, this, &UpdateChecker::checkForUpdates);

    // The first launch is only recorded: no question is asked and no timer starts. The menu entry
    // is already connected, so a check by hand works.
    if (firstLaunch) {
        m_settings->setLaunched();
        TovaSettings store;
        m_settings->saveSettings(store);
        return;
    }
    if (!m_settings->userAskedAboutUpdates()) {
        // The splash screen must go first, or it could cover the question that blocks start-up.
        if (splash && m_parent)
            splash->finish(m_parent);
        TovaYesNoMessageBox question(
            tr("Would you like %1 to automatically check for updates?").arg(m_appName),
            tr("Check for updates?"), m_parent);
        int const answer = question.exec();
        // Saved for either answer, so that a refusal is not followed by the same question at the
        // next start. Only the result 1 turns automatic checks on.
        m_settings->setUserAskedAboutUpdates();
        m_settings->setUpdatesEnabled(answer == 1);
        TovaSettings store;
        m_settings->saveSettings(store);
    }
    if (m_settings->updatesEnabled())
        initialize();
}

// The windows are deleted at once. Those already given to dropWindow have a null pointer here, so
// nothing is deleted twice.
UpdateChecker::~UpdateChecker()
{
    stopTimer();
    delete m_timer;
    delete m_reader;
    delete m_noUpdateBox;
    delete m_notification;
    delete m_downloadDialog;
}

bool UpdateChecker::isTimerRunning() const
{
    return m_timer && m_timer->isActive();
}

// Any earlier timer is replaced, so that only one ticks. A tick each minute does not mean a fetch
// each minute: checkForUpdates decides whether enough time has passed. The single shot brings the
// first try forward to five seconds.
void UpdateChecker::initialize()
{
    stopTimer();
    delete m_timer;
    m_timer = new QTimer(this);
    m_timer->setInterval(tickMs);
    connect(m_timer, &QTimer::timeout, this, &UpdateChecker::checkForUpdates);
    startTimer();
    QTimer::singleShot(firstCheckMs, this, &UpdateChecker::checkForUpdates);
}

// Does nothing when no timer was created, as with automatic checks turned off, so the handlers can
// call it without testing the setting.
void UpdateChecker::startTimer()
{
    if (m_timer && !m_timer->isActive()) {
        m_timer->start();
        Logger::Instance().log(11, "Update Timer Started");
    }
}

void UpdateChecker::stopTimer()
{
    if (m_timer && m_timer->isActive()) {
        m_timer->stop();
        Logger::Instance().log(11, "Update Timer Stopped");
    }
}

// Serves the menu action and the timer alike and tells them apart by the sender. A request by the
// user skips the waiting time, and while one is unanswered the timer's ticks skip it too. Other
// ticks fetch only when the last successful check is old enough. A call during a running check is
// dropped.
void UpdateChecker::checkForUpdates()
{
    if (!m_reader)
        return;
    if (m_busy) {
        Logger::Instance().log(2, "Update check already in progress.");
        return;
    }
    m_busy = true;
    if (qobject_cast<QAction*>(sender())) {
        m_askedByUser = true;
        m_reportFeedError = true;
        m_reader->fetch();
        return;
    }
    if (m_askedByUser) {
        m_reader->fetch();
        return;
    }
    QDateTime last;
    {
        TovaSettings store;
        store.beginGroup(updateGroup);
        last = store.value(lastUpdate_key).toDateTime();
        store.endGroup();
    }
    // Without a stored time the fetch goes ahead at once.
    if (last.isValid()) {
        QDateTime const current = now();
        // Both gaps must have passed, so the longer one decides. After a check at 10:00, an
        // interval of 30 minutes still waits until 11:00 because of the one-hour minimum, and an
        // interval of 24 hours waits until 10:00 the next day.
        if (current < last.addMSecs(minimumGapMs) || current < last.addMSecs(m_settings->updateInterval())) {
            // No fetch follows, so no signal would release the flag; left set, it would block
            // every later check.
            m_busy = false;
            return;
        }
    }
    m_reader->fetch();
}

void UpdateChecker::onRssDownloaded()
{
    m_reportFeedError = false;
    QString ignored;
    {
        TovaSettings store;
        store.sync();
        store.beginGroup(updateGroup);
        // The time is stored only when a feed arrived. After a read error it stays as it was, so
        // the next tick may try again.
        store.setValue(lastUpdate_key, now());
        ignored = store.value(ignoredVersion_key).toString();
        store.endGroup();
    }
    QString const running = QCoreApplication::applicationVersion();
    AppVersion latest = m_reader->getLatestVersion();
    int const major = VersionParser::parseMajorVersion(running);
    int const minor = VersionParser::parseMinorVersion(running);
    int const latestMajor = VersionParser::parseMajorVersion(latest.version);
    int const latestMinor = VersionParser::parseMinorVersion(latest.version);
    // With no ignored version stored, the test ends before an empty text is parsed.
    bool const ignoredOne =
        !ignored.isEmpty() &&
        VersionParser::isIgnoredVersion(latestMajor, latestMinor, VersionParser::parseMajorVersion(ignored),
                                        VersionParser::parseMinorVersion(ignored));
    if (VersionParser::isNewerVersion(major, minor, latestMajor, latestMinor) && !ignoredOne) {
        // m_busy stays set on this path; the handlers of the notification or the download release
        // it.
        displayUpdateAvailable(latest);
        return;
    }
    // Only a user who asked is told that there is nothing new, which includes a newer version they
    // chose to ignore. Timer checks end silently.
    if (m_askedByUser)
        displayNoUpdateAvaliable();
    m_busy = false;
}

void UpdateChecker::displayUpdateAvailable(AppVersion& version)
{
    stopTimer();
    m_askedByUser = false;
    m_notification = new UpdateNotification(version, m_parent);
    m_notification->setModal(false);
    // The version passed in is a local of onRssDownloaded, and show() returns at once. The copy is
    // what the download and the "ignore" answer read later.
    m_offered = version;
    Logger& logger = Logger::Instance();
    logger.log(11, "Title: %s", version.title.toLocal8Bit().constData());
    logger.log(11, "Release Notes URL: %s", version.releaseNotesUrl.toString().toLocal8Bit().constData());
    logger.log(11, "Release Date: %s", version.releaseDate.toLocal8Bit().constData());
    logger.log(11, "Download URL: %s", version.downloadUrl.toString().toLocal8Bit().constData());
    logger.log(11, "Version: %s", version.version.toLocal8Bit().constData());
    connect(m_notification, &QDialog::accepted, this, &UpdateChecker::onUpdateNotificationAccepted);
    connect(m_notification, &QDialog::rejected, this, &UpdateChecker::onUpdateNotificationRejected);
    m_notification->show();
}

void UpdateChecker::displayNoUpdateAvaliable()
{
    stopTimer();
    m_askedByUser = false;
    m_noUpdateBox = new TovaMessageBox(tr("There are no updates available at this time."),
                                       tr("No Updates Available"), m_parent);
    m_noUpdateBox->setModal(false);
    connect(m_noUpdateBox, &QDialog::finished, this, &UpdateChecker::onNoUpdatesAvailableClosed);
    m_noUpdateBox->show();
}

void UpdateChecker::onNoUpdatesAvailableClosed()
{
    dropWindow(m_noUpdateBox);
    startTimer();
}

// Called from handlers of the window's own signals, so the window must survive until control is
// back in the event loop; hence deleteLater instead of delete. Disconnecting first keeps further
// signals from reaching the checker, and the reference lets the member itself become null.
template <class Window> void UpdateChecker::dropWindow(Window*& window)
{
    if (!window)
        return;
    window->disconnect(this);
    window->deleteLater();
    window = nullptr;
}

void UpdateChecker::dropNotification()
{
    dropWindow(m_notification);
}

void UpdateChecker::onUpdateNotificationAccepted()
{
    // The dialog is accepted for more than one answer, so the choice has to be read from the
    // notification, and before it is dropped below.
    int const answer = m_notification ? m_notification->getResult() : UpdateNotification::RemindMeLater;
    if (answer == UpdateNotification::InstallUpdate) {
        // On this branch doDownload takes over the busy flag and the timer, so neither is touched
        // here.
        doDownload();
    } else {
        if (answer == UpdateNotification::IgnoreThisVersion) {
            TovaSettings store;
            store.beginGroup(updateGroup);
            store.setValue(ignoredVersion_key, m_offered.version);
            store.endGroup();
            store.sync();
        }
        // Being reminded later needs no stored mark: the check time was just saved, so the timer
        // brings the offer back after the usual gap.
        startTimer();
        m_busy = false;
    }
    dropNotification();
}

// Closing the notification counts as being reminded later: nothing is stored about the version.
void UpdateChecker::onUpdateNotificationRejected()
{
    dropNotification();
    startTimer();
    m_busy = false;
}

// The box deletes itself when closed, so no member points to it and the timer need not wait for
// it.
void UpdateChecker::tellUpdateNotInstalled(QString const& why)
{
    auto* const box = new TovaMessageBox(tr("The update was not installed. %1").arg(why), tr("Software Update"),
                                         m_parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

void UpdateChecker::doDownload()
{
    // Nothing downloaded can be installed without a key to check it with: nothing is fetched.
    if (UpdateSignature::configuredPublicKey().isEmpty()) {
        tellUpdateNotInstalled(tr("No key to check downloads with is set, so nothing downloaded can be "
                                  "installed. Install newer versions from the installer you were given."));
        // No dialog will open whose end could restart the timer and release the flag, so both
        // happen here.
        startTimer();
        m_busy = false;
        return;
    }
    stopTimer();
    m_downloadDialog = new DownloadDialog(m_offered, m_parent);
    m_downloadDialog->setModal(false);
    connect(m_downloadDialog, &QDialog::accepted, this, &UpdateChecker::onDownloadDialogSuccess);
    connect(m_downloadDialog, &QDialog::rejected, this, &UpdateChecker::onDownloadDialogError);
    m_downloadDialog->show();
}

void UpdateChecker::dropDownloadDialog()
{
    dropWindow(m_downloadDialog);
}

void UpdateChecker::onDownloadDialogSuccess()
{
    dropDownloadDialog();
    m_busy = false;
    // The update is in place, so the running program is asked to close. It comes last because
    // windows react to the request, and by then the dialog is dropped and the flag released.
    QApplication::closeAllWindows();
}

void UpdateChecker::onDownloadDialogError()
{
    // A failure is said where the user looks, not only in the log; a dialog the user closed says nothing.
    if (m_downloadDialog && m_downloadDialog->failed())
        tellUpdateNotInstalled(m_downloadDialog->statusText());
    dropDownloadDialog();
    Logger::Instance().log(1, "An error occurred while downloading the update");
    startTimer();
    m_busy = false;
}

// Connected to the menu entry in place of checkForUpdates when there is no usable address. The
// single arg call fills both places where the name appears.
void UpdateChecker::explainNoFeed()
{
    auto* const box = new TovaMessageBox(
        tr("%1 cannot check for updates: no update server is set up for this installation. Ask whoever "
           "installed %1 on this computer to set one up, or install newer versions yourself from the "
           "installer you were given.")
            .arg(m_appName),
        tr("Check for updates"), m_parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

void UpdateChecker::onRssReadError()
{
    // Stopping and starting again begins a new interval, so the next try comes a full minute after
    // the error.
    stopTimer();
    m_busy = false;
    startTimer();
    // The user who asked hears once why nothing came; the retries on the timer stay quiet.
    if (!std::exchange(m_reportFeedError, false))
        return;
    QString const why =
        m_reader && m_reader->replyHeldNoFeed()
            ? tr("The update server answered, but not with an update feed, so no update could be checked for. "
                 "Please try again later, or tell whoever set up the update server.")
            : tr("The update server could not be reached. Please try again later.");
    auto* const box = new TovaMessageBox(why, tr("Check for updates"), m_parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}
