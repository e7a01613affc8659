// Thumbnails of a project bin with more clips than it shows at once: the items painted get theirs, a scroll
// puts the items it shows ahead of those still waiting, and items shown long ago let their picture and
// clip go and get them back when shown again, while a clip with edits not yet saved stays as it is.
#include "BinsTestSupport.h"
#include "support/ProjectOfClips.h"

#include "clip/Clip.h"
#include "clip/ClipLabel.h"
#include "core/ZarnApplication.h"
#include "project/ProjectLoader.h"
#include "project/ProjectSaver.h"
#include "timeline/SharedTimelineContext.h"
#include "ui/bins/BinBrowser.h"
#include "ui/bins/BinIconView.h"
#include "ui/bins/BinItemToolTip.h"
#include "ui/bins/model/BinTreeSortModel.h"
#include "ui/browser/model/BrowserClipThumbnailHandler.h"
#include "ui/widgets/ThumbnailRenderQueue.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QScrollBar>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QToolTip>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr int ClipCount = 60;

// One project of generated clips for every case here, saved as a user's project is: writing it is the
// slow part.
QString const& projectFile()
{
    static pellix::test::TempDir* const dir = [] {
        auto* made = new pellix::test::TempDir;
        made->removeAtExit();
        return made;
    }();
    static QString const path =
        pellix::test::makeProjectOfClips(dir->path(), pellix::test::tinySpec(), ClipCount, 2, 700,
                                         QStringLiteral("Bins.plx"))
            .file;
    return path;
}

class BinThumbnailsTest : public BinsTest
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
        QString const file = projectFile();
        // A cold cache: every picture is rendered (the facts' database beside it stays open).
        QThreadPool::globalInstance()->waitForDone();
        QDir(ZarnApplication::appSettingsPath() + QStringLiteral("/Cache/Project")).removeRecursively();
        QDir(ZarnApplication::appSettingsPath() + QStringLiteral("/Cache/Thumbnail")).removeRecursively();
        ZarnProject::ProjectLoader loader;
        loader.loadZip(file);
        ASSERT_FALSE(loader.foundError()) << loader.getErrorMessages().join('\n').toStdString();
        m_sort.setSourceModel(&m_model);
        m_sort.setFilterFlags(0xfff & ~1024);
        m_sort.setFilterMetaFlags(0xfff);
        m_model.setLazyRoot(loader.getProjectRoot());
        BrowserClipThumbnailHandler::setProjectPath(file);
    }
    void TearDown() override
    {
        m_browser.reset();
        m_model.setLazyRoot(LazyClipPtr());
        m_queue.clear();
        m_model.thumbnailCache()->waitForDone();
        QThreadPool::globalInstance()->waitForDone();
        BrowserClipThumbnailHandler::setProjectPath(QString());
        BinsTest::TearDown();
    }

    void open()
    {
        m_browser = std::make_unique<BinBrowser>(nullptr, &m_menu, nullptr, &m_model, &m_sort,
                                                 m_model.getRootIndex());
        m_browser->switchToIconView();
        m_browser->resize(600, 400);
        m_browser->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_browser.get()));
        view()->viewport()->repaint();
        QCoreApplication::processEvents();
    }
    BinIconView* view() const { return m_browser->iconView(); }

    LazyClipList clips() const
    {
        LazyClipList raw;
        for (LazyClipPtr const& item : m_model.getRoot()->getContents())
            if (item->isK7qClip())
                raw << item;
        return raw;
    }
    std::vector<LazyClipPtr> onScreen() const
    {
        std::vector<LazyClipPtr> shown;
        QModelIndex const top = view()->rootIndex();
        for (int row = 0; row < m_sort.rowCount(top); ++row) {
            QModelIndex const index = m_sort.index(row, 0, top);
            if (view()->visualRect(index).intersects(view()->viewport()->rect()))
                shown.push_back(m_model.getItemPtr(m_sort.mapToSource(index)));
        }
        return shown;
    }
    bool pictured(LazyClipPtr const& item) const
    {
        BrowserClipThumbnailHandler const* const handler = m_model.findHandler(item.get());
        return handler && handler->hasPicture();
    }
    bool waitForPictures(std::vector<LazyClipPtr> const& items) const
    {
        return QTest::qWaitFor(
            [&] { return std::all_of(items.begin(), items.end(), [&](auto const& i) { return pictured(i); }); },
            20000);
    }
    int itemsWithHandlers() const
    {
        int count = 0;
        for (LazyClipPtr const& item : m_model.getRoot()->getContents())
            count += m_model.findHandler(item.get()) ? 1 : 0;
        return count;
    }
    int loadedClips() const
    {
        int count = 0;
        for (LazyClipPtr const& item : clips())
            count += item->isClipLoaded() ? 1 : 0;
        return count;
    }
    void scrollTo(int value)
    {
        view()->verticalScrollBar()->setValue(value);
        view()->viewport()->repaint();
        QCoreApplication::processEvents();
    }
    QModelIndex sourceIndexOf(LazyClipPtr const& item) const
    {
        return m_model.index(m_model.getRoot()->indexOfClip(item), 0, m_model.getRootIndex());
    }

    // The loads of the items' clips made on the window's thread while `counting` is up; kept as long as the
    // items may load.
    struct WindowLoads
    {
        std::atomic<bool> counting{false};
        std::atomic<int> count{0};
    };
    static std::shared_ptr<WindowLoads> countWindowLoads(LazyClipList const& items)
    {
        auto const loads = std::make_shared<WindowLoads>();
        for (LazyClipPtr const& item : items) {
            item->loaded.connect([loads] {
                if (loads->counting && QThread::currentThread() == qApp->thread())
                    ++loads->count;
            });
        }
        return loads;
    }

    // Keeps the model's own threads busy from its making until it is opened or goes.
    class PoolGate
    {
    public:
        explicit PoolGate(QThreadPool* pool) : m_pool(pool)
        {
            for (int i = 0; i < m_pool->maxThreadCount(); ++i)
                m_pool->start([this] { m_open.acquire(); });
        }
        ~PoolGate() { open(); }
        void open()
        {
            if (std::exchange(m_opened, true))
                return;
            m_open.release(m_pool->maxThreadCount());
            m_pool->waitForDone();
        }

    private:
        QThreadPool* m_pool;
        QSemaphore m_open;
        bool m_opened = false;
    };

    ThumbnailRenderQueue m_queue;
    BinTreeModel m_model{&m_queue, true};
    BinTreeSortModel m_sort;
    QMenu m_menu;
    std::unique_ptr<BinBrowser> m_browser;
};

