// A grade given in the window to a camera clip whose sidecar cannot be written, on a read-only mount or a
// full disk, opened from the browser: the window says which file and why, and the quit asks before the
// grade is lost; once the quit is cancelled, every later grade is written or said as not written. Each case
// runs in a child with a private mount namespace whose tmpfs holds the media.
#include "MainWindowClips.h"

#include "clip/AutoSaveVmkManager.h"
#include "clip/ClipFactory.h"
#include "support/ChildRun.h"
#include "support/FailingDisk.h"
#include "support/ModalScript.h"
#include "ui/grading/colour/ColorCorrectionWidget.h"
#include "ui/widgets/TovaErrorDialog.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <sys/mount.h>

namespace mainwindowtest {
namespace {

using pellix::test::ModalScript;

char const* const kChildVariable = "PELLIX_UNWRITTEN_SIDECAR_CHILD";
char const* const kFolderVariable = "PELLIX_UNWRITTEN_SIDECAR_FOLDER";
char const* const kAfterVariable = "PELLIX_UNWRITTEN_SIDECAR_AFTER";
char const* const kWritableVariable = "PELLIX_UNWRITTEN_SIDECAR_WRITABLE";
char const* const kCantMount = "a private tmpfs cannot be mounted here";

enum class Failure
{
    ReadOnlyMount,
    FullDisk
};

struct Case
{
    char const* name;
    Failure failure;
    int error; // the system's reason, as errno
};

Case const kCases[] = {
    {"read-only mount", Failure::ReadOnlyMount, EROFS},
    {"full disk", Failure::FullDisk, ENOSPC},
};

// What the user does once the quit was cancelled: each later grade is written, or said as not written.
enum class After
{
    SameClipOnceTheDiskTakesIt,
    NewProjectThenAnotherClipThere,
    AnotherClipOnAWritableDisk
};

struct AfterCase
{
    char const* name;
    After after;
};

AfterCase const kAfterCases[] = {
    {"the same clip graded again once its disk takes writes", After::SameClipOnceTheDiskTakesIt},
    {"New Project, then another clip on the failing disk", After::NewProjectThenAnotherClipThere},
    {"another clip on a writable disk", After::AnotherClipOnAWritableDisk},
};

class MainWindowSidecarNotWrittenTest : public MainWindowClipsTest
{
protected:
    // The folder in the file browser's list view, then a double click on the clip's row.
    static void openMediaFromFileBrowser(WiredWindow& w, QString const& media)
    {
        FileBrowser* const browser = w->getBrowserView()->getFileBrowserWidget()->currentBrowser();
        ASSERT_NE(browser, nullptr);
        browser->setDirectory(media);
        browser->switchToListView();
        auto* const table = browser->findChild<FileBrowserTableView*>();
        ASSERT_NE(table, nullptr);
        FileBrowserSortTableModel* const sort = browser->getSortModel();
        // The folder's rows come from a scan that may end after the load of the folder shown before.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (int row = 0; row < sort->rowCount(); ++row)
                    if (sort->index(row, FileBrowserTableColumns::PathIndex)
                            .data()
                            .toString()
                            .startsWith(media))
                        return true;
                return false;
            },
            60000));
        QModelIndex name;
        QStringList rows;
        for (int row = 0; row < sort->rowCount() && !name.isValid(); ++row) {
            QString const path = sort->index(row, FileBrowserTableColumns::PathIndex).data().toString();
            rows << path;
            if (!path.endsWith(QLatin1String("filler")))
                name = sort->index(row, FileBrowserTableColumns::FilenameIndex);
        }
        ASSERT_TRUE(name.isValid())
            << rows.join(QLatin1Char(' ')).toStdString()
            << " on disk: " << QDir(media).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();
        table->scrollTo(name);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                           table->visualRect(name).center());
        // The grading panel takes the clip once the viewer shows it: a value typed before goes to the clip
        // it showed until then.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                Clipptr_t const clip = w.viewer->getCurrentClip();
                return clip && clip->path().startsWith(media) &&
                       Access::colorCorrection(*w.window)->getCurrentClip() == clip;
            },
            20000));
    }
    // The error box's text while it shows one that names `needle`, else empty.
    static QString shownError(WiredWindow& w, QString const& needle)
    {
        TovaNonModalErrorDialog* const box = Access::errorDialog(*w.window);
        if (!box || !box->isVisible())
            return {};
        for (QLabel* label : box->findChildren<QLabel*>())
            if (label->text().contains(needle))
                return label->text();
        return {};
    }
};

