/*
 * Drives the sidebar's device list without touching the machine's real volumes: the mount table is
 * a file in a temporary folder, the system's unmount is replaced by a function the test controls,
 * and the disks service by a shell script placed first on PATH. An eject starts from a row's
 * button or the menu, detaches the folder tree, closes the volume's clips and unmounts on a
 * worker; its result comes back through the event loop, which the tests turn by hand. Message
 * boxes are answered by a script of expected titles. The last test covers the setter that looks up
 * a volume's icon on the pool.
 */
#include "ui/browser/BrowserSidebarDevicesWidget.h"
#include "BrowserTestSupport.h"
#include "clip/Clip.h"
#include "clip/kinds/K7QClip.h"
#include "clip/kinds/LazyClip.h"
#include "core/PooledWork.h"
#include "core/ScopedEnvironment.h"
#include "support/K7QFixture.h"
#include "support/ModalScript.h"
#include "ui/bins/GenericButtonIndexWidget.h"
#include "ui/browser/model/BrowserSidebarIconSetter.h"
#include "ui/widgets/TovaPushButton.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QIcon>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <new>
#include <signal.h>
#include <thread>

namespace {

// The mount point sits in each item's UserRole; the visible text is only a label.
QStringList paths(BrowserSidebarDevicesWidget const& list)
{
    QStringList out;
    for (int row = 0; row < list.count(); ++row)
        out << list.item(row)->data(Qt::UserRole).toString();
    return out;
}

// Null for a row without an eject button, as the root's is. The row must exist.
TovaPushButton* ejectButton(BrowserSidebarDevicesWidget const& list, int row)
{
    auto* widget = qobject_cast<GenericButtonIndexWidget*>(list.itemWidget(list.item(row)));
    return widget ? widget->getButton() : nullptr;
}

// Every test gets its own folder for the mount table, the fake volumes and the helper's files, so
// nothing carries over between tests. The application must exist before any widget is made, hence
// SetUp().
class BrowserSidebarDevicesWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override { browsertest::app(); }

