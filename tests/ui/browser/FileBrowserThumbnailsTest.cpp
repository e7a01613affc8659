// Thumbnails of a folder with more clips than the browser shows at once: the rows on screen get theirs
// first, a scroll puts the rows it shows ahead of those still waiting, and rows shown long ago let their
// picture and clip go and get them back when shown again.
#include "BrowserTestSupport.h"

#include "audio/WavFileBuilder.h"
#include "support/K7QFixture.h"
#include "support/TempDir.h"
#include "timeline/SharedTimelineContext.h"

#include "clip/kinds/LazyClip.h"
#include "ui/browser/FileBrowser.h"
#include "ui/browser/FileBrowserSortTableModel.h"
#include "ui/browser/FileBrowserTableColumns.h"
#include "ui/browser/FileBrowserTableModel.h"
#include "ui/browser/model/BrowserClipThumbnailHandler.h"
#include "ui/browser/model/BrowserThumbnailCache.h"
#include "ui/browser/model/BrowserUiSettings.h"
#include "ui/widgets/ThumbnailRenderQueue.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using LazyClipPtr = boost::shared_ptr<TOVA::LazyClip>;

constexpr int ClipCount = 60;

// One folder of clips for every test here: writing them is the slow part.
QString const& clipFolder()
{
    static pellix::test::TempDir* const dir = [] {
        auto* made = new pellix::test::TempDir;
        made->removeAtExit();
        return made;
    }();
    static QString const path = [] {
        k7q::ClipSpec spec = pellix::test::tinySpec();
        for (int i = 0; i < ClipCount; ++i) {
            spec.clip = unsigned(1 + i);
            spec.uuidSeed = std::uint64_t(500 + i);
            pellix::test::makeK7QClip(dir->path(), spec, 2);
        }
        return QString::fromStdString(dir->path());
    }();
    return path;
}

// Keeps every thread of Qt's shared pool busy, as long folder work or another view's loads would, until it
// goes; anything else queued there waits for it.
class SharedPoolHeld
{
public:
    SharedPoolHeld()
    {
        QThreadPool* const pool = QThreadPool::globalInstance();
        m_count = pool->maxThreadCount();
        for (int i = 0; i < m_count; ++i) {
            pool->start([this] {
                m_started.release();
                m_release.acquire();
            });
        }
        m_started.acquire(m_count);
    }
    ~SharedPoolHeld()
    {
        m_release.release(m_count);
        QThreadPool::globalInstance()->waitForDone();
    }

private:
    int m_count = 0;
    QSemaphore m_started;
    QSemaphore m_release;
};

class FileBrowserThumbnailsTest : public ::testing::Test
{
protected:
    FileBrowserThumbnailsTest()
    {
        browsertest::app();
        pellix::test::startSharedTimelineContext();
        BrowserUiSettings::Instance().setScanDepth(1);
        clipFolder();
        // A cold cache: every picture is rendered.
        QDir(ZarnApplication::appSettingsPath() + QStringLiteral("/Cache/Thumbnail")).removeRecursively();
        browser = std::make_unique<FileBrowser>(&queue, nullptr);
        browser->getSortModel()->setFilterFlags(1); // the clips, not their folders
        browser->resize(700, 400);
        browser->show();
        view = qobject_cast<QAbstractItemView*>(browser->widgetAt(0));
    }
    ~FileBrowserThumbnailsTest() override
    {
        browser.reset();
        queue.clear();
    }

    FileBrowserTableModel* model() const { return browser->getModel(); }

    void open()
    {
        QSignalSpy ended(browser.get(), &FileBrowser::endedFolderLoading);
        browser->setDirectory(clipFolder());
        ASSERT_TRUE(ended.wait(60000));
        ASSERT_EQ(browser->getSortModel()->rowCount(), ClipCount);
        QTest::qWait(20);
    }

    std::vector<LazyClipPtr> onScreen() const
    {
        std::vector<LazyClipPtr> shown;
        FileBrowserSortTableModel* const sort = browser->getSortModel();
        for (int row = 0; row < sort->rowCount(); ++row) {
            QModelIndex const index = sort->index(row, 0);
            if (view->visualRect(index).intersects(view->viewport()->rect()))
                shown.push_back(model()->getLazyClip(sort->mapToSource(index).row()));
        }
        return shown;
    }