TEST_F(BinThumbnailsTest, OnlyTheItemsPaintedAskAndTheItemsAScrollShowsRenderFirst)
{
    // The worker starts only once both screens have asked: what order it then takes is the queue's.
    open();
    std::vector<LazyClipPtr> const top = onScreen();
    ASSERT_GE(top.size(), 4u);
    ASSERT_LT(top.size(), std::size_t(ClipCount) / 3);
    scrollTo(view()->verticalScrollBar()->maximum());
    std::vector<LazyClipPtr> const end = onScreen();
    ASSERT_GE(end.size(), std::size_t(ThumbnailRenderQueue::MaxActiveJobs + 2));
    // Laying out every item asks for no picture: only the items painted have a handler.
    EXPECT_EQ(itemsWithHandlers(), int(top.size() + end.size()));
    // The cache lookups end and every shown clip's render waits on the queue: one added after the start
    // would let the screen scrolled away start first.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            m_model.thumbnailCache()->waitForDone();
            QCoreApplication::processEvents();
            for (auto const& shown : {top, end})
                for (auto const& item : shown)
                    if (BrowserClipThumbnailHandler const* handler = m_model.findHandler(item.get());
                        item->isK7qClip() && !handler->rendering() && !handler->hasPicture())
                        return false;
            return true;
        },
        60000));

    std::vector<TOVA::LazyClip const*> arrivals;
    for (auto const& shown : {top, end}) {
        for (auto const& item : shown) {
            if (!item->isK7qClip())
                continue;
            QObject::connect(m_model.findHandler(item.get()),
                             qOverload<LazyClipPtr const&>(&BrowserClipThumbnailHandler::thumbnailChanged),
                             [&arrivals](LazyClipPtr const& c) { arrivals.push_back(c.get()); });
        }
    }
    m_queue.start();
    ASSERT_TRUE(waitForPictures(end));
    ASSERT_TRUE(waitForPictures(top));

    // A job starts only when one of those running has delivered, so the first arrivals are of jobs that
    // started first: all of them items of the screen shown last.
    std::size_t const surely = end.size() - std::size_t(ThumbnailRenderQueue::MaxActiveJobs - 1);
    ASSERT_GE(arrivals.size(), surely);
    for (std::size_t i = 0; i < surely; ++i) {
        EXPECT_TRUE(std::any_of(end.begin(), end.end(), [&](auto const& c) { return c.get() == arrivals[i]; }))
            << "arrival " << i << " is an item scrolled away";
    }
}

