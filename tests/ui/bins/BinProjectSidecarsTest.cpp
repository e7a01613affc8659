// A project of two thousand clips opened in the real bin with its sidecar autosave on: making the thumbnails
// of every item and paging through them writes no sidecar, and a rating given in the bin writes its clip's
// sidecar alone.
#include "BinsTestSupport.h"
#include "support/ProjectOfClips.h"

#include "clip/AutoSaveVmkManager.h"
#include "clip/Clip.h"
#include "clip/ClipFactory.h"
#include "clip/kinds/K7QClip.h"
#include "core/ZarnApplication.h"
#include "project/ProjectLoader.h"
#include "timeline/SharedTimelineContext.h"
#include "ui/bins/BinBrowser.h"
#include "ui/bins/BinIconView.h"
#include "ui/bins/model/BinTreeSortModel.h"
#include "ui/browser/model/BrowserClipThumbnailHandler.h"
#include "ui/widgets/ThumbnailRenderQueue.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QThreadPool>

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int ProjectClipCount = 2000;

// A sidecar as the disk has it: a rewrite renames a new file into place, so its inode changes even when its
// bytes and time do not.
struct SidecarFile
{
    qint64 modifiedNs = 0;
    ino_t inode = 0;
    QByteArray digest;
    bool operator==(SidecarFile const& other) const
    {
        return modifiedNs == other.modifiedNs && inode == other.inode && digest == other.digest;
    }
};
using Sidecars = std::map<QString, SidecarFile>;

Sidecars sidecarsIn(QString const& folder)
{
    Sidecars found;
    QDirIterator it(folder, {QStringLiteral("*.VMK"), QStringLiteral("*.vmk")}, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString const path = it.next();
        SidecarFile file;
        struct stat info
        {
        };
        if (::stat(QFile::encodeName(path).constData(), &info) == 0) {
            file.inode = info.st_ino;
            file.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
        }
        QFile bytes(path);
        if (bytes.open(QIODevice::ReadOnly))
            file.digest = QCryptographicHash::hash(bytes.readAll(), QCryptographicHash::Sha256);
        found[path] = file;
    }
    return found;
}

// The sidecars written, changed, made or removed between two looks, by file name.
QStringList sidecarChanges(Sidecars const& before, Sidecars const& after)
{
    QStringList changed;
    for (auto const& [path, file] : after) {
        auto const was = before.find(path);
        if (was == before.end() || !(was->second == file))
            changed << QFileInfo(path).fileName();
    }
    for (auto const& [path, file] : before) {
        if (!after.count(path))
            changed << QFileInfo(path).fileName() + QStringLiteral(" (removed)");
    }
    return changed;
}

// The rating a clip opened afresh reads from its sidecar; the clip is not one the autosave follows.
int ratingOnDisk(QString const& clipPath)
{
    TOVA::K7QClip fresh(clipPath, true, 2, __FILE__, __LINE__);
    return fresh.loadVmk() ? fresh.getRating() : -1;
}

struct ProjectFixture
{
    QString folder;
    pellix::test::ProjectOfClips project;
};

// Made once: two thousand clips take seconds to write. Each clip has its sidecar on disk, written after the
// project kept the clip's state: the two differ in the identifiers of their looks alone, so that any save
// the bin makes without a change shows as a rewrite.
ProjectFixture const& projectFixture()
{
    static pellix::test::TempDir* const dir = [] {
        auto* made = new pellix::test::TempDir;
        made->removeAtExit();
        return made;
    }();
    static ProjectFixture const made = [] {
        ProjectFixture fixture;
        fixture.folder = QString::fromStdString(dir->path());
        fixture.project =
            pellix::test::makeProjectOfClips(dir->path(), pellix::test::tinySpec(), ProjectClipCount, 2,
                                             20000, QStringLiteral("Sidecars.plx"));
        for (QString const& path : fixture.project.clips) {
            boost::shared_ptr<TOVA::Clip> const clip = ClipFactory::clipWithoutVmk(path, 2);
            EXPECT_TRUE(clip && clip->saveToVmk()) << path.toStdString();
        }
        return fixture;
    }();
    return made;
}