// The child's half: the media made in the private tmpfs, the disk made to fail, the clip graded.
TEST_F(MainWindowSidecarNotWrittenTest, ChildGradesAClipWhoseSidecarCannotBeWritten)
{
    char const* const index = std::getenv(kChildVariable);
    if (!index)
        GTEST_SKIP() << "run by AGradeWhoseSidecarCannotBeWrittenIsSaidAndAskedAboutAtQuit";
    Case const& c = kCases[std::atoi(index)];
    After const after = kAfterCases[std::atoi(std::getenv(kAfterVariable))].after;
    // A folder on the mount, as a card's clips lie in one; a second card folder beside it.
    QString const mountPoint = QString::fromLocal8Bit(std::getenv(kFolderVariable));
    QString const media = mountPoint + QStringLiteral("/clips");
    QString const otherMedia = mountPoint + QStringLiteral("/clips2");
    QString const writable = QString::fromLocal8Bit(std::getenv(kWritableVariable));
    for (QString const& folder : {media, otherMedia, writable}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        pellix::test::makeK7QClip(folder.toStdString(), pellix::test::tinySpec(), 12);
    }
    if (c.failure == Failure::ReadOnlyMount) {
        ASSERT_EQ(::mount(nullptr, QFile::encodeName(mountPoint).constData(), nullptr, MS_REMOUNT | MS_RDONLY,
                          nullptr),
                  0)
            << std::strerror(errno);
    }

    auto w = std::make_unique<WiredWindow>();
    ASSERT_TRUE(w->startShownActive());
    ASSERT_NO_FATAL_FAILURE(openMediaFromFileBrowser(*w, media));
    Clipptr_t const clip = w->viewer->getCurrentClip();
    ASSERT_TRUE(clip);
    QString const sidecar = clip->getVmkPaths().value(0);
    ASSERT_TRUE(sidecar.startsWith(media)) << sidecar.toStdString();
    // The disk fills while the clip is open.
    if (c.failure == Failure::FullDisk)
        pellix::test::startFailing(pellix::test::FailingDisk::FullTmpfs, media.toStdString());
    // A value typed into the Kelvin field.
    auto const graded = [](ClipLookSettings& look) { return double(look.Kelvin().get()); };
    double const value = 4300.0;
    ASSERT_NO_FATAL_FAILURE(typeInto(*w, ColorCorrectionWidget::Kelvin, value, graded));

    // Said where the user looks: the file and the system's reason.
    QString const line =
        QStringLiteral("%1: %2").arg(sidecar, QString::fromLocal8Bit(std::strerror(c.error)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shownError(*w, line).isEmpty(); }, 60000))
        << "no word of " << line.toStdString();
    EXPECT_TRUE(shownError(*w, line).contains(QStringLiteral("Preferences > General")));
    EXPECT_FALSE(QFileInfo::exists(sidecar));

    // The quit asks; Cancel keeps the window and the grade.
    {
        ModalScript script;
        script.answer(QStringLiteral("Grades Not Written"), QStringLiteral("Cancel"));
        EXPECT_FALSE(w->window->close());
        ASSERT_TRUE(script.done()) << "the quit did not ask about the grade";
        EXPECT_TRUE(script.seen()[0].text.contains(line)) << script.seen()[0].text.toStdString();
        EXPECT_NEAR(graded(*clip->getLookSettings()), value, 1e-4);
    }

    switch (after) {
    case After::SameClipOnceTheDiskTakesIt:
        if (c.failure == Failure::ReadOnlyMount)
            ASSERT_EQ(
                ::mount(nullptr, QFile::encodeName(mountPoint).constData(), nullptr, MS_REMOUNT, nullptr), 0)
                << std::strerror(errno);
        else
            ASSERT_TRUE(QFile::remove(media + QStringLiteral("/filler")));
        break;
    case After::NewProjectThenAnotherClipThere:
        w->menu()->newProjectAction->trigger();
        ASSERT_NO_FATAL_FAILURE(openMediaFromFileBrowser(*w, otherMedia));
        break;
    case After::AnotherClipOnAWritableDisk:
        ASSERT_NO_FATAL_FAILURE(openMediaFromFileBrowser(*w, writable));
        break;
    }
    Clipptr_t const later = w->viewer->getCurrentClip();
    ASSERT_TRUE(later);
    QString const laterSidecar = later->getVmkPaths().value(0);
    double const laterValue = 5200.0;
    ASSERT_NO_FATAL_FAILURE(typeInto(*w, ColorCorrectionWidget::Kelvin, laterValue, graded));
    AutoSaveVmkManager* const autoSave = AutoSaveVmkManager::Instance();
    // Written: what the sidecar holds reads back as the grade; else said as not written, with its reason.
    auto const readBack = [&]() -> double {
        if (!QFileInfo::exists(laterSidecar))
            return 0.0;
        auto const fresh = ClipFactory::clipWithoutVmk(later->path(), 0);
        fresh->setAutoSaveEnabled(false);
        return fresh->loadVmk() ? graded(*fresh->getLookSettings()) : 0.0;
    };
    QString const laterLine =
        QStringLiteral("%1: %2").arg(laterSidecar, QString::fromLocal8Bit(std::strerror(c.error)));
    if (after == After::NewProjectThenAnotherClipThere) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return autoSave->notWritten().contains(laterLine); }, 60000))
            << autoSave->notWritten().join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(QFileInfo::exists(laterSidecar));
    } else {
        EXPECT_TRUE(QTest::qWaitFor([&] { return qAbs(readBack() - laterValue) < 1e-4; }, 60000))
            << readBack();
        EXPECT_FALSE(autoSave->notWritten().join(QLatin1Char('\n')).contains(laterSidecar));
    }

    // The quit asks again about what is still not written.
    {
        bool const asks = !autoSave->notWritten().isEmpty();
        ModalScript script;
        script.answer(QStringLiteral("Grades Not Written"), QStringLiteral("Quit Anyway"));
        EXPECT_TRUE(w->window->close());
        EXPECT_EQ(script.done(), asks);
    }
    w.reset();
}