TEST_F(BinThumbnailsTest, ItemsShownLongAgoLetPictureAndClipGoAndGetThemBackWhenShownAgain)
{
    m_queue.start();
    open();
    std::vector<LazyClipPtr> const top = onScreen();
    ASSERT_TRUE(waitForPictures(top));
    // Room for a screen and a little more: far fewer than the items.
    int const kept = int(top.size()) + 4;
    ASSERT_LT(kept, ClipCount / 2);
    m_model.setKeptThumbnails(kept);
    // Not the first row: the list view behind measures its first row whenever that row changes.
    LazyClipPtr const first = top.back();
    ASSERT_TRUE(first->isK7qClip());
    QModelIndex const firstIndex = sourceIndexOf(first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !firstIndex.data(Qt::UserRole + 9).toString().isEmpty(); }, 60000));
    QString const duration = firstIndex.data(Qt::UserRole + 9).toString();
    QVariant const format = firstIndex.data(Qt::UserRole + 1);

    // Edits not yet saved live in their clip alone. A rated one stays; another lets its clip go with the
    // edit kept for the next load and the save.
    LazyClipPtr const trimmed = top.at(2);
    ASSERT_TRUE(trimmed->isK7qClip());
    trimmed->getClip()->setOut(0);
    LazyClipPtr const edited = top.at(1);
    ASSERT_TRUE(edited->isK7qClip());
    TOVA::Clip const* editedAddress = nullptr;
    {
        boost::shared_ptr<TOVA::Clip> const clip = edited->getClip();
        ASSERT_TRUE(clip);
        clip->setRating(4);
        editedAddress = clip.get();
    }

    // Page through every item.
    QScrollBar* const bar = view()->verticalScrollBar();
    for (int value = 0; value <= bar->maximum(); value += std::max(1, bar->pageStep())) {
        scrollTo(value);
        ASSERT_TRUE(waitForPictures(onScreen()));
    }
    scrollTo(bar->maximum());
    ASSERT_TRUE(waitForPictures(onScreen()));
    // Facts still being computed keep their items a little longer; then a paint trims again.
    m_model.thumbnailCache()->waitForDone();
    m_model.backgroundPool()->waitForDone();
    QTest::qWait(100);
    view()->viewport()->repaint();
    QTest::qWait(50);
    m_model.backgroundPool()->waitForDone();

    EXPECT_LE(itemsWithHandlers(), kept);
    EXPECT_LE(loadedClips(), kept + 1) << "items that let their handler go hold no clip";
    for (std::size_t i = 1; i < top.size(); ++i)
        EXPECT_EQ(m_model.findHandler(top[i].get()), nullptr) << i;
    EXPECT_EQ(m_model.findHandler(first.get()), nullptr);
    EXPECT_FALSE(first->isClipLoaded());
    EXPECT_EQ(firstIndex.data(Qt::UserRole + 9).toString(), duration);
    ASSERT_TRUE(edited->isClipLoaded()) << "a clip with an edit not yet saved was let go";
    EXPECT_EQ(edited->getClip().get(), editedAddress);
    EXPECT_EQ(edited->getClip()->getRating(), 4);
    EXPECT_FALSE(trimmed->isClipLoaded());

    // Back at the top, the items get their pictures again (from the thumbnail cache) with their facts.
    scrollTo(0);
    ASSERT_TRUE(waitForPictures(top));
    EXPECT_EQ(firstIndex.data(Qt::UserRole + 9).toString(), duration);
    EXPECT_EQ(firstIndex.data(Qt::UserRole + 1), format);

    // Saved and read back in a fresh loader, the project keeps the edit and every clip.
    QString const saved = QString::fromStdString(m_dir.path()) + QStringLiteral("/Saved.plx");
    ZarnProject::ProjectSaver().saveZip(saved, m_model.getLazyRoot());
    ZarnProject::ProjectLoader loader;
    loader.loadZip(saved);
    ASSERT_FALSE(loader.foundError());
    LazyClipList const reread = loader.getProjectRoot()->toBinClip()->getContents();
    ASSERT_EQ(reread.size(), ClipCount);
    auto readBack = [&](LazyClipPtr const& item) {
        auto const found = std::find_if(reread.begin(), reread.end(),
                                        [&](LazyClipPtr const& e) { return e->getPath() == item->getPath(); });
        return found == reread.end() ? boost::shared_ptr<TOVA::Clip>() : (*found)->getClip();
    };
    ASSERT_TRUE(readBack(edited));
    EXPECT_EQ(readBack(edited)->getRating(), 4);
    ASSERT_TRUE(readBack(first));
    EXPECT_EQ(readBack(first)->getRating(), 0);
    EXPECT_EQ(readBack(first)->getOut(), 1);
    ASSERT_TRUE(readBack(trimmed));
    EXPECT_EQ(readBack(trimmed)->getOut(), 0);
    EXPECT_EQ(trimmed->getClip()->getOut(), 0) << "the clip loaded again lost its edit";
}