class BinProjectSidecarsTest : public BinsTest
{
protected:
    static void SetUpTestSuite()
    {
        BinsTest::SetUpTestSuite();
        pellix::test::startSharedTimelineContext();
    }
    void SetUp() override
    {
        BinsTest::SetUp();
        m_queue.start();
    }
    void TearDown() override
    {
        closeBin();
        m_queue.clear();
        AutoSaveVmkManager::setEnabled(false);
        BinsTest::TearDown();
    }

    // The project loaded, its bin shown in icons on a cold thumbnail cache, as the program opens it.
    void openBin(QString const& file)
    {
        closeBin();
        QThreadPool::globalInstance()->waitForDone();
        QDir(ZarnApplication::appSettingsPath() + QStringLiteral("/Cache/Project")).removeRecursively();
        QDir(ZarnApplication::appSettingsPath() + QStringLiteral("/Cache/Thumbnail")).removeRecursively();
        ZarnProject::ProjectLoader loader;
        loader.loadZip(file);
        ASSERT_FALSE(loader.foundError()) << loader.getErrorMessages().join('\n').toStdString();
        m_model = std::make_unique<BinTreeModel>(&m_queue, true);
        m_sort = std::make_unique<BinTreeSortModel>();
        m_sort->setSourceModel(m_model.get());
        m_sort->setFilterFlags(0xfff & ~1024);
        m_sort->setFilterMetaFlags(0xfff);
        m_model->setLazyRoot(loader.getProjectRoot());
        BrowserClipThumbnailHandler::setProjectPath(file);
        m_browser = std::make_unique<BinBrowser>(nullptr, &m_menu, nullptr, m_model.get(), m_sort.get(),
                                                 m_model->getRootIndex());
        m_browser->switchToIconView();
        m_browser->resize(1100, 485);
        m_browser->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_browser.get()));
    }
    void closeBin()
    {
        m_browser.reset();
        if (m_model) {
            m_model->setLazyRoot(LazyClipPtr());
            // The renders still waiting are of the items just dropped.
            m_queue.restart();
            m_model->thumbnailCache()->waitForDone();
            m_model->backgroundPool()->waitForDone();
        }
        QThreadPool::globalInstance()->waitForDone();
        m_sort.reset();
        m_model.reset();
        BrowserClipThumbnailHandler::setProjectPath(QString());
    }
    BinIconView* view() const { return m_browser->iconView(); }

    // The items on screen. The rows are laid out line under line, so the first shown is found by halving
    // rather than by a look over two thousand rows each time.
    std::vector<LazyClipPtr> onScreen() const
    {
        std::vector<LazyClipPtr> shown;
        QModelIndex const top = view()->rootIndex();
        QRect const visible = view()->viewport()->rect();
        int first = 0;
        for (int last = m_sort->rowCount(top); first < last;) {
            int const middle = (first + last) / 2;
            QRect const rect = view()->visualRect(m_sort->index(middle, 0, top));
            if (rect.isValid() && rect.bottom() < visible.top())
                first = middle + 1;
            else
                last = middle;
        }
        for (int row = first; row < m_sort->rowCount(top); ++row) {
            QModelIndex const index = m_sort->index(row, 0, top);
            QRect const rect = view()->visualRect(index);
            if (!rect.isValid() || rect.top() > visible.bottom())
                break;
            if (rect.intersects(visible))
                shown.push_back(m_model->getItemPtr(m_sort->mapToSource(index)));
        }
        return shown;
    }
    bool waitForPictures(std::vector<LazyClipPtr> const& items) const
    {
        return QTest::qWaitFor(
            [&] {
                return std::all_of(items.begin(), items.end(), [&](LazyClipPtr const& item) {
                    BrowserClipThumbnailHandler const* const handler = m_model->findHandler(item.get());
                    return !item->isK7qClip() || (handler && handler->hasPicture());
                });
            },
            30000);
    }
    // Every screen of the bin in turn, each shown until its pictures are on it, and back to the top.
    void pageThroughTheBin()
    {
        QScrollBar* const bar = view()->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0);
        for (int value = 0;; value += std::max(1, bar->pageStep())) {
            bar->setValue(std::min(value, bar->maximum()));
            std::vector<LazyClipPtr> const shown = onScreen();
            ASSERT_FALSE(shown.empty()) << "at " << bar->value();
            ASSERT_TRUE(waitForPictures(shown)) << "at " << bar->value();
            if (bar->value() == bar->maximum())
                break;
        }
        bar->setValue(0);
        ASSERT_TRUE(waitForPictures(onScreen()));
    }
    // Past the autosave's countdown and any batch it starts, once the bin's own threads are done.
    void waitPastTheAutoSave()
    {
        m_model->thumbnailCache()->waitForDone();
        m_model->backgroundPool()->waitForDone();
        QTest::qWait(1500);
        ASSERT_TRUE(QTest::qWaitFor([] { return !AutoSaveVmkManager::Instance()->isSaving(); }, 30000));
        QTest::qWait(50);
    }

    ThumbnailRenderQueue m_queue;
    std::unique_ptr<BinTreeModel> m_model;
    std::unique_ptr<BinTreeSortModel> m_sort;
    QMenu m_menu;
    std::unique_ptr<BinBrowser> m_browser;
};

} // namespace

