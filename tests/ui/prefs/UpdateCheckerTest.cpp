/*
 * Follows an update check from the menu action or checkForUpdates through a local feed server to
 * what ends it: a notification, a message box or nothing visible. Tests store the launch and
 * interval settings first and only then call make(), because the checker may ask its question
 * while it is being built. settle() then runs the event loop until the check is over or an offer
 * is open. Results are read from the visible children of the fixture's window, the stored settings
 * and the server's count of requests.
 */
#include "ui/prefs/UpdateChecker.h"

#include "prefs/LogCapture.h"
#include "prefs/ZarnUpdaterSettings.h"
#include "ui/prefs/DownloadDialog.h"
#include "ui/prefs/UpdateNotification.h"
#include "ui/prefs/UpdateUiFixture.h"
#include "ui/widgets/TovaMessageBox.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>

#include <boost/make_shared.hpp>

#include <memory>

namespace {

class UpdateCheckerTest : public UpdateUiFixture
{
public:
    void store(QString const& key, QVariant const& value) { UpdateTestSettings::set(key, value); }
    // Opens the settings anew at each call, so it sees what the checker wrote. A key that was
    // never stored gives an invalid QVariant, which the tests of failed checks rely on.
    QVariant stored(QString const& key)
    {
        TovaSettings settings;
        settings.beginGroup(ZarnPreferences::updateGroup);
        return settings.value(key);
    }
    // A launch after the first, with automatic checks switched on at the interval.
    void enabled(int interval)
    {
        store(ZarnPreferences::firstLaunch_key, false);
        store(ZarnPreferences::userAskedAboutUpdates_key, true);
        store(ZarnPreferences::updatesEnabled_key, true);
        store(ZarnPreferences::interval_key, interval);
    }
    // The clock goes in after construction, so whatever the constructor does is not subject to it.
    // The checker is given the fixture's action and window, and the clock reads a member, so it
    // must not outlive the test.
    std::unique_ptr<UpdateChecker> make()
    {
        auto checker = std::make_unique<UpdateChecker>(updater, &action, "Pellix Pro", nullptr, &window);
        checker->setClock([this] { return clock; });
        return checker;
    }
    // Windows that were closed but not yet deleted are still children, hence the look at
    // isVisible. Null if none is showing.
    template <class T> T* shown()
    {
        for (T* widget : window.findChildren<T*>())
            if (widget->isVisible())
                return widget;
        return nullptr;
    }
    // An open notification keeps the checker busy, so waiting for isBusy alone would run into the
    // five seconds whenever an update is offered. False means that the time ran out.
    bool settle(UpdateChecker& checker)
    {
        return QTest::qWaitFor([&] { return !checker.isBusy() || shown<UpdateNotification>(); }, 5000);
    }

    // Stands still, so a stored check time can be compared exactly.
    QDateTime clock = QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
    boost::shared_ptr<ZarnUpdaterSettings> updater = boost::make_shared<ZarnUpdaterSettings>();
    QWidget window;
    QAction action{"Check for updates...", nullptr};
};

} // namespace

TEST_F(UpdateCheckerTest, TheFeedQueryNamesThisSystem)
{
    // Three numbers between linux and -x64, as in linux1.2.3-x64; the test holds only on such a
    // system.
    EXPECT_TRUE(
        QRegularExpression("^linux\\d+\\.\\d+\\.\\d+-x64$").match(UpdateChecker::osQueryValue()).hasMatch())
        << UpdateChecker::osQueryValue().toStdString();
    auto const checker = make();
    EXPECT_EQ(checker->feedUrl().query(), "os=" + UpdateChecker::osQueryValue());
}

TEST_F(UpdateCheckerTest, TheFirstLaunchAsksNothingButTheMenuStillChecks)
{
    serveFeed({"60.24"});
    // Armed although no question is expected: answered staying 0 shows that none came.
    answerNextModal(1);
    auto const checker = make();
    EXPECT_EQ(answered, 0);
    EXPECT_EQ(stored(ZarnPreferences::firstLaunch_key).toBool(), false);
    EXPECT_FALSE(checker->isTimerRunning());
    action.trigger();
    ASSERT_TRUE(settle(*checker));
    EXPECT_EQ(server.hits(feedPath), 1);
    TovaMessageBox* box = shown<TovaMessageBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "There are no updates available at this time.");
}