TEST_F(BinThumbnailsTest, PagingPaintsLabelRatingAndTooltipWithoutLoadingAClipOnTheWindowsThread)
{
    // A clip rated and labelled, then let go as a trim lets it go: its state lives in the bytes it keeps.
    LazyClipList const all = clips();
    LazyClipPtr const rated = all.at(ClipCount / 2);
    {
        boost::shared_ptr<TOVA::Clip> const clip = rated->getClip();
        ASSERT_TRUE(clip);
        clip->setRating(3);
        clip->getLabel()->setType(ClipLabel::Red);
    }
    ASSERT_TRUE(rated->releaseClipKeepingState());
    // Loads made while the icon view paints or a tooltip is asked for, on the window's thread.
    std::shared_ptr<WindowLoads> const windowLoads = countWindowLoads(all);
    std::atomic<bool>& painting = windowLoads->counting;
    class PaintWatch : public QObject
    {
    public:
        explicit PaintWatch(std::atomic<bool>* painting) : m_painting(painting) {}
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() != QEvent::Paint || m_inside)
                return false;
            // The paint itself, through the view's own handling, with the flag up.
            m_inside = true;
            *m_painting = true;
            QCoreApplication::sendEvent(watched, event);
            *m_painting = false;
            m_inside = false;
            return true;
        }
        std::atomic<bool>* m_painting;
        bool m_inside = false;
    } watch(&painting);

    m_queue.start();
    open();
    view()->viewport()->installEventFilter(&watch);
    // Room for a screen and a little more, so that paging lets clips go.
    m_model.setKeptThumbnails(int(onScreen().size()) + 4);
    QScrollBar* const bar = view()->verticalScrollBar();
    bool ratedPainted = false;
    for (int value = 0; value <= bar->maximum(); value += std::max(1, bar->pageStep())) {
        scrollTo(value);
        std::vector<LazyClipPtr> const shown = onScreen();
        ASSERT_TRUE(waitForPictures(shown));
        if (std::find(shown.begin(), shown.end(), rated) == shown.end())
            continue;
        ratedPainted = true;
        QModelIndex const at = sourceIndexOf(rated);
        EXPECT_EQ(at.data(Qt::BackgroundRole).value<QColor>(), ClipLabel::toColor(ClipLabel::Red));
        EXPECT_EQ(at.data(Qt::UserRole + 3).toInt(), 3);
    }
    EXPECT_TRUE(ratedPainted);
    m_model.thumbnailCache()->waitForDone();
    QTest::qWait(50);
    m_model.backgroundPool()->waitForDone();

    // Items that let their clip go answer the tooltip made of it while it was there.
    painting = true;
    int answered = 0;
    for (LazyClipPtr const& item : all) {
        if (item->isClipLoaded())
            continue;
        QString const tip = sourceIndexOf(item).data(Qt::ToolTipRole).toString();
        EXPECT_TRUE(tip.startsWith(QStringLiteral("Name: ") + item->getName())) << tip.toStdString();
        ++answered;
    }
    painting = false;
    EXPECT_GT(answered, ClipCount / 2);
    EXPECT_EQ(windowLoads->count.load(), 0) << "a paint or tooltip loaded a clip on the window's thread";

    // The bin's filters read the rating and label kept.
    TOVA::LazyClip::ShownFacts const facts = rated->shownFacts();
    EXPECT_EQ(facts.rating, 3);
    EXPECT_EQ(facts.label, int(ClipLabel::Red));
}

