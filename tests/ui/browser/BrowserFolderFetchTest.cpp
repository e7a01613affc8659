/*
 * Tests the folder scan behind the browser, both the plain fetcher and the one that adds a
 * progress dialog and takes its depth from the settings. The fixture builds a small tree of empty
 * files whose results differ with the depth. While a scan waits for its result it processes
 * events, and the cancel tests depend on that: timers and queued calls set the flag or press
 * Cancel in the middle of the fetch. The scan depth lives in a singleton and on disk, so it is set
 * back after each test.
 */
#include "BrowserTestSupport.h"

#include "clip/scan/FileFetcher.h"
#include "ui/browser/model/BrowserFileFetcher.h"
#include "ui/browser/model/BrowserUiSettings.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProgressDialog>
#include <QSettings>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace {

// Creates an empty file along with its parent folders. A failed ASSERT leaves just this helper,
// not the test that called it.
void touch(QString const& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// Notes when the first progress dialog is shown and presses its Cancel.
class ShowWatch : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<QProgressDialog*>(watched);
        if (dialog && event->type() == QEvent::Show && shownAfter < 0) {
            shownAfter = clock.elapsed();
            title = dialog->windowTitle();
            // Queued, so the cancel comes from the event loop after the dialog has finished
            // showing, not from inside its own Show event.
            QMetaObject::invokeMethod(dialog, &QProgressDialog::cancel, Qt::QueuedConnection);
        }
        return false;
    }

    QElapsedTimer clock;
    qint64 shownAfter = -1;
    QString title;
};

// The tree holds one clip in two parts at the root, another in day1 and a third in day1/deeper,
// plus a text file that the scan leaves out.
class FolderFetch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        browsertest::app();
        root = QString::fromStdString(dir.path());
        touch(root + "/A001_C001_001.K7Q");
        touch(root + "/A001_C001_002.K7Q");
        touch(root + "/notes.txt");
        touch(root + "/day1/B001_C002_001.K7Q");
        touch(root + "/day1/deeper/C001_C003_001.K7Q");
    }
    void TearDown() override { BrowserUiSettings::Instance().setScanDepth(1); }

    pellix::test::TempDir dir;
    QString root;
};

TEST_F(FolderFetch, ScanDepthIsStoredAndReadBack)
{
    QSettings stored(TovaSettings::App_Preferences_Path, QSettings::IniFormat);
    stored.remove("filebrowser");
    // Written out before loadSettings, which is to find no stored depth and fall back to 1.
    stored.sync();
    BrowserUiSettings::Instance().loadSettings();
    EXPECT_EQ(BrowserUiSettings::Instance().scanDepth(), 1) << "the default";

    BrowserUiSettings::Instance().setScanDepth(3);
    QSettings reread(TovaSettings::App_Preferences_Path, QSettings::IniFormat);
    EXPECT_EQ(reread.value("filebrowser/uisettings/scan_depth").toInt(), 3);
    BrowserUiSettings::Instance().loadSettings();
    EXPECT_EQ(BrowserUiSettings::Instance().scanDepth(), 3);
}

TEST_F(FolderFetch, ListsLoadableFilesToTheDepth)
{
    // Depth counts folder levels: 1 is the folder itself.
    QStringList const flat = FileFetcher::fetch(root, 1);
    EXPECT_EQ(flat, QStringList{root + "/A001_C001_001.K7Q"}) << "one entry per spanned clip, no text files";
    EXPECT_TRUE(FileFetcher::fetch(root, 0).isEmpty());
    // Each level adds one clip: 1 at depth 1, 2 with day1, 3 with day1/deeper. A depth of 5 goes
    // past the deepest folder and finds no more.
    EXPECT_EQ(FileFetcher::fetch(root, 2).size(), 2);
    EXPECT_EQ(FileFetcher::fetch(root, 5).size(), 3);
    // A path to a loadable file is listed even at depth 0, where a folder gives nothing.
    EXPECT_EQ(FileFetcher::fetch(root + "/day1/B001_C002_001.K7Q", 0),
              QStringList{root + "/day1/B001_C002_001.K7Q"});
    EXPECT_TRUE(FileFetcher::fetch(root + "/notes.txt", 3).isEmpty());
    EXPECT_TRUE(FileFetcher::fetch(root + "/missing", 3).isEmpty());

    BrowserUiSettings::Instance().setScanDepth(3);
    EXPECT_EQ(BrowserFileFetcher::fetch(root).size(), 3);
}

TEST_F(FolderFetch, TheWaitProcessesEventsSoCancelIsHeard)
{
    // The flag is set by a timer, which fires only when the waiting thread processes its events.
    bool cancelled = false;
    QTimer::singleShot(0, [&cancelled] { cancelled = true; });
    EXPECT_TRUE(FileFetcher::fetch(root, 5, [&cancelled] { return cancelled; }).isEmpty());
    EXPECT_EQ(FileFetcher::fetch(root, 5, [] { return false; }).size(), 3);
}

TEST_F(FolderFetch, AShortScanNeverShowsTheDialogAndCancelEmptiesTheList)
{
    bool shown = false;
    QTimer watch;
    // Looks every 5 ms and remembers a single sighting, so a dialog that has closed again by the
    // end still counts.
    QObject::connect(&watch, &QTimer::timeout, [&shown] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            shown = shown || (qobject_cast<QProgressDialog*>(widget) && widget->isVisible());
    });
    watch.start(5);
    EXPECT_EQ(BrowserFileFetcher::fetch(root).size(), 1);
    EXPECT_FALSE(shown);

    // Cancel pressed on the dialog while the scan runs.
    QTimer::singleShot(0, [] {
        // For this to reach the dialog, it has to exist by the time the scan first processes
        // events, though it need not be visible yet.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QProgressDialog*>(widget))
                dialog->cancel();
    });
    EXPECT_TRUE(BrowserFileFetcher::fetch(root).isEmpty());
}

TEST_F(FolderFetch, ALongScanShowsTheDialogAfterATenthOfASecondAndItsCancelStopsIt)
{
    // Enough folders that listing them outlasts the dialog's delay.
    std::string const many = dir.path() + "/many";
    ASSERT_EQ(::mkdir(many.c_str(), 0700), 0);
    for (int i = 0; i < 15000; ++i)
        ASSERT_EQ(::mkdir((many + "/" + std::to_string(i)).c_str(), 0700), 0);
    BrowserUiSettings::Instance().setScanDepth(1);
    // The show is caught as it happens: a polling timer may miss a dialog the scan closes again at once.
    ShowWatch watch;
    // Installed on the application, the filter sees the events of the dialog, which the fetcher
    // creates and the test has no pointer to.
    qApp->installEventFilter(&watch);
    watch.clock.start();
    QStringList const found = BrowserFileFetcher::fetch(root + "/many");
    qint64 const took = watch.clock.elapsed();
    qApp->removeEventFilter(&watch);
    ASSERT_GE(watch.shownAfter, 0) << "the scan took " << took << " ms";
    // The dialog's delay runs on a coarse timer, which may fire up to 5 % early.
    EXPECT_GE(watch.shownAfter, 95);
    EXPECT_EQ(watch.title, "Finding Clips");
    EXPECT_TRUE(found.isEmpty());
}

} // namespace