TEST_F(UpdateCheckerTest, TheSecondLaunchAsksOnceAndStoresTheAnswer)
{
    for (int answer : {0, 1}) {
        SCOPED_TRACE(answer);
        // Put back for each answer, because the round before has stored that the question was
        // asked.
        store(ZarnPreferences::firstLaunch_key, false);
        store(ZarnPreferences::userAskedAboutUpdates_key, false);
        answered = 0;
        answerNextModal(answer);
        auto const checker = make();
        // The question comes up inside make(), so it is already answered here.
        EXPECT_EQ(answered, 1);
        EXPECT_EQ(stored(ZarnPreferences::userAskedAboutUpdates_key).toBool(), true);
        EXPECT_EQ(stored(ZarnPreferences::updatesEnabled_key).toBool(), answer == 1);
        EXPECT_EQ(checker->isTimerRunning(), answer == 1);
    }
    // Asked once: a third launch asks nothing.
    answered = 0;
    // The last round left the question marked as asked, and this launch does not reset it.
    answerNextModal(0);
    auto const third = make();
    QTest::qWait(100);
    EXPECT_EQ(answered, 0);
    if (QApplication::activeModalWidget())
        QApplication::activeModalWidget()->close();
}

TEST_F(UpdateCheckerTest, AutomaticChecksWaitForTheHourAndTheInterval)
{
    serveFeed({"60.24"});
    struct Case
    {
        char const* what;
        int interval;
        qint64 agoMs; // -1: nothing stored
        bool fetches;
    };
    qint64 const minute = 60000;
    qint64 const day = 24 * 60 * minute;
    // A check is due once the interval has passed since the last: 30 minutes is too soon for
    // hourly and two hours is not, 2 days is too soon for weekly and 8 are enough. With no time
    // stored it is due at once.
    Case const cases[] = {
        {"30 minutes, hourly", ZarnUpdaterSettings::Hourly, 30 * minute, false},
        {"30 minutes, daily", ZarnUpdaterSettings::Daily, 30 * minute, false},
        {"two hours, hourly", ZarnUpdaterSettings::Hourly, 120 * minute, true},
        {"2 days, weekly", ZarnUpdaterSettings::Weekly, 2 * day, false},
        {"8 days, weekly", ZarnUpdaterSettings::Weekly, 8 * day, true},
        {"never checked", ZarnUpdaterSettings::Weekly, -1, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        enabled(c.interval);
        // For two hours the stored time is 10:00 against a clock of 12:00; -1 stores an invalid
        // value in place of a time.
        store(ZarnPreferences::lastUpdate_key, c.agoMs < 0 ? QVariant() : QVariant(clock.addMSecs(-c.agoMs)));
        auto const checker = make();
        // The server counts across all rounds, so each looks only at its own increase.
        int const before = server.hits(feedPath);
        checker->checkForUpdates();
        ASSERT_TRUE(settle(*checker));
        EXPECT_EQ(server.hits(feedPath) - before, c.fetches ? 1 : 0);
        // An automatic check that finds nothing shows nothing.
        EXPECT_EQ(shown<TovaMessageBox>(), nullptr);
        if (c.fetches) {
            EXPECT_EQ(stored(ZarnPreferences::lastUpdate_key).toDateTime(), clock);
        }
    }
}

TEST_F(UpdateCheckerTest, IgnoringAVersionSilencesOnlyThatVersion)
{
    serveFeed({"60.24", "61.0"});
    store(ZarnPreferences::firstLaunch_key, false);
    store(ZarnPreferences::userAskedAboutUpdates_key, true);
    auto const checker = make();
    // The newer of the two versions, 61.0, is the one offered and later ignored.
    action.trigger();
    ASSERT_TRUE(settle(*checker));
    UpdateNotification* notification = shown<UpdateNotification>();
    ASSERT_NE(notification, nullptr);
    EXPECT_EQ(notification->releaseNotes(), "Release notes");
    // Called by name through the meta-object, so renaming the slot would not fail to compile but
    // show up in the checks below.
    QMetaObject::invokeMethod(notification, "onIgnoreClicked");
    EXPECT_FALSE(checker->isBusy());
    EXPECT_EQ(stored(ZarnPreferences::ignoredVersion_key).toString(), "61.0");
    QTest::qWait(10);

    // The same feed again: with 61.0 ignored, even a check asked for by hand reports no update.
    action.trigger();
    ASSERT_TRUE(settle(*checker));
    EXPECT_EQ(shown<UpdateNotification>(), nullptr);
    ASSERT_NE(shown<TovaMessageBox>(), nullptr);
    shown<TovaMessageBox>()->done(0);
    QTest::qWait(10);

    serveFeed({"61.0", "61.1"});
    action.trigger();
    ASSERT_TRUE(settle(*checker));
    notification = shown<UpdateNotification>();
    ASSERT_NE(notification, nullptr);
    EXPECT_TRUE(checker->isBusy());
    // Closing the window counts as "remind me later".
    notification->reject();
    EXPECT_FALSE(checker->isBusy());
}

TEST_F(UpdateCheckerTest, ASecondCheckWhileOneRunsIsRefused)
{
    // A reply in two pieces with a 300 ms delay keeps the first check running when the second
    // trigger arrives right after it.
    pellix::test::HttpTestServer::Reply slow;
    slow.pieces = {"<rss><channel>", "</channel></rss>"};
    slow.pieceDelayMs = 300;
    server.route(feedPath, slow);
    store(ZarnPreferences::firstLaunch_key, false);
    store(ZarnPreferences::userAskedAboutUpdates_key, true);
    auto const checker = make();
    // Has to exist before the triggers, since the refusal shows only in the log and in the single
    // request.
    LogCapture log;
    action.trigger();
    action.trigger();
    EXPECT_EQ(log.count("Update check already in progress.", 2), 1);
    ASSERT_TRUE(settle(*checker));
    EXPECT_EQ(server.hits(feedPath), 1);
}

TEST_F(UpdateCheckerTest, AFeedErrorEndsTheCheck)
{
    server.route(feedPath, 500, "down");
    enabled(ZarnUpdaterSettings::Daily);
    auto const checker = make();
    action.trigger();
    ASSERT_TRUE(settle(*checker));
    EXPECT_TRUE(checker->isTimerRunning());
    // A failed check records no time, so the next one is not held back for a day.
    EXPECT_FALSE(stored(ZarnPreferences::lastUpdate_key).isValid());
    // The user who chose the menu entry learns why nothing came, once; the timer's retries say nothing.
    TovaMessageBox* const box = shown<TovaMessageBox>();
    ASSERT_TRUE(box);
    EXPECT_FALSE(box->isModal());
    EXPECT_EQ(box->windowTitle(), "Check for updates");
    box->close();
    // Carries out deletions that Qt put off, so the search after the retry does not meet the old
    // box.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    checker->checkForUpdates();
    ASSERT_TRUE(settle(*checker));
    EXPECT_EQ(shown<TovaMessageBox>(), nullptr);
}

TEST_F(UpdateCheckerTest, WithoutAFeedHostTheCheckerStaysInert)
{
    // The feed is there to be fetched, so zero hits below means the checker did not ask.
    serveFeed({"61.0"});
    store(ZarnPreferences::updateFeedHost_key, QString());
    store(ZarnPreferences::firstLaunch_key, false);
    // These settings are those of a second launch, which otherwise asks about automatic checks;
    // here the question stays away.
    answerNextModal(1);
    auto const checker = make();
    EXPECT_TRUE(checker->feedUrl().isEmpty());
    action.trigger();
    checker->checkForUpdates();
    QTest::qWait(200);
    EXPECT_EQ(answered, 0);
    EXPECT_EQ(server.hits(feedPath), 0);
    EXPECT_FALSE(checker->isBusy());
    // The menu entry says why nothing is checked.
    TovaMessageBox* const box = shown<TovaMessageBox>();
    ASSERT_TRUE(box) << "the menu entry did nothing visible";
    EXPECT_FALSE(box->isModal());
    EXPECT_EQ(box->windowTitle(), "Check for updates");
    // In a user's words: what is missing and what to do, no setting's key.
    EXPECT_TRUE(box->text().startsWith(
        "Pellix Pro cannot check for updates: no update server is set up for this installation. Ask whoever "
        "installed Pellix Pro"))
        << box->text().toStdString();
    EXPECT_FALSE(box->text().contains(ZarnPreferences::updateFeedHost_key)) << box->text().toStdString();
    EXPECT_FALSE(box->text().contains('"')) << box->text().toStdString();
}

// A feed host that answers with a web page has not said that nothing newer exists: the user who asked
// hears that the check failed and why, and the time of a check is not recorded.
TEST_F(UpdateCheckerTest, AWebPageInsteadOfAFeedIsAFailedCheck)
{
    // Status 200 makes the transfer itself a success; the check has to fail on the content.
    server.route(feedPath, 200, "<!DOCTYPE html><html><body><h1>Welcome</h1></body></html>");
    enabled(ZarnUpdaterSettings::Daily);
    auto const checker = make();
    action.trigger();
    ASSERT_TRUE(settle(*checker));
    TovaMessageBox* const box = shown<TovaMessageBox>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->windowTitle(), "Check for updates");
    EXPECT_TRUE(box->text().contains("not with an update feed")) << box->text().toStdString();
    for (TovaMessageBox* other : window.findChildren<TovaMessageBox*>())
        EXPECT_NE(other->windowTitle(), "No Updates Available");
    EXPECT_FALSE(stored(ZarnPreferences::lastUpdate_key).isValid());
    EXPECT_TRUE(checker->isTimerRunning());
}