    bool pictured(LazyClipPtr const& clip) const
    {
        BrowserClipThumbnailHandler const* const handler = model()->findHandler(clip.get());
        return handler && handler->hasPicture();
    }

    bool waitForPictures(std::vector<LazyClipPtr> const& clips)
    {
        return QTest::qWaitFor(
            [&] { return std::all_of(clips.begin(), clips.end(), [&](auto const& c) { return pictured(c); }); },
            20000);
    }

    int rowsWithHandlers() const
    {
        int count = 0;
        for (LazyClipPtr const& clip : model()->getClips())
            count += model()->findHandler(clip.get()) ? 1 : 0;
        return count;
    }

    void scrollTo(int value)
    {
        view->verticalScrollBar()->setValue(value);
        view->viewport()->repaint();
        QCoreApplication::processEvents();
    }

    ThumbnailRenderQueue queue;
    std::unique_ptr<FileBrowser> browser;
    QAbstractItemView* view = nullptr;
};

TEST_F(FileBrowserThumbnailsTest, OnlyTheRowsOnScreenAskForPicturesAndAJumpShowsItsOwn)
{
    queue.start();
    open();
    std::vector<LazyClipPtr> const top = onScreen();
    ASSERT_GE(top.size(), 4u);
    ASSERT_LT(top.size(), std::size_t(ClipCount) / 3);
    ASSERT_TRUE(waitForPictures(top));
    // Laying out every row asks for no picture: only the rows painted have a handler.
    EXPECT_EQ(rowsWithHandlers(), int(top.size()));

    scrollTo(view->verticalScrollBar()->maximum());
    std::vector<LazyClipPtr> const end = onScreen();
    ASSERT_FALSE(end.empty());
    ASSERT_TRUE(waitForPictures(end));
    EXPECT_EQ(rowsWithHandlers(), int(top.size() + end.size()))
        << "the rows scrolled past are never shown and never rendered";
}

TEST_F(FileBrowserThumbnailsTest, TheRowsAScrollShowsRenderBeforeThoseStillWaiting)
{
    // The worker starts only once both screens have asked: what order it then takes is the queue's.
    open();
    std::vector<LazyClipPtr> const top = onScreen();
    // A busy window paints the scroll's rows in the same turn of its event loop as the screen before them.
    view->viewport()->repaint();
    scrollTo(view->verticalScrollBar()->maximum());
    std::vector<LazyClipPtr> const end = onScreen();
    ASSERT_GE(end.size(), std::size_t(ThumbnailRenderQueue::MaxActiveJobs + 2));
    // Asks from outside a paint (a view measuring a row, a tooltip) show nothing: the rows scrolled away
    // keep their place behind the screen painted last.
    FileBrowserSortTableModel* const sort = browser->getSortModel();
    for (int row = 0; row < sort->rowCount(); ++row) {
        QModelIndex const index = sort->index(row, 0);
        LazyClipPtr const clip = model()->getLazyClip(sort->mapToSource(index).row());
        if (std::any_of(top.begin(), top.end(), [&](auto const& c) { return c == clip; })) {
            (void)index.data(Qt::DecorationRole);
            (void)index.data(Qt::ToolTipRole);
        }
    }
    // The cache lookups end and the renders wait on the queue.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            model()->thumbnailCache()->waitForDone();
            QCoreApplication::processEvents();
            return !queue.noJobs();
        },
        10000));
    QTest::qWait(50);

    std::vector<TOVA::LazyClip const*> arrivals;
    for (auto const& clip : top) {
        QObject::connect(model()->findHandler(clip.get()),
                         qOverload<LazyClipPtr const&>(&BrowserClipThumbnailHandler::thumbnailChanged),
                         [&arrivals](LazyClipPtr const& c) { arrivals.push_back(c.get()); });
    }
    for (auto const& clip : end) {
        QObject::connect(model()->findHandler(clip.get()),
                         qOverload<LazyClipPtr const&>(&BrowserClipThumbnailHandler::thumbnailChanged),
                         [&arrivals](LazyClipPtr const& c) { arrivals.push_back(c.get()); });
    }
    queue.start();
    ASSERT_TRUE(waitForPictures(end));
    ASSERT_TRUE(waitForPictures(top));

    // A job starts only when one of the five running has delivered, so the first arrivals are jobs that
    // started first: all of them rows of the screen shown last.
    std::size_t const surely = end.size() - std::size_t(ThumbnailRenderQueue::MaxActiveJobs - 1);
    ASSERT_GE(arrivals.size(), surely);
    for (std::size_t i = 0; i < surely; ++i) {
        EXPECT_TRUE(std::any_of(end.begin(), end.end(), [&](auto const& c) { return c.get() == arrivals[i]; }))
            << "arrival " << i << " is a row scrolled away";
    }
}