TEST_F(MainWindowSidecarNotWrittenTest, AGradeWhoseSidecarCannotBeWrittenIsSaidAndAskedAboutAtQuit)
{
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "the parent's case";
    for (int n = 0; n < int(std::size(kCases) * std::size(kAfterCases)); ++n) {
        int const i = n / int(std::size(kAfterCases));
        int const j = n % int(std::size(kAfterCases));
        SCOPED_TRACE(std::string(kCases[i].name) + ", then " + kAfterCases[j].name);
        QString const media = QString::fromStdString(dir.file("media" + std::to_string(n)));
        ASSERT_TRUE(QDir().mkpath(media));
        // The tmpfs is mounted before the child's first thread, so that every thread of it sees the media.
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kChildVariable), QString::number(i));
        environment.insert(QString::fromLatin1(kFolderVariable), media);
        environment.insert(QString::fromLatin1(kAfterVariable), QString::number(j));
        environment.insert(QString::fromLatin1(kWritableVariable),
                           QString::fromStdString(dir.file("writable" + std::to_string(n))));
        // The browser's caches of its own: a fresh tmpfs looks alike from one case to the next.
        environment.insert(QStringLiteral("XDG_CACHE_HOME"),
                           QString::fromStdString(dir.file("cache" + std::to_string(n))));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QStringLiteral("unshare"),
                    {QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private"),
                     QStringLiteral("sh"), QStringLiteral("-c"),
                     QStringLiteral("mount -t tmpfs -o size=8m tmpfs \"$1\" || { echo '%1'; exit 0; }; exec "
                                    "\"$2\" --gtest_filter=MainWindowSidecarNotWrittenTest."
                                    "ChildGradesAClipWhoseSidecarCannotBeWritten")
                         .arg(QLatin1String(kCantMount)),
                     QStringLiteral("sh"), media, QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))});
        ASSERT_TRUE(child.waitForFinished(600000));
        QByteArray const output = child.readAll();
        if (output.contains(kCantMount) || child.error() == QProcess::FailedToStart)
            GTEST_SKIP() << kCantMount;
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.toStdString();
    }
}

} // namespace
} // namespace mainwindowtest