TEST_F(BinProjectSidecarsTest, OpeningAndPagingTwoThousandClipsWritesNoSidecarAndARatingWritesOnlyItsOwn)
{
    ProjectFixture const& fixture = projectFixture();
    AutoSaveVmkManager::setEnabled(true);
    Sidecars const before = sidecarsIn(fixture.folder);
    ASSERT_EQ(int(before.size()), ProjectClipCount);

    // How long the window's thread is held meanwhile is the bin benchmark's to measure.
    openBin(fixture.project.file);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(waitForPictures(onScreen()));
    pageThroughTheBin();
    if (HasFatalFailure())
        return;
    waitPastTheAutoSave();
    QStringList const unasked = sidecarChanges(before, sidecarsIn(fixture.folder));
    ASSERT_TRUE(unasked.isEmpty()) << unasked.size() << " sidecars written, the first "
                                   << unasked.mid(0, 5).join(", ").toStdString();

    // One item chosen and rated with its key, as a user does in the bin: its sidecar alone is written.
    std::vector<LazyClipPtr> const shown = onScreen();
    ASSERT_GE(shown.size(), 3u);
    LazyClipPtr const rated = shown.at(2);
    ASSERT_TRUE(rated->isK7qClip());
    QModelIndex const at = m_sort->mapFromSource(
        m_model->index(m_model->getRoot()->indexOfClip(rated), 0, m_model->getRootIndex()));
    ASSERT_TRUE(at.isValid());
    // A rating its sidecar does not hold yet, should an earlier run have rated it.
    int const stars = ratingOnDisk(rated->getPath()) == 3 ? 4 : 3;
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, view()->visualRect(at).center());
    QModelIndexList const chosen = view()->selectionModel()->selectedRows();
    ASSERT_EQ(chosen.size(), 1);
    ASSERT_EQ(chosen.front().row(), at.row());
    QTest::keyClick(view(), char('0' + stars));
    boost::shared_ptr<TOVA::Clip> const clip = rated->getClip();
    ASSERT_TRUE(clip);
    ASSERT_EQ(clip->getRating(), stars);
    QString const sidecar = QFileInfo(clip->getVmkPath(QString())).absoluteFilePath();
    ASSERT_TRUE(before.count(sidecar)) << sidecar.toStdString();
    // Its clip's folder holds that sidecar alone.
    auto const ratedWritten = [&] {
        Sidecars const now = sidecarsIn(QFileInfo(sidecar).absolutePath());
        return now.count(sidecar) && !(now.at(sidecar) == before.at(sidecar));
    };
    ASSERT_TRUE(QTest::qWaitFor(ratedWritten, 60000)) << "the rating never reached the sidecar";
    waitPastTheAutoSave();
    QStringList const written = sidecarChanges(before, sidecarsIn(fixture.folder));
    EXPECT_EQ(written, QStringList{QFileInfo(sidecar).fileName()});

    EXPECT_EQ(ratingOnDisk(rated->getPath()), stars);
}