// A feed host whose answer never ends: the check ends once the answer passes any feed's size, and the user
// who asked hears why.
TEST_F(UpdateCheckerTest, AnEndlessAnswerEndsTheCheckSayingWhy)
{
    pellix::test::HttpTestServer::Reply endless;
    endless.endless = true;
    endless.body = std::string(4096, ' ');
    server.route(feedPath, endless);
    enabled(ZarnUpdaterSettings::Daily);
    auto const checker = make();
    action.trigger();
    // settle() gives up after five seconds; about a thousand of the 4096-byte blocks have to
    // arrive to pass 4.0 MB, so this waits longer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !checker->isBusy(); }, 60000));
    TovaMessageBox* const box = shown<TovaMessageBox>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->windowTitle(), "Check for updates");
    EXPECT_TRUE(box->text().startsWith("The update server's answer is larger than 4.0 MB"))
        << box->text().toStdString();
    EXPECT_FALSE(stored(ZarnPreferences::lastUpdate_key).isValid());
    EXPECT_TRUE(checker->isTimerRunning());
}

// Install Update, the download, then Install & Relaunch on a download that is not signed: the download
// window goes and a window says why nothing was installed.
TEST_F(UpdateCheckerTest, AFailedInstallSaysWhyInAWindow)
{
    serveFeed({"61.0"});
    server.route("/dl/Pellix.zip", 200, std::string(4096, 'z'));
    store(ZarnPreferences::firstLaunch_key, false);
    store(ZarnPreferences::userAskedAboutUpdates_key, true);
    auto const checker = make();
    action.trigger();
    ASSERT_TRUE(settle(*checker));
    UpdateNotification* const notification = shown<UpdateNotification>();
    ASSERT_TRUE(notification);
    QPushButton* install = nullptr;
    // Found by its label, so a changed wording leaves install null and the assertion stops the
    // test before the click.
    for (QPushButton* button : notification->findChildren<QPushButton*>())
        if (button->text() == "Install Update")
            install = button;
    ASSERT_TRUE(install && install->isEnabled());
    QTest::mouseClick(install, Qt::LeftButton);
    // Filled in by the wait below, which looks afresh at each poll; the null test comes first
    // there, as the dialog may not exist yet.
    DownloadDialog* download = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (download = shown<DownloadDialog>()) && download->installButton()->isEnabled(); }, 60000));
    QTest::mouseClick(download->installButton(), Qt::LeftButton);
    // First the download window has to go, then the message has to be up; neither is sure to have
    // happened when the click returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown<DownloadDialog>() == nullptr; }, 10000));
    TovaMessageBox* box = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (box = shown<TovaMessageBox>()) != nullptr; }, 10000))
        << "the dialog closed without a word";
    EXPECT_EQ(box->windowTitle(), "Software Update");
    EXPECT_TRUE(box->text().contains("not installed")) << box->text().toStdString();
    EXPECT_TRUE(box->text().contains("not signed")) << box->text().toStdString();
    EXPECT_FALSE(checker->isBusy());
}

// With no key to check downloads with, the offer cannot be taken: nothing is downloaded.
TEST_F(UpdateCheckerTest, WithoutASigningKeyNoDownloadIsOffered)
{
    serveFeed({"61.0"});
    UpdateTestSettings::setSigningKey("");
    store(ZarnPreferences::firstLaunch_key, false);
    store(ZarnPreferences::userAskedAboutUpdates_key, true);
    auto const checker = make();
    action.trigger();
    ASSERT_TRUE(settle(*checker));
    UpdateNotification* const notification = shown<UpdateNotification>();
    ASSERT_TRUE(notification);
    // The offer is still shown, but its button is disabled and the tooltip says why.
    for (QPushButton* button : notification->findChildren<QPushButton*>())
        if (button->text() == "Install Update") {
            EXPECT_FALSE(button->isEnabled());
            EXPECT_TRUE(button->toolTip().contains("No key to check downloads with")) << button->toolTip().toStdString();
        }
    bool said = false;
    for (QLabel* label : notification->findChildren<QLabel*>())
        said = said || label->text().contains("cannot be installed from here");
    EXPECT_TRUE(said);
    notification->reject();
    EXPECT_EQ(server.hits("/dl/Pellix.zip"), 0);
}