    // Replaces the whole table and tells nobody: a list that already exists changes only after
    // onVolumesChanged(). Spaces are written as \040, as in the system's own table, so "Big Disk"
    // becomes "Big\040Disk" and the widget has to decode it. All entries share the device
    // /dev/sdz1, which is what the disks service is later asked to unmount.
    void writeTable(QStringList const& mountPoints)
    {
        QFile file(m_dir.filePath("mounts"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (QString point : mountPoints)
            file.write(
                QStringLiteral("/dev/sdz1 %1 exfat rw 0 0\n").arg(point.replace(' ', "\\040")).toUtf8());
    }
    QString table() const { return m_dir.filePath("mounts"); }

    // A "disks service" helper on PATH that writes its arguments and process id, waits for the file
    // "gate" and ends with the code the file holds.
    void installDisksHelper(ScopedEnvironment& environment)
    {
        QDir().mkpath(m_dir.filePath("bin"));
        QFile script(m_dir.filePath("bin/udisksctl"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The arguments are written before the process id, so a process id on disk means the
        // arguments are there too. Without a gate file the script loops until it is killed.
        script.write(QStringLiteral("#!/bin/sh\n"
                                    "echo \"$@\" > '%1'\n"
                                    "echo $$ > '%2'\n"
                                    "while [ ! -e '%3' ]; do sleep 0.02; done\n"
                                    "exit $(cat '%3')\n")
                         .arg(m_dir.filePath("args"), m_dir.filePath("pid"), m_dir.filePath("gate"))
                         .toUtf8());
        // Closed before anyone runs it: the text must be on disk, and Linux refuses to execute a
        // file that is still open for writing.
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        // In front of the old PATH, so this script is found before a real udisksctl while sh,
        // sleep and cat still resolve.
        environment.set("PATH", m_dir.filePath("bin").toUtf8() + ":" + qgetenv("PATH"));
    }
    void openDisksGate(int code)
    {
        // Written under another name and then renamed, so the polling script never finds a gate
        // that exists but holds no code yet. QFile::rename() does not overwrite, so a gate from an
        // earlier case has to be removed first.
        QFile gate(m_dir.filePath("gate.part"));
        ASSERT_TRUE(gate.open(QIODevice::WriteOnly));
        gate.write(QByteArray::number(code));
        gate.close();
        ASSERT_TRUE(gate.rename(m_dir.filePath("gate")));
    }
    // Empty until the helper has started and written its line, so callers poll it.
    QString disksHelperArguments() const
    {
        QFile file(m_dir.filePath("args"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    }
    // Zero while the file is missing or still empty, which is never a valid helper process.
    qint64 disksHelperProcess() const
    {
        QFile file(m_dir.filePath("pid"));
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
    }

    QTemporaryDir m_dir;
};

// An unmount that holds its worker until the test lets it end with the given error number.
class HeldUnmount
{
public:
    // The returned function keeps a pointer to this object and runs on the widget's worker, so the
    // object has to outlive the widget. The tests declare it first for that reason.
    MediaHelpers::Unmount call()
    {
        return [this](QString const& mountPoint) {
            // The wait below gives the lock up while it sleeps, so the test's thread can call
            // points() and release() meanwhile.
            std::unique_lock<std::mutex> lock(m_lock);
            m_points << mountPoint;
            m_changed.notify_all();
            // Bounded, so that a failing test cannot leave the widget waiting for its worker for ever.
            if (!m_changed.wait_for(lock, std::chrono::seconds(5), [this] { return m_released; }))
                return EBUSY;
            return m_error;
        };
    }
    // May come before the worker arrives: the flag stays set, so a later call returns at once with
    // this error.
    void release(int error)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_error = error;
        m_released = true;
        m_changed.notify_all();
    }
    // Waits until the worker sits in the unmount.
    bool entered()
    {
        // Blocks without turning the event loop, so it succeeds only if the widget starts the
        // unmount on another thread and needs no further event to do so.
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(5), [this] { return !m_points.isEmpty(); });
    }
    // Hands out a copy made under the lock, since the worker may still append.
    QStringList points()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_points;
    }

private:
    // Guards the three fields after the condition variable, which the worker and the test's thread
    // share.
    std::mutex m_lock;
    std::condition_variable m_changed;
    QStringList m_points;
    bool m_released = false;
    // An errno value; 0 stands for a successful unmount.
    int m_error = 0;
};

// Turns the event loop until the condition holds; false when it still fails after the limit.
bool eventually(std::function<bool()> const& condition, int limitMs = 60000)
{
    QElapsedTimer waited;
    waited.start();
    // The condition is tested before any event is handled, so one that already holds leaves
    // pending events untouched.
    while (!condition()) {
        if (waited.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Turns the event loop once: true when a 0 ms timer set now fires within the wait.
bool loopAnswers(int withinMs)
{
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    QElapsedTimer waited;
    waited.start();
    while (!fired && waited.elapsed() < withinMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return fired;
}

TEST_F(BrowserSidebarDevicesWidgetTest, ListsTheRootAndUserMediaWithEjectButtonsOnTheMedia)
{
    // Only the root and volumes directly under a user's media folder are to remain. The other
    // entries each probe one exclusion: a system mount, a hidden name, two backup names, a mount
    // elsewhere, a repeated line and the media folder itself. Ten lines thus give three rows, in
    // table order.
    writeTable({"/", "/proc", "/media/u/CARD", "/media/u/.hidden", "/media/u/MobileBackups",
                "/run/media/u/Time Machine Backups", "/run/media/u/Big Disk", "/mnt/other", "/media/u/CARD",
                "/media/u"});
    BrowserSidebarDevicesWidget list(nullptr, table());
    EXPECT_EQ(paths(list), (QStringList{"/", "/media/u/CARD", "/run/media/u/Big Disk"}));
    EXPECT_EQ(list.item(2)->text(), QStringLiteral("Big Disk"));
    EXPECT_EQ(ejectButton(list, 0), nullptr);
    // UserRole + 1 marks a row that can be ejected; it goes with the button.
    EXPECT_FALSE(list.item(0)->data(Qt::UserRole + 1).toBool());
    for (int row : {1, 2}) {
        TovaPushButton* const button = ejectButton(list, row);
        ASSERT_TRUE(button) << row;
        EXPECT_EQ(button->toolTip(), QStringLiteral("Eject"));
        // The button carries its row number, which has to match the item's position, counting the
        // root as row 0.
        EXPECT_EQ(button->property("index").toInt(), row);
        EXPECT_TRUE(list.item(row)->data(Qt::UserRole + 1).toBool());
    }

    // A volume that comes or goes rebuilds the list.
    writeTable({"/", "/media/u/CARD2"});
    list.onVolumesChanged();
    EXPECT_EQ(paths(list), (QStringList{"/", "/media/u/CARD2"}));

    // Dragging two volumes carries their two local URLs and nothing else.
    std::unique_ptr<QMimeData> data(
        list.model()->mimeData({list.model()->index(0, 0), list.model()->index(1, 0)}));
    // mimeData() returns a new object that the caller owns, hence the unique_ptr.
    ASSERT_TRUE(data);
    EXPECT_EQ(data->urls(), (QList<QUrl>{QUrl::fromLocalFile("/"), QUrl::fromLocalFile("/media/u/CARD2")}));
    // Qt's item models would by default offer their own internal format; a single entry here means
    // that it was replaced by plain URLs.
    EXPECT_EQ(data->formats(), QStringList{QStringLiteral("text/uri-list")});

    // Picking one names it; typing letters does not move the selection.
    QSignalSpy picked(&list, &BrowserSidebarDevicesWidget::deviceSelected);
    list.setCurrentRow(1);
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.at(0).at(0).toString(), QStringLiteral("/media/u/CARD2"));
    QTest::keyClicks(&list, QStringLiteral("C"));
    EXPECT_EQ(list.currentRow(), 1);
}

TEST_F(BrowserSidebarDevicesWidgetTest, TheMenuOffersEjectOnMediaOnlyAndNothingOverEmptySpace)
{
    writeTable({"/", "/media/u/CARD"});
    BrowserSidebarDevicesWidget list(nullptr, table());
    list.resize(200, 300);
    list.show();
    QStringList seen;
    int menus = 0;
    // The menu runs its own event loop inside sendEvent(), so only a timer can get at it. Closing
    // the menu lets sendEvent() return, and the labels are then ready to compare.
    auto answer = [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            ++menus;
            for (QAction* action : menu->actions())
                if (!action->isSeparator())
                    seen << action->text();
            menu->close();
        }
    };
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, answer);
    poll.start(10);
    auto rightClick = [&](QPoint const& at) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list.viewport()->mapToGlobal(at));
        QApplication::sendEvent(list.viewport(), &event);
    };
    rightClick(list.visualItemRect(list.item(1)).center());
    EXPECT_EQ(seen, (QStringList{"Open in New Bin", "Open in New Bin (include subfolders)", "Show Folder",
                                 "Eject"}));
    // The labels accumulate over menus, so they are cleared before the next one.
    seen.clear();
    rightClick(list.visualItemRect(list.item(0)).center());
    EXPECT_EQ(seen, (QStringList{"Open in New Bin", "Open in New Bin (include subfolders)", "Show Folder"}));
    // Two rows do not reach down to y = 250 in a list 300 high. The menu count staying at 2 shows
    // that no menu opened there at all.
    rightClick(QPoint(5, 250));
    EXPECT_EQ(menus, 2);
}

TEST_F(BrowserSidebarDevicesWidgetTest, OpenInNewBinNamesTheBinAfterTheVolumeAndTheRootAfterItsPath)
{
    QDir().mkpath(m_dir.filePath("CARD"));
    writeTable({"/"});
    BrowserSidebarDevicesWidget list(nullptr, table());
    // The temporary folder is not under a media folder, so the table would not list it; the row is
    // added by hand and lands at 1, below the root.
    list.createDeviceItem(QStringLiteral("CARD"), m_dir.filePath("CARD"));
    list.resize(200, 300);
    list.show();
    QSignalSpy opened(&list, &BrowserSidebarDevicesWidget::openFilesInBinRequested);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            for (QAction* action : menu->actions())
                if (action->text() == QLatin1String("Open in New Bin")) {
                    menu->close();
                    action->trigger();
                }
    });
    poll.start(10);
    for (int row : {1, 0}) {
        // A context menu event sent on its own does not move the current row as a real mouse press
        // would, so the row is picked first.
        list.setCurrentRow(row);
        QPoint const at = list.visualItemRect(list.item(row)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list.viewport()->mapToGlobal(at));
        QApplication::sendEvent(list.viewport(), &event);
    }
    ASSERT_EQ(opened.count(), 2);
    // The card's bin takes the row's label, not its long path. The root gives "/", since a path
    // that ends there has no last folder name to use.
    EXPECT_EQ(opened.at(0).at(0).toString(), QStringLiteral("CARD"));
    EXPECT_EQ(opened.at(1).at(0).toString(), QStringLiteral("/"));
}