// A trim hands the clips it lets go to the model's own threads: storing their state and closing them never
// holds the turn that pages.
TEST_F(BinThumbnailsTest, ATrimStoresAndClosesTheClipsItLetsGoOffTheWindowsThread)
{
    m_queue.start();
    open();
    std::vector<LazyClipPtr> const top = onScreen();
    ASSERT_TRUE(waitForPictures(top));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::all_of(top.begin(), top.end(), [](auto const& i) { return i->isClipLoaded(); }); },
        20000));
    m_model.setKeptThumbnails(int(top.size()) + 4);

    // The model's threads kept busy until the trim is over.
    PoolGate gate(m_model.backgroundPool());

    scrollTo(view()->verticalScrollBar()->maximum());
    ASSERT_TRUE(waitForPictures(onScreen()));
    QTest::qWait(20);
    std::vector<LazyClipPtr> trimmed;
    for (LazyClipPtr const& item : top) {
        if (m_model.findHandler(item.get()))
            continue;
        trimmed.push_back(item);
        EXPECT_TRUE(item->isClipLoaded()) << "a trim stored a clip's state and closed it on the window's thread";
    }
    ASSERT_FALSE(trimmed.empty());

    gate.open();
    for (LazyClipPtr const& item : trimmed) {
        EXPECT_FALSE(item->isClipLoaded());
        EXPECT_FALSE(item->getVmkFile().isEmpty());
        EXPECT_TRUE(item->shownFacts().toolTip.startsWith(QStringLiteral("Name: ")));
    }
}

// Items shown long ago whose facts are still being computed keep their handler until those come: the trim
// lets them go then, and never the handlers of the items just painted, whose pictures would then not come.
TEST_F(BinThumbnailsTest, ATrimWaitingOnOlderItemsFactsKeepsTheHandlersOfTheItemsShownNow)
{
    auto facts = std::make_unique<PoolGate>(m_model.thumbnailCache()->factsPool());
    m_queue.start();
    open();
    std::vector<LazyClipPtr> const top = onScreen();
    ASSERT_TRUE(waitForPictures(top));
    ASSERT_TRUE(std::any_of(top.begin(), top.end(),
                            [&](auto const& i) { return m_model.findHandler(i.get())->computingFacts(); }));
    m_model.setKeptThumbnails(int(top.size()) + 4);

    scrollTo(view()->verticalScrollBar()->maximum());
    std::vector<LazyClipPtr> const end = onScreen();
    QCoreApplication::processEvents();
    for (LazyClipPtr const& item : end)
        EXPECT_TRUE(m_model.findHandler(item.get())) << "a trim let go of an item shown now";
    EXPECT_TRUE(waitForPictures(end));

    // Once the facts have come, the items shown longest ago go down to the bound.
    facts->open();
    EXPECT_TRUE(QTest::qWaitFor([&] { return itemsWithHandlers() <= m_model.keptThumbnails(); }, 60000));
    for (LazyClipPtr const& item : end)
        EXPECT_TRUE(m_model.findHandler(item.get()));
}