TEST_F(FileBrowserThumbnailsTest, RowsShownLongAgoLetPictureAndClipGoAndGetThemBackWhenShownAgain)
{
    queue.start();
    open();
    std::vector<LazyClipPtr> const top = onScreen();
    ASSERT_TRUE(waitForPictures(top));
    // Room for a screen and a little more: far fewer than the rows.
    int const kept = int(top.size()) + 4;
    ASSERT_LT(kept, ClipCount / 2);
    model()->setKeptThumbnails(kept);
    QModelIndex const firstRow = model()->index(model()->getClips().indexOf(top.front()), 0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !firstRow.data(FileBrowserTableModel::DurationRole).toString().isEmpty(); }, 10000));
    QString const duration = firstRow.data(FileBrowserTableModel::DurationRole).toString();
    QVariant const format = firstRow.data(FileBrowserTableModel::IconMetadataRole);

    // Page through every row.
    QScrollBar* const bar = view->verticalScrollBar();
    for (int value = 0; value <= bar->maximum(); value += std::max(1, bar->pageStep())) {
        scrollTo(value);
        ASSERT_TRUE(waitForPictures(onScreen()));
    }
    scrollTo(bar->maximum());
    ASSERT_TRUE(waitForPictures(onScreen()));
    // Facts still being computed keep their rows a little longer; then a paint trims again.
    model()->thumbnailCache()->waitForDone();
    QTest::qWait(100);
    view->viewport()->repaint();
    QTest::qWait(50);

    EXPECT_LE(rowsWithHandlers(), kept);
    int loaded = 0;
    for (LazyClipPtr const& clip : model()->getClips())
        loaded += clip->isK7qClip() && clip->isClipLoaded() ? 1 : 0;
    EXPECT_LE(loaded, kept) << "rows that let their handler go hold no clip";
    for (LazyClipPtr const& clip : top)
        EXPECT_EQ(model()->findHandler(clip.get()), nullptr);
    EXPECT_EQ(firstRow.data(FileBrowserTableModel::DurationRole).toString(), duration);

    // Back at the top, the rows get their pictures again (from the thumbnail cache) with their facts.
    scrollTo(0);
    ASSERT_TRUE(waitForPictures(top)) << [&] {
        std::string why;
        for (auto const& c : top) {
            auto const* h = model()->findHandler(c.get());
            why += h ? (h->hasPicture() ? "p " : "h ") : "- ";
        }
        return why + std::to_string(rowsWithHandlers()) + " shown " + std::to_string(onScreen().size());
    }();
    // A row without its handler still answers its stored facts; shown again, its handler has them.
    EXPECT_EQ(firstRow.data(FileBrowserTableModel::DurationRole).toString(), duration);
    EXPECT_EQ(firstRow.data(FileBrowserTableModel::IconMetadataRole), format);
}

TEST_F(FileBrowserThumbnailsTest, PicturesAndFactsComeWhileQtsSharedPoolIsBusy)
{
    queue.start();
    SharedPoolHeld const held;
    // A cold cache: each row's lookup must answer before its render is queued.
    open();
    std::vector<LazyClipPtr> const top = onScreen();
    ASSERT_FALSE(top.empty());
    ASSERT_TRUE(waitForPictures(top));
    QModelIndex const firstRow = model()->index(model()->getClips().indexOf(top.front()), 0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !firstRow.data(FileBrowserTableModel::DurationRole).toString().isEmpty(); }, 10000))
        << "the facts are computed off the shared pool too";
    model()->thumbnailCache()->waitForDone();
    for (LazyClipPtr const& clip : top)
        EXPECT_TRUE(QFileInfo::exists(BrowserThumbnailCache::getThumbnailPath(clip->getPath(), "")));

    // A new tab over the same folder with the renders held: its pictures can only come from the cache.
    browser = std::make_unique<FileBrowser>(&queue, nullptr);
    browser->getSortModel()->setFilterFlags(1);
    browser->resize(700, 400);
    browser->show();
    view = qobject_cast<QAbstractItemView*>(browser->widgetAt(0));
    queue.pause();
    open();
    std::vector<LazyClipPtr> const again = onScreen();
    ASSERT_EQ(again.size(), top.size());
    EXPECT_TRUE(waitForPictures(again));
    EXPECT_TRUE(queue.noJobs());
    queue.resume();
}

} // namespace