TEST_F(BrowserSidebarDevicesWidgetTest, AnEjectRefusedByAnExportKeepsTheClipsAndReconnectsTheTree)
{
    QString const card = m_dir.filePath("CARD");
    // CARD2 begins with the same letters as CARD, so comparing paths as plain text prefixes would
    // wrongly take its clips for the card's.
    QString const sibling = m_dir.filePath("CARD2");
    QDir().mkpath(card);
    QDir().mkpath(sibling);
    auto open = [](QString const& folder) {
        QString const path = QString::fromStdString(
            pellix::test::makeK7QClip(folder.toStdString(), pellix::test::tinySpec(), 4));
        return boost::dynamic_pointer_cast<TOVA::K7QClip>(
            boost::shared_ptr<TOVA::LazyClip>(new TOVA::LazyClip(path, 0))->getClip());
    };
    boost::shared_ptr<TOVA::K7QClip> const exported = open(card);
    boost::shared_ptr<TOVA::K7QClip> const neighbour = open(sibling);
    // Both casts and both loads must have worked, or the later checks that a clip stayed open
    // would mean nothing.
    ASSERT_TRUE(exported && neighbour && exported->is_loaded() && neighbour->is_loaded());

    writeTable({"/"});
    BrowserSidebarDevicesWidget list(nullptr, table());
    list.createDeviceItem(QStringLiteral("CARD"), card);
    QStringList order;
    QObject::connect(&list, &BrowserSidebarDevicesWidget::disconnectDirBrowserModel,
                     [&] { order << "disconnect"; });
    QObject::connect(&list, &BrowserSidebarDevicesWidget::connectDirBrowserModel,
                     [&] { order << "connect"; });
    QSignalSpy cleared(&list, &BrowserSidebarDevicesWidget::clearBrowserWindowRequested);
    {
        // As an export job holds its clip.
        boost::signals2::scoped_connection const job =
            exported->aboutToClose.connect(TOVA::DenyClipClose("export"));
        // The denying connection lasts only for this block. Once it ends, the same clip can be
        // closed by the notice below.
        pellix::test::ModalScript script;
        script.answer(QStringLiteral("Eject Failed"), QStringLiteral("OK"));
        ejectButton(list, 1)->click();
        // Checked straight after click(): a refusal by an export comes before any worker is
        // started, so the box has been answered when click() returns.
        ASSERT_TRUE(script.done());
        EXPECT_TRUE(script.seen().front().text.contains(
            QStringLiteral("There are currently clips from drive 'CARD' being exported.")));
        EXPECT_TRUE(exported->is_loaded());
        // The tree is detached before the clips are asked to close, and must be attached again
        // even though nothing was unmounted.
        EXPECT_EQ(order, (QStringList{"disconnect", "connect"}));
    }
    // Clearing the browser window belongs to a successful eject only.
    EXPECT_EQ(cleared.count(), 0);
    EXPECT_TRUE(neighbour->is_loaded());

    // Released, the system's notice of the card's unmount closes its clips and leaves CARD2's open. (A
    // test never asks the system to unmount: the folder would resolve to the disk holding it.)
    list.onMediaAboutToBeUnmounted(card);
    EXPECT_FALSE(exported->is_loaded());
    EXPECT_TRUE(neighbour->is_loaded());
}