// A hover over an item whose clip was never loaded asks the model's threads for its text, which shows once
// made while the pointer is still there; and the list view behind the icons, measuring its first row, loads
// no clip either.
TEST_F(BinThumbnailsTest, HoveringAnItemNeverLoadedShowsItsTooltipWhenMadeWithoutLoadingOnTheWindowsThread)
{
    std::shared_ptr<WindowLoads> const windowLoads = countWindowLoads(clips());
    windowLoads->counting = true;
    auto gate = std::make_unique<PoolGate>(m_model.backgroundPool());
    open();
    BinItemToolTip const* const tips = view()->findChild<BinItemToolTip*>();
    ASSERT_TRUE(tips);
    // The pointer comes to rest on the item, and the view asks for its tooltip.
    auto hover = [&](LazyClipPtr const& item) {
        QModelIndex const at = m_sort.mapFromSource(sourceIndexOf(item));
        QCursor::setPos(view()->viewport()->mapToGlobal(view()->visualRect(at).center()));
        return QTest::qWaitFor([&] { return tips->waiting() == at; }, 5000);
    };
    auto neverLoaded = [](LazyClipPtr const& item) {
        return item->isK7qClip() && !item->isClipLoaded() && item->shownFacts().toolTip.isEmpty();
    };

    std::vector<LazyClipPtr> const top = onScreen();
    ASSERT_GE(top.size(), 4u);
    LazyClipPtr const passed = top.at(1);
    LazyClipPtr const hovered = top.at(2);
    ASSERT_TRUE(neverLoaded(passed) && neverLoaded(hovered));
    EXPECT_TRUE(hover(passed)) << "no tooltip waits for the item passed over";
    EXPECT_TRUE(hover(hovered)) << "no tooltip waits for the item hovered";
    // Another change of the item while it waits (a picture announced) leaves it waiting.
    m_model.updateThumbnail(sourceIndexOf(hovered));
    m_model.updateThumbnails();
    QCoreApplication::processEvents();
    EXPECT_EQ(tips->waiting(), m_sort.mapFromSource(sourceIndexOf(hovered)));
    EXPECT_FALSE(QToolTip::isVisible());
    EXPECT_FALSE(hovered->isClipLoaded());

    // Both texts are made; only the one of the item under the pointer shows.
    gate->open();
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 60000));
    QString const shown = QToolTip::text();
    EXPECT_FALSE(tips->waiting().isValid());

    // Moved out of the window before its text is made, the pointer gets no tip.
    QToolTip::hideText();
    ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 60000));
    gate = std::make_unique<PoolGate>(m_model.backgroundPool());
    scrollTo(view()->verticalScrollBar()->maximum());
    std::vector<LazyClipPtr> const end = onScreen();
    ASSERT_GE(end.size(), 2u);
    LazyClipPtr const left = end.at(end.size() / 2);
    ASSERT_TRUE(neverLoaded(left));
    ASSERT_TRUE(hover(left));
    QCursor::setPos(m_browser->mapToGlobal(QPoint(-50, -50)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tips->waiting().isValid(); }, 60000));
    gate->open();
    QTest::qWait(50);
    EXPECT_FALSE(QToolTip::isVisible());
    EXPECT_FALSE(left->shownFacts().toolTip.isEmpty());
    windowLoads->counting = false;

    EXPECT_EQ(windowLoads->count.load(), 0) << "a hover or the views loaded a clip on the window's thread";
    // The text shown is the one the loaded clip gives.
    ASSERT_TRUE(hovered->isClipLoaded() || !hovered->shownFacts().toolTip.isEmpty());
    EXPECT_EQ(shown, BrowserClipThumbnailHandler::getMetadataText(hovered->getClip()));
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Name: ") + hovered->getName())) << shown.toStdString();
}

// The bin's two views built over many items lay none out while they are made and shown: the icon view lays
// them out a slice per turn of the loop after.
TEST_F(BinThumbnailsTest, BuildingTheBinOverManyItemsLaysThemOutInSlicesAfterwards)
{
    class CountingModel : public BinTreeModel
    {
    public:
        using BinTreeModel::BinTreeModel;
        QVariant data(QModelIndex const& index, int role) const override
        {
            // Only views ask for the font: each ask is one item measured.
            if (role == Qt::FontRole)
                ++measured;
            return BinTreeModel::data(index, role);
        }
        mutable int measured = 0;
    };
    int const count = 3 * BrowserThumbnailView::LayoutBatchRows + 50;
    LazyClipList items;
    for (int i = 0; i < count; ++i)
        items << node(QStringLiteral("c%1").arg(i, 4, 10, QLatin1Char('0')));
    CountingModel model(nullptr, true);
    BinTreeSortModel sort;
    sort.setSourceModel(&model);
    sort.setFilterFlags(0xfff & ~1024);
    sort.setFilterMetaFlags(0xfff);
    model.setLazyRoot(bin(QStringLiteral("Project"), items));
    QMenu menu;
    auto browser = std::make_unique<BinBrowser>(nullptr, &menu, nullptr, &model, &sort, model.getRootIndex());
    browser->switchToIconView();
    browser->resize(600, 400);
    EXPECT_LT(model.measured, 10) << "the views laid out the items while being made";
    browser->show();
    EXPECT_LE(model.measured, BrowserThumbnailView::LayoutBatchRows + 10) << "shown, the views laid out more than a slice";
    // Every item gets its place in the end, in order.
    BinIconView* const icons = browser->iconView();
    QModelIndex const top = icons->rootIndex();
    ASSERT_EQ(sort.rowCount(top), count + 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return icons->visualRect(sort.index(count, 0, top)).isValid(); }, 60000));
    for (int row = 1; row < sort.rowCount(top); ++row) {
        QRect const before = icons->visualRect(sort.index(row - 1, 0, top));
        QRect const here = icons->visualRect(sort.index(row, 0, top));
        EXPECT_TRUE(here.top() > before.top() || (here.top() == before.top() && here.left() > before.left())) << row;
    }
    browser.reset();
}

} // namespace