namespace {

TEST_F(FileBrowserThumbnailsTest, HostileSoundAndClipHeadersGetTheirPicturesAndSayWhatWasLeftOut)
{
    // Takes whose iXML nests 100,000 deep, as a recorder's file damaged or made to hurt would, and clips whose
    // header's sound channel count their blocks do not hold, beside a whole take and a whole clip.
    using pellix::test::WavFileBuilder;
    pellix::test::TempDir media;
    WavFileBuilder()
        .fmt(1, 2, 48000, 24)
        .bext(WavFileBuilder::recorderDescription(), "2027-03-04", 1728000000ull)
        .chunk("iXML", WavFileBuilder::recorderIxml(QByteArray("<a>").repeated(100000) +
                                                    QByteArray("</a>").repeated(100000)))
        .data(WavFileBuilder::samples(4800, 2, 3))
        .write(media.file("24B_T3.wav"));
    WavFileBuilder()
        .fmt(1, 2, 48000, 24)
        .chunk("iXML", WavFileBuilder::recorderIxml())
        .data(WavFileBuilder::samples(4800, 2, 3))
        .write(media.file("24B_T4.wav"));
    // The same hidden in UTF-7, which the parser decodes and a scan of the bytes cannot see.
    QByteArray const levels = QByteArray("<a>").repeated(30000) + QByteArray("</a>").repeated(30000);
    QByteArray const hidden[] = {
        WavFileBuilder::recorderIxmlInUtf7("UTF-7", " x=\"1\" x=\"2\"", levels),
        WavFileBuilder::recorderIxmlInUtf7("UTF-7 ", "", QByteArray("&e;").repeated(100000),
                                           "<!DOCTYPE BWFXML [<!ENTITY e \"" + QByteArray(4000, 'x') + "\">]>")};
    for (int take = 0; take < 2; ++take)
        WavFileBuilder()
            .fmt(1, 2, 48000, 24)
            .chunk("iXML", hidden[take])
            .data(WavFileBuilder::samples(4800, 2, 3))
            .write(media.file("24B_T" + std::to_string(5 + take) + ".wav"));
    k7q::ClipSpec spec = pellix::test::tinySpec();
    spec.audio = true;
    for (unsigned channels : {65535u, 258u, 0u, 2u}) {
        spec.clip = 100 + channels % 100;
        spec.uuidSeed = 900 + channels;
        std::string const first = pellix::test::makeK7QClip(media.path(), spec, 2);
        if (channels != 2)
            pellix::test::setHeaderSoundChannels(first, uint16_t(channels));
    }
    queue.start();
    browser->setShow2dFiles(true);
    browser->setShowWavFiles(true);
    QSignalSpy ended(browser.get(), &FileBrowser::endedFolderLoading);
    browser->setDirectory(QString::fromStdString(media.path()));
    ASSERT_TRUE(ended.wait(60000));
    FileBrowserSortTableModel* const sort = browser->getSortModel();
    ASSERT_EQ(sort->rowCount(), 8);
    std::vector<LazyClipPtr> const shown = onScreen();
    ASSERT_EQ(shown.size(), 8u);
    EXPECT_TRUE(waitForPictures(shown));

    QMap<QString, QString> tips;
    for (int row = 0; row < sort->rowCount(); ++row) {
        QModelIndex const name = sort->index(row, FileBrowserTableColumns::FilenameIndex);
        tips[name.data().toString()] = name.data(Qt::ToolTipRole).toString();
    }
    int damaged = 0;
    for (auto it = tips.cbegin(); it != tips.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_FALSE(it.value().contains(QStringLiteral("could not be opened"))) << it.value().toStdString();
        if (it.value().startsWith(QStringLiteral("Damaged clip: its sound cannot be read and is left out"))) {
            ++damaged;
        }
    }
    EXPECT_EQ(damaged, 3) << QStringList(tips.values()).join(QStringLiteral("\n----\n")).toStdString();
}

} // namespace