TEST_F(BrowserSidebarDevicesWidgetTest, AnUnmountAnnouncedWhileAnExportRunsIsReported)
{
    QString const card = m_dir.filePath("CARD");
    QDir().mkpath(card);
    QString const path =
        QString::fromStdString(pellix::test::makeK7QClip(card.toStdString(), pellix::test::tinySpec(), 4));
    boost::shared_ptr<TOVA::Clip> const clip =
        boost::shared_ptr<TOVA::LazyClip>(new TOVA::LazyClip(path, 0))->getClip();
    ASSERT_TRUE(clip);
    // Connected for the rest of the test, so every attempt to close the clip is denied, as during
    // an export.
    boost::signals2::scoped_connection const job = clip->aboutToClose.connect(TOVA::DenyClipClose("export"));
    writeTable({"/"});
    BrowserSidebarDevicesWidget list(nullptr, table());
    pellix::test::ModalScript script;
    script.answer(QStringLiteral("Eject Failed"), QStringLiteral("OK"));
    list.onMediaAboutToBeUnmounted(card);
    ASSERT_TRUE(script.done());
    // The card has no row in this list, so the message names it by its full path and not by a
    // label such as 'CARD'.
    EXPECT_TRUE(script.seen().front().text.contains(QStringLiteral("drive '%1' being exported").arg(card)));
    EXPECT_TRUE(clip->is_loaded());
}

// The unmount runs off the window's thread: Eject returns at once, the row is greyed and a second Eject
// says why it does nothing; the result then comes back as it did when the window waited for it. The
// cases end in the system's own unmount, or in the disks service's when the system refuses the user.
TEST_F(BrowserSidebarDevicesWidgetTest, AnEjectRunsOffTheWindowsThreadAndEndsAsBefore)
{
    struct Case
    {
        char const* name;
        int systemError; // what the system's unmount answers
        int serviceCode; // the disks service's exit code, when the system refused
        bool unmounted;
    };
    // A service code of -1 means the service must not be asked. EBUSY fails at once, since asking
    // somebody else would not free the volume; EPERM and EACCES hand the decision to the service,
    // whose exit code 0 means unmounted and 1 means refused.
    Case const cases[] = {
        {"unmounted", 0, -1, true},
        {"busy", EBUSY, -1, false},
        {"unmounted by the disks service", EPERM, 0, true},
        {"refused by the disks service", EACCES, 1, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Left from the case before, the gate would let the helper end at once and the arguments
        // would satisfy the wait below before the new helper had run.
        QDir(m_dir.path()).remove("gate");
        QDir(m_dir.path()).remove("args");
        ScopedEnvironment environment;
        installDisksHelper(environment);
        QString const card = m_dir.filePath("CARD");
        QDir().mkpath(card);
        // These entries add no rows, but they give the card's path a device, /dev/sdz1, which the
        // disks service needs in place of a folder.
        writeTable({"/", m_dir.path(), card});
        HeldUnmount unmount;
        BrowserSidebarDevicesWidget list(nullptr, table());
        // Set before any click, so the system's real unmount is never reached.
        list.setUnmount(unmount.call());
        list.createDeviceItem(QStringLiteral("CARD"), card);
        QStringList order;
        QObject::connect(&list, &BrowserSidebarDevicesWidget::disconnectDirBrowserModel,
                         [&] { order << "disconnect"; });
        QObject::connect(&list, &BrowserSidebarDevicesWidget::connectDirBrowserModel,
                         [&] { order << "connect"; });
        QSignalSpy cleared(&list, &BrowserSidebarDevicesWidget::clearBrowserWindowRequested);
        pellix::test::ModalScript script;
        // "Eject" is the title of the notice for a second attempt; the failure box follows only in
        // the cases that do not end unmounted.
        script.answer(QStringLiteral("Eject"), QStringLiteral("OK"));
        if (!c.unmounted)
            script.answer(QStringLiteral("Eject Failed"), QStringLiteral("OK"));

        ejectButton(list, 1)->click();
        // From here the worker is held, so the checks that follow see a stable state in the middle
        // of an eject.
        ASSERT_TRUE(unmount.entered());
        EXPECT_TRUE(loopAnswers(100));
        EXPECT_EQ(unmount.points(), QStringList{card});
        EXPECT_TRUE(list.isEjecting(card));
        EXPECT_FALSE(ejectButton(list, 1)->isEnabled());
        // A foreground colour is set only while the row is greyed; an invalid value means the
        // default colour.
        EXPECT_TRUE(list.item(1)->data(Qt::ForegroundRole).isValid());
        EXPECT_EQ(order, QStringList{"disconnect"});
        // contextEject() works on the current row, so the card is made current first.
        list.setCurrentRow(1);
        list.contextEject();
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_TRUE(script.seen().front().text.contains(
            QStringLiteral("The drive 'CARD' is already being ejected.")));
        // A rebuilt list keeps the row greyed.
        list.onVolumesChanged();
        // The rebuild reads the table and drops the row added by hand. Adding it again shows that
        // the greyed state follows the path of the running eject, not the old item.
        list.createDeviceItem(QStringLiteral("CARD"), card);
        EXPECT_FALSE(ejectButton(list, 1)->isEnabled());

        unmount.release(c.systemError);
        if (c.serviceCode >= 0) {
            // The refusal travels from the worker through the event loop before the helper is
            // started, hence the wait that turns the loop.
            ASSERT_TRUE(eventually([&] { return !disksHelperArguments().isEmpty(); }));
            EXPECT_EQ(disksHelperArguments(),
                      QStringLiteral("unmount --block-device /dev/sdz1 --no-user-interaction"));
            // The window answers while the service works.
            EXPECT_TRUE(loopAnswers(100));
            EXPECT_TRUE(list.isEjecting(card));
            openDisksGate(c.serviceCode);
        }
        ASSERT_TRUE(eventually([&] { return !list.isEjecting(card); }));
        if (!c.unmounted) {
            // The failure box is waited for separately, because isEjecting() may already be false
            // before the box has been answered.
            ASSERT_TRUE(eventually([&] { return script.done(); }));
            EXPECT_TRUE(script.seen().back().text.contains(
                QStringLiteral("There was a problem ejecting the drive 'CARD'.")));
        }
        EXPECT_EQ(cleared.count(), c.unmounted ? 1 : 0);
        EXPECT_EQ(order, (QStringList{"disconnect", "connect"}));
        // The list was not told of any volume change, so the row is still there even after a
        // successful unmount and must be usable again.
        EXPECT_TRUE(ejectButton(list, 1)->isEnabled());
        EXPECT_FALSE(list.item(1)->data(Qt::ForegroundRole).isValid());
        // One entry after two Ejects: the second one started no further unmount.
        EXPECT_EQ(unmount.points(), QStringList{card});
    }
}

// An unmount that finds no memory on its worker ends the eject: said as that, the row and the tree come
// back, and the next Eject unmounts.
TEST_F(BrowserSidebarDevicesWidgetTest, AnEjectThatFindsNoMemoryIsSaidAndTheNextEjects)
{
    QString const card = m_dir.filePath("CARD");
    QDir().mkpath(card);
    writeTable({"/", m_dir.path(), card});
    BrowserSidebarDevicesWidget list(nullptr, table());
    // Atomic because the test's thread changes it while the unmount reads it on the worker.
    std::atomic<bool> failing{true};
    list.setUnmount([&failing](QString const&) {
        if (failing)
            throw std::bad_alloc();
        return 0;
    });
    list.createDeviceItem(QStringLiteral("CARD"), card);
    QStringList order;
    QObject::connect(&list, &BrowserSidebarDevicesWidget::disconnectDirBrowserModel,
                     [&] { order << "disconnect"; });
    QObject::connect(&list, &BrowserSidebarDevicesWidget::connectDirBrowserModel,
                     [&] { order << "connect"; });
    QSignalSpy cleared(&list, &BrowserSidebarDevicesWidget::clearBrowserWindowRequested);
    {
        pellix::test::ModalScript script;
        script.answer(QStringLiteral("Not Enough Memory"), QStringLiteral("OK"));
        ejectButton(list, 1)->click();
        // The exception is thrown on the worker, so the box can appear only once the loop has
        // brought the failure back to the window's thread.
        ASSERT_TRUE(eventually([&] { return script.done(); }));
        EXPECT_EQ(script.seen().back().text,
                  QStringLiteral("Not enough memory to eject the drive 'CARD'.\nNothing was changed."));
    }
    EXPECT_FALSE(list.isEjecting(card));
    EXPECT_TRUE(ejectButton(list, 1)->isEnabled());
    EXPECT_EQ(order, (QStringList{"disconnect", "connect"}));
    EXPECT_EQ(cleared.count(), 0);

    // The same row and the same widget are used again, which shows that the failed attempt left no
    // state that blocks a new one.
    failing = false;
    pellix::test::ModalScript script;
    ejectButton(list, 1)->click();
    // The request to clear the window is the visible sign of success. No box is scripted, as none
    // is expected.
    ASSERT_TRUE(eventually([&] { return cleared.count() == 1; }));
    EXPECT_FALSE(list.isEjecting(card));
}

// A quit during an eject stops the wait for the disks service at once, and an unmount of the system's
// own ends on its worker with nothing left to touch the widget.
TEST_F(BrowserSidebarDevicesWidgetTest, ClosingTheSidebarDuringAnEjectEndsItCleanly)
{
    ScopedEnvironment environment;
    installDisksHelper(environment);
    QString const card = m_dir.filePath("CARD");
    QDir().mkpath(card);
    writeTable({"/", card});
    int connects = 0;
    {
        HeldUnmount unmount;
        // Held by pointer so that the test chooses the moment of destruction.
        auto list = std::make_unique<BrowserSidebarDevicesWidget>(nullptr, table());
        list->setUnmount(unmount.call());
        list->createDeviceItem(QStringLiteral("CARD"), card);
        QObject::connect(list.get(), &BrowserSidebarDevicesWidget::connectDirBrowserModel,
                         [&] { ++connects; });
        ejectButton(*list, 1)->click();
        ASSERT_TRUE(unmount.entered());
        // The widget's end may wait for its worker, and this thread would then be stuck in
        // reset(), so the release has to come from another one. The 100 ms let reset() begin while
        // the unmount is still held.
        std::thread later([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            unmount.release(0);
        });
        list.reset();
        // Joined inside the block because the thread refers to the held unmount declared there.
        later.join();
        // Closing during an eject must still attach the tree again, and exactly once.
        EXPECT_EQ(connects, 1);
    }
    // Without a gate the helper would wait for ever: the close kills it.
    HeldUnmount refused;
    auto list = std::make_unique<BrowserSidebarDevicesWidget>(nullptr, table());
    list->setUnmount(refused.call());
    list->createDeviceItem(QStringLiteral("CARD"), card);
    QSignalSpy cleared(list.get(), &BrowserSidebarDevicesWidget::clearBrowserWindowRequested);
    ejectButton(*list, 1)->click();
    // Released without waiting for the worker to enter; it finds the flag set and gets EPERM,
    // which leads on to the disks service.
    refused.release(EPERM);
    // Once the process id is on disk the helper is running, and with no gate it cannot end by
    // itself.
    ASSERT_TRUE(eventually([&] { return disksHelperProcess() > 0; }));
    qint64 const helper = disksHelperProcess();
    QElapsedTimer closing;
    closing.start();
    list.reset();
    EXPECT_LT(closing.elapsed(), 120000) << "the close waited for the helper";
    // Signal 0 delivers nothing and only asks whether the process exists. A killed child that
    // nobody has waited for would still answer 0, so -1 shows that it was reaped as well.
    EXPECT_EQ(::kill(pid_t(helper), 0), -1);
    EXPECT_EQ(cleared.count(), 0);
    // Results posted before the end go with the widget.
    pellix::test::ModalScript none;
    // Gives queued results a chance to arrive after the widget's end; one that still acted on it
    // would show up here.
    QTest::qWait(50);
}

// A volume's lookup that finds no memory on the pool is said, draws no icon for its row and lets its setter
// go; the next lookup of the row draws one.
TEST(BrowserSidebarIconSetterTest, ALookupThatFindsNoMemoryIsSaidAndTheNextDrawsTheIcon)
{
    browsertest::app();
    // Nobody owns the setter made here: it deletes itself when finished, and the QPointer turns
    // null at that moment. The 1 is the row it reports together with the icon.
    auto const setter = [](std::function<bool()> lookup) {
        return QPointer<BrowserSidebarIconSetter>(
            new BrowserSidebarIconSetter(1, QtConcurrent::run(PooledWork::forFuture(std::move(lookup)))));
    };
    QPointer<BrowserSidebarIconSetter> failed;
    {
        pellix::test::ModalScript script;
        script.answer(QStringLiteral("Not Enough Memory"), QStringLiteral("OK"));
        // The return type is spelled out because a body that only throws would be deduced as void
        // and would not fit the bool lookup.
        failed = setter([]() -> bool { throw std::bad_alloc(); });
        // The message names the volume by the setter's object name, so it is set before the loop
        // turns and the failure is handled.
        failed->setObjectName(QStringLiteral("/media/u/CARD"));
        QSignalSpy drawn(failed.data(), &BrowserSidebarIconSetter::iconChanged);
        ASSERT_TRUE(QTest::qWaitFor([&] { return script.done(); }, 60000));
        EXPECT_EQ(
            script.seen().front().text,
            QStringLiteral("Not enough memory to show the icon of /media/u/CARD.\nNothing was changed."));
        EXPECT_TRUE(drawn.isEmpty());
    }
    // The deletion comes through the event loop, later than the box, so it is waited for and not
    // checked at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return failed.isNull(); }, 60000));

    QPointer<BrowserSidebarIconSetter> const next = setter([] { return true; });
    // Attached before the loop turns again, so the signal cannot be missed even if the lookup has
    // already finished on the pool.
    QSignalSpy drawn(next.data(), &BrowserSidebarIconSetter::iconChanged);
    ASSERT_TRUE(drawn.wait(60000));
    // Only the arguments recorded by the spy are read from here on, since the setter may already
    // be gone.
    EXPECT_FALSE(drawn.at(0).at(0).value<QIcon>().isNull());
    EXPECT_EQ(drawn.at(0).at(1).toInt(), 1);
}

} // namespace
