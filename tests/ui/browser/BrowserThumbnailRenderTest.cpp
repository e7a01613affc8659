/*
 * Checks the browser's thumbnails from render to cache to screen, using small clips written into
 * temporary directories. Each fixture test gets a 12-frame raw clip, a running render queue and a
 * disk cache; render jobs are called directly, sent through the queue or started by a thumbnail
 * handler. Expected pictures come from other roads to the same frame: a one-clip timeline, the
 * decoding library itself, or an external image tool. Handlers answer by signal, and files and
 * icon facts follow later, so the tests run the event loop until a result shows before they read
 * it. Pausing the queue separates cached pictures from rendered ones.
 */
#include "BrowserTestSupport.h"
#include "decode/DecodeTestSupport.h"

#include "support/K7QFixture.h"
#include "support/ModalScript.h"
#include "support/StillSequenceFixture.h"
#include "timeline/SharedTimelineContext.h"

#include "clip/ClipPath.h"
#include "clip/kinds/K7QClip.h"
#include "clip/kinds/LazyClip.h"
#include "clip/kinds/StillClip.h"
#include "clip/kinds/StillSequenceClip.h"
#include "frames/FrameRequest.h"
#include "frames/TovaZarnImage.h"
#include "look/K7QClipLookSettings.h"
#include "timeline/TimeLine_Core.h"
#include "ui/browser/FileBrowserTableModel.h"
#include "ui/browser/model/BrowserClipThumbnailHandler.h"
#include "ui/browser/model/BrowserIconItemDelegate.h"
#include "ui/browser/model/BrowserIconMetadata.h"
#include "ui/browser/model/BrowserThumbnailCache.h"
#include "ui/browser/model/BrowserThumbnailRenderJob.h"
#include "ui/browser/model/ClipRenderJobs.h"
#include "ui/widgets/ThumbnailRenderQueue.h"
#include "ui/widgets/model/StockThumbnailFactory.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QIcon>
#include <QListView>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <thread>

#include <boost/make_shared.hpp>

namespace {

using LazyClipPtr = boost::shared_ptr<TOVA::LazyClip>;

// The frame straight from a one-clip timeline over the clip itself, at 1/16 in 8-bit BGR.
QImage directSixteenth(boost::shared_ptr<TOVA::Clip> const& clip, unsigned long frame)
{
    TOVA::frame_spec request;
    request.mode = TOVA::ModeSixteenth;
    request.requestType = TOVA::RequestThumbnail;
    TOVA::frame_type type;
    type.pixelType = ZarnImage::BGR8;
    request.outputs = {type};
    // A new one-clip timeline for each call keeps the reference picture apart from anything the
    // browser's own render has set up, although both read the same clip object.
    auto const timeline = boost::make_shared<TIMELINE::TimeLine_Core>(clip, true);
    TOVA::FrameList const list = TIMELINE::frame_t(request, timeline, frame).getFrameList();
    EXPECT_EQ(list.size(), 1);
    // EXPECT_EQ reports a wrong count but does not leave the function, so an empty list has to be
    // caught here before first() is called on it. The null picture then fails the caller's
    // comparison too.
    if (list.isEmpty())
        return {};
    // The image may still be decoding when the list comes back, so the wait has to come before its
    // state, its error text and its pixels are read.
    list.first().image->waitForAsync(-1);
    EXPECT_TRUE(list.first().image->isDecodeOk()) << list.first().image->getErrorText().toStdString();
    return list.first().image->toQImage();
}

// The frame as the library decodes it at 1/16 with the clip's own look, in the thumbnail's 8-bit RGB.
QImage librarySixteenth(TOVA::K7QClip& clip, unsigned long frame)
{
    // The look settings come from the clip passed in, so a change made to that clip's look before
    // the call shows in the reference picture as well.
    std::vector<unsigned char> const decoded = decodetest::decodeDirectly(
        *clip.getClip(), frame, K7QSDK::ModeDSRG, K7QSDK::PixelRB6I, clip.getK7QLookSettings()->getIps());
    // A 256 x 128 clip gives 16 x 8 pixels. At three 16-bit samples a pixel that is 16 * 8 * 6 =
    // 768 bytes, the size checked next.
    unsigned long const width = clip.getClip()->Width() / 16, height = clip.getClip()->Height() / 16;
    EXPECT_EQ(decoded.size(), width * height * 6);
    // The loops below index the buffer by width and height alone, so a buffer of another size
    // would be read past its end without this return.
    if (decoded.size() != width * height * 6)
        return {};
    QImage out(int(width), int(height), QImage::Format_RGB888);
    auto const* samples = reinterpret_cast<std::uint16_t const*>(decoded.data());
    // Scales 16 bits to 8 with rounding: adding 32767, half the divisor, sends a sample of 128 to
    // 0, 129 to 1, 32768 to 128 and 65535 to 255. The largest sum, 65535 * 255 + 32767, still fits
    // in 32 bits. Rows are addressed through scanLine because QImage may pad them.
    for (unsigned long y = 0; y < height; ++y)
        for (unsigned long x = 0; x < width * 3; ++x)
            out.scanLine(int(y))[x] = std::uint8_t((samples[y * width * 3 + x] * 255u + 32767u) / 65535u);
    return out;
}

// How far two 8-bit RGB pictures are apart, channel by channel; all 256 when the sizes differ.
struct Difference
{
    // Two 8-bit channels are at most 255 apart, so 256 lies beyond every real difference and a
    // picture of the wrong size cannot pass a tolerance.
    int largest = 256;
    long total = 256;
};

Difference differenceOf(QImage const& a, QImage const& b)
{
    if (a.size() != b.size() || a.isNull())
        return {};
    // Counting starts from zero only once the sizes agree. Both pictures must already be RGB888:
    // the loops take three bytes a pixel and stop at width * 3, which leaves the row padding out.
    Difference d{0, 0};
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width() * 3; ++x) {
            int const step = std::abs(int(a.constScanLine(y)[x]) - int(b.constScanLine(y)[x]));
            d.largest = std::max(d.largest, step);
            d.total += step;
        }
    return d;
}

// QImage's equality also compares the formats, and a pixmap comes back in whatever format the
// platform uses, so both sides of a comparison are brought to RGB888.
QImage rgb(QPixmap const& pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_RGB888);
}

// The members are destroyed in reverse order: the cache and the queue go before the temporary
// directory that holds the clip they may still be reading.
class ThumbnailRender : public ::testing::Test
{
protected:
    // Runs once, before the first test of the suite: the application object has to exist before
    // pixmaps, widgets and queued signals are used, and the timeline context before the first
    // frame request.
    static void SetUpTestSuite()
    {
        browsertest::app();
        pellix::test::startSharedTimelineContext();
    }
    void SetUp() override
    {
        // The size divides evenly by 16, so a thumbnail is exactly 16 x 8. Twelve frames are
        // numbered 0 to 11, the range the poster frame and scrub tests count on.
        k7q::ClipSpec format = pellix::test::tinySpec();
        format.width = 256;
        format.height = 128;
        clipPath = QString::fromStdString(pellix::test::makeK7QClip(dir.path(), format, 12));
        queue.start();
    }
    // Clears the queue while the directory, the cache and the queue itself are still whole, before
    // the fixture's members are destroyed.
    void TearDown() override { queue.clear(); }

    // Every call makes a new LazyClip, so two handlers built over the same path do not share one;
    // tests that need a common clip keep the pointer.
    LazyClipPtr lazy(QString const& path) const { return boost::make_shared<TOVA::LazyClip>(path, 0); }

    pellix::test::TempDir dir;
    QString clipPath;
    ThumbnailRenderQueue queue;
    BrowserThumbnailCache diskCache;
};

// The job picks its worker in the constructor from the path text alone: none of these files is
// created, and no job is started.
TEST_F(ThumbnailRender, ThePathChoosesTheInnerJob)
{
    // The upper-case names show the rule's edges: ".MP3" still counts as audio, while ".STILL" is
    // not taken for a still and falls to the raw clip job, as does any name here that matches no
    // other kind.
    struct Case
    {
        char const* path;
        char const* kind;
    } const cases[] = {
        {"/m/a|b|0.clip3d", "Clip3dRenderJob"},      {"/m/a_001.K7Q|s1|3|3.still", "StillRenderJob"},
        {"/m/a.STILL", "K7QClipRenderJob"},          {"/m/a.wav", "AudioClipRenderJob"},
        {"/m/a.MP3", "AudioClipRenderJob"},          {"/m/a_001.K7Q", "K7QClipRenderJob"},
        {"/m/frames.000001.dpx", "K7QClipRenderJob"}};
    for (Case const& c : cases) {
        BrowserThumbnailRenderJob job(lazy(c.path));
        QObjectList const inner = job.children();
        // The inner job is found as the only QObject child of the outer one. ASSERT is needed
        // because front() on an empty list is not allowed.
        ASSERT_EQ(inner.size(), 1) << c.path;
        EXPECT_STREQ(inner.front()->metaObject()->className(), c.kind) << c.path;
    }
}

TEST_F(ThumbnailRender, AMissingFileIsOfflineAndAudioNeverDecodes)
{
    // One offline picture serves both a missing raw clip and a missing audio file, so audio gets
    // its own stock picture only when the file exists.
    QImage const offline = StockThumbnailFactory::createBadClipImage();
    EXPECT_EQ(
        BrowserThumbnailRenderJob::getThumbnailSync(lazy(QString::fromStdString(dir.file("gone_001.K7Q")))),
        offline);
    EXPECT_EQ(BrowserThumbnailRenderJob::getThumbnailSync(lazy(QString::fromStdString(dir.file("gone.wav")))),
              offline);
    // The "error" text stored in the image is what marks it as a failure picture; the still
    // sequence test below looks for the same key to tell a real thumbnail from a bad one.
    EXPECT_FALSE(offline.text("error").isEmpty());
}

TEST_F(ThumbnailRender, ARawClipShowsItsPosterFrameAtOneSixteenth)
{
    LazyClipPtr const clip = lazy(clipPath);
    // getClip() has to give a loaded clip before the poster frame can be set, and the render below
    // gets this same LazyClip, which is how it learns of frame 7.
    ASSERT_TRUE(clip->getClip() && clip->getClip()->is_loaded());
    clip->getClip()->setPosterFrame(7);
    QImage const thumbnail =
        BrowserThumbnailRenderJob::getThumbnailSync(clip).convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(thumbnail.size(), QSize(16, 8));
    // The reference decode needs the raw clip's look settings, which the general clip type does
    // not offer here.
    auto const k7q = boost::dynamic_pointer_cast<TOVA::K7QClip>(clip->getClip());
    ASSERT_TRUE(k7q);
    // Tolerance: one level of 8-bit rounding in any channel, between the graph's conversion and ours.
    Difference const poster = differenceOf(thumbnail, librarySixteenth(*k7q, 7));
    EXPECT_LE(poster.largest, 1);
    // The fixture's frames differ only by their noise, so the poster frame must be the closest of all.
    for (unsigned long other : {0ul, 1ul, 6ul, 8ul, 11ul})
        EXPECT_GT(differenceOf(thumbnail, librarySixteenth(*k7q, other)).total, poster.total) << other;
}

namespace {

// A Qt message handler is a plain function and can carry no state of its own, so the warnings are
// gathered in a variable outside the test.
QStringList paintWarnings;
// While installed, this takes the place of the previous handler: messages that name QPainter are
// kept and all others are dropped without being printed.
void keepPaintWarnings(QtMsgType, QMessageLogContext const&, QString const& message)
{
    if (message.contains(QLatin1String("QPainter")))
        paintWarnings << message;
}

} // namespace

// A clip of 160 x 90 has a 1/16 picture of a few pixels: in the browser's icon cells it fills the
// thumbnail's room as a large clip's does, and painting it warns of nothing.
TEST_F(ThumbnailRender, ASmallClipsThumbnailFillsItsCell)
{
    k7q::ClipSpec format = pellix::test::tinySpec();
    format.width = 160;
    format.height = 90;
    // The fixture has already written a clip into the directory from the same base spec, so this
    // one goes into a subdirectory of its own where the two cannot meet.
    QDir().mkpath(QString::fromStdString(dir.file("small")));
    QString const small = QString::fromStdString(pellix::test::makeK7QClip(dir.file("small"), format, 2));
    FileBrowserTableModel model(&queue);
    model.addClip(small);
    ASSERT_EQ(model.rowCount(), 1);
    QListView view;
    BrowserIconItemDelegate delegate;
    view.setViewMode(QListView::IconMode);
    view.setItemDelegate(&delegate);
    view.setIconSize(QSize(140, 80));
    view.setGridSize(QSize(160, 120));
    view.setModel(&model);
    view.resize(400, 300);
    // The list outlives a single run of the test, so it is emptied before the handler goes in; the
    // handler is installed before show() so that the first paint is watched too.
    paintWarnings.clear();
    QtMessageHandler const previous = qInstallMessageHandler(keepPaintWarnings);
    view.show();
    QModelIndex const item = model.index(0, 0);
    QSize shown;
    bool const arrived = QTest::qWaitFor(
        [&] {
            // Grabbing paints the view on each poll, so the item keeps being drawn, first without
            // its picture and then with it, until the handler has one.
            view.grab();
            BrowserClipThumbnailHandler* handler = model.findHandler(model.getClip(item).get());
            if (!handler || !handler->hasPicture())
                return false;
            // QIcon::pixmap may return less than the size asked for but does not enlarge a small
            // pixmap, so a result that reaches the icon's edge shows that the picture of about 10
            // x 5 pixels was scaled up beforehand.
            shown = qvariant_cast<QIcon>(model.data(item, Qt::DecorationRole)).pixmap(view.iconSize()).size();
            return true;
        },
        15000);
    // Paints once more now that the picture is there, so that warnings from drawing the enlarged
    // picture are caught before the handler is taken out.
    view.grab();
    // Restored before the ASSERT below, which leaves the test at once on failure and would
    // otherwise leave the collecting handler in place for later tests.
    qInstallMessageHandler(previous);
    ASSERT_TRUE(arrived);
    // Fitted into the 140 x 80 icon, as 16:9: the full width, or the full height.
    EXPECT_TRUE(shown.width() == 140 || shown.height() == 80) << shown.width() << "x" << shown.height();
    EXPECT_TRUE(paintWarnings.isEmpty()) << paintWarnings.join('\n').toStdString();
}

TEST_F(ThumbnailRender, TheHandlerRendersOnceAndTheNextOneReadsTheCache)
{
    LazyClipPtr const clip = lazy(clipPath);
    // The handler is given the LazyClip, the render queue, a flag for project items, here false,
    // and the disk cache. The cache is asked first, and a miss leads to a render through the
    // queue.
    BrowserClipThumbnailHandler first(clip, QModelIndex(), &queue, false, &diskCache);
    // thumbnailChanged has one overload that carries the clip and one that carries the model
    // index, so the spy has to name the one it counts.
    QSignalSpy changed(&first, qOverload<LazyClipPtr const&>(&BrowserClipThumbnailHandler::thumbnailChanged));
    // No picture of its own until one arrives: the views show their placeholder.
    EXPECT_TRUE(first.getThumbnail().isNull());
    EXPECT_FALSE(first.hasPicture());
    first.getThumbnail(); // one lookup for two requests
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.size() >= 1; }, 60000));
    // No poster frame was set on this clip, so the picture must equal frame 0 exactly; no
    // tolerance is needed because both went through the same kind of frame request.
    QImage const rendered = rgb(first.getThumbnail());
    EXPECT_EQ(rendered, directSixteenth(clip->getClip(), 0));
    QString const file = BrowserThumbnailCache::getThumbnailPath(clipPath, "");
    // The signal says the picture can be shown, not that it is on disk. The file is waited for on
    // its own, or the second handler could look it up too early and miss.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(file); }, 60000));
    // The icon facts follow once computed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !first.getDuration().isEmpty(); }, 60000));
    // The clip's 12 frames last half a second, so the fixture's clips run at 24 frames a second;
    // the later figures, 48 frames for 2.0s and 240 for 10.0s, agree.
    EXPECT_EQ(first.getDuration(), "0.5s");

    // With the queue held, a picture can only come from the cache.
    queue.pause();
    BrowserClipThumbnailHandler second(lazy(clipPath), QModelIndex(), &queue, false, &diskCache);
    QSignalSpy again(&second, qOverload<LazyClipPtr const&>(&BrowserClipThumbnailHandler::thumbnailChanged));
    second.getThumbnail();
    ASSERT_TRUE(QTest::qWaitFor([&] { return again.size() >= 1; }, 60000));
    // Exact equality means that the trip through the cache file loses nothing of the picture.
    EXPECT_EQ(rgb(second.getThumbnail()), rendered);
    // A hit must end the request: a job waiting in the paused queue would mean that the handler
    // asked for a render as well.
    EXPECT_TRUE(queue.noJobs());
    queue.resume();
}

// A project held past its window keeps its items' handlers, whose render queue went with the window: a
// handler then ranks and cancels its render without the queue.
TEST_F(ThumbnailRender, AHandlerThatOutlivesItsQueueGoesWithoutIt)
{
    // Held by pointer so that the queue can be destroyed before the handler. It is never started,
    // so the job put into it is still waiting when it goes.
    auto gone = std::make_unique<ThumbnailRenderQueue>();
    auto handler = std::make_unique<BrowserClipThumbnailHandler>(lazy(clipPath), QModelIndex(), gone.get(),
                                                                 false, nullptr);
    handler->getThumbnail();
    // With no disk cache there is no lookup to wait for, so the render is already queued when
    // getThumbnail() returns and can be checked without running the event loop.
    ASSERT_TRUE(handler->rendering());
    EXPECT_FALSE(gone->noJobs());
    gone.reset();
    // Asking again would raise the waiting job in the queue, and destroying the handler would
    // withdraw it. Both have to notice that the queue is gone; getting through these two lines
    // without a crash is the result.
    handler->getThumbnail();
    handler.reset();
}

TEST_F(ThumbnailRender, AClipReplacedUnderItsNameHasItsFactsComputedAgain)
{
    // A directory apart from the fixture's, because the test deletes it whole and builds it again
    // under the same path.
    pellix::test::TempDir card;
    k7q::ClipSpec format = pellix::test::tinySpec();
    format.width = 256;
    format.height = 128;
    // A clip with a description: its cached facts are not empty, so only their times can call them stale.
    ASSERT_TRUE(format.setItem("resolution_format_name", "8K FF"));
    QString const path = QString::fromStdString(pellix::test::makeK7QClip(card.path(), format, 48));
    // Each call builds a fresh handler, as a reopened browser would, and waits for the expected
    // duration rather than for the first one. A stale duration shown for a moment is allowed, but
    // one that stays fails after the minute is over. The frame count is then read from the stored
    // facts.
    auto factsOf = [&](QString const& expectedDuration) {
        BrowserClipThumbnailHandler handler(lazy(path), QModelIndex(), &queue, false, &diskCache);
        handler.getThumbnail();
        EXPECT_TRUE(QTest::qWaitFor([&] { return handler.getDuration() == expectedDuration; }, 60000))
            << handler.getDuration().toStdString();
        return BrowserIconMetadata::getFrameCount(path);
    };
    EXPECT_EQ(factsOf("2.0s"), 48u);
    EXPECT_EQ(BrowserIconMetadata::getIconMetadata(path), "8K FF");

    // The same name, five times the frames, written a few seconds later.
    ASSERT_TRUE(QDir(QString::fromStdString(card.path())).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(card.path())));
    // The new clip must land on exactly the old path; under another name there would be no earlier
    // facts to replace, and the test would prove nothing.
    ASSERT_EQ(QString::fromStdString(pellix::test::makeK7QClip(card.path(), format, 240)), path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The test can write both clips within the same second, so the modification time is moved five
    // seconds ahead to make it differ clearly from the first clip's.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    file.close();
    EXPECT_EQ(factsOf("10.0s"), 240u);
}

// A raw clip whose description finds no memory while `failing`, as the facts' texts would.
class NoMemoryFactsClip : public TOVA::K7QClip
{
public:
    using TOVA::K7QClip::K7QClip;
    // Throws only when the facts ask for the description, so the clip still loads and its frames
    // still decode; that is how the picture can arrive while the facts fail.
    QString description() const override
    {
        if (failing)
            throw std::bad_alloc();
        return TOVA::K7QClip::description();
    }
    // Atomic because the test clears it on its own thread while the facts are computed on the
    // threads of a pool.
    std::atomic<bool> failing{true};
};

// Facts of a thumbnail that find no memory on the facts pool are said once and stored for no one, whether
// they come back to the handler or the handler went first; the next handler over the clip computes them.
TEST_F(ThumbnailRender, FactsThatFindNoMemoryAreSaidStoreNothingAndAreComputedAgain)
{
    // The two orders in which a failed computation and its handler can end: the handler is there
    // to take the answer, or it is destroyed before the answer is delivered.
    struct Road
    {
        char const* what;
        bool handlerGoesFirst;
    };
    Road const roads[] = {{"answered to the handler", false}, {"the handler gone first", true}};
    int made = 0;
    for (Road const& road : roads) {
        SCOPED_TRACE(road.what);
        k7q::ClipSpec format = pellix::test::tinySpec();
        // Clip numbers 41 and 42 give each road a clip file of its own, so facts stored at the end
        // of the first road cannot answer for the second.
        format.clip = unsigned(40 + ++made);
        QString const path = QString::fromStdString(pellix::test::makeK7QClip(dir.path(), format, 12));
        auto const raw = boost::make_shared<NoMemoryFactsClip>(path);
        ASSERT_TRUE(raw->is_loaded());
        // The LazyClip is built around the clip object instead of a path, so that the facts are
        // asked of the throwing subclass and not of a clip opened from the file.
        auto const item = boost::make_shared<TOVA::LazyClip>(raw, 0);
        pellix::test::ModalScript script;
        // The answer is set before any work starts, because a modal dialog with nobody to press
        // its button would hold the test.
        script.answer(QStringLiteral("Not Enough Memory"), QStringLiteral("OK"));
        auto handler =
            std::make_unique<BrowserClipThumbnailHandler>(item, QModelIndex(), &queue, false, &diskCache);
        handler->getThumbnail();
        ASSERT_TRUE(QTest::qWaitFor([&] { return handler->hasPicture(); }, 60000));
        // waitForDone() blocks without running this thread's event loop. An answer posted here in
        // the meantime therefore stays undelivered until after the branch below, where the handler
        // may already have been destroyed.
        diskCache.factsPool()->waitForDone();
        if (road.handlerGoesFirst) {
            handler.reset();
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return script.done(); }, 60000));
            EXPECT_EQ(script.seen().front().text,
                      QStringLiteral("Not enough memory to make a thumbnail.\nNothing was changed."));
            // After the failure the handler is idle with no duration, and a single dialog was
            // shown for it.
            EXPECT_FALSE(handler->computingFacts());
            EXPECT_TRUE(handler->getDuration().isEmpty());
            EXPECT_EQ(script.seen().size(), 1u);
        }
        // An empty duration means that nothing was stored for this path; a stored failure would
        // keep the next handler from computing.
        EXPECT_TRUE(BrowserIconMetadata::getDuration(path).isEmpty());

        // The clip object stays the same and only its description works again, so the duration
        // that follows must come from a new computation started by the second handler.
        raw->failing = false;
        BrowserClipThumbnailHandler again(item, QModelIndex(), &queue, false, &diskCache);
        again.getThumbnail();
        EXPECT_TRUE(QTest::qWaitFor([&] { return again.getDuration() == QLatin1String("0.5s"); }, 60000))
            << again.getDuration().toStdString();
    }
}

// OpenImageIO's average of each channel of a file, in levels of its 8 bits.
std::vector<double> oiioAverages(QString const& file)
{
    // Every way to fail, from a tool that does not start to output without an average line, gives
    // an empty vector, which the caller tells from a result by asking for three entries.
    QProcess stats;
    stats.start(QStringLiteral("oiiotool"), {QStringLiteral("--stats"), file});
    if (!stats.waitForFinished(600000) || stats.exitCode() != 0)
        return {};
    for (QString const& line : QString::fromUtf8(stats.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        QString const trimmed = line.trimmed();
        if (!trimmed.startsWith(QLatin1String("Stats Avg:")))
            continue;
        // The label "Stats Avg:" is 10 characters long, so mid(10) leaves the numbers. At most
        // three are taken, and whatever follows them on the line is left out.
        QStringList const parts = trimmed.mid(10).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        std::vector<double> averages;
        for (int c = 0; c < 3 && c < parts.size(); ++c)
            averages.push_back(parts.at(c).toDouble());
        return averages;
    }
    return {};
}

// Averages in the same 0 to 255 levels as the tool's figures, so the two can be compared directly.
// An empty picture divides by 1 instead of 0 and gives three zeros.
std::vector<double> averagesOf(QImage const& picture)
{
    QImage const rgb = picture.convertToFormat(QImage::Format_RGB888);
    std::vector<double> sums(3, 0.0);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            for (int c = 0; c < 3; ++c)
                sums[std::size_t(c)] += rgb.constScanLine(y)[x * 3 + c];
    for (double& sum : sums)
        sum /= double(std::max(1, rgb.width() * rgb.height()));
    return sums;
}

TEST_F(ThumbnailRender, AStillSequenceShowsItsFirstFrameAndNotTheBadDecodePicture)
{
    // Three 8-bit TIFF gradients as OpenImageIO writes them; only the first one is dark at its top left.
    pellix::test::TempDir sequence;
    QStringList const patterns = {
        QStringLiteral("fill:topleft=0,0,0:topright=1,0,0:bottomleft=0,0,1:bottomright=1,1,1"),
        QStringLiteral("fill:topleft=1,1,1:topright=0,1,0:bottomleft=1,0,1:bottomright=0.2,0.2,0.2"),
        QStringLiteral("fill:topleft=0.5,1,0:topright=0,0.5,1:bottomleft=1,0,0.5:bottomright=0,0,0")};
    QStringList files;
    // Pads the number to four digits, giving grad_0001.tif to grad_0003.tif, names that differ
    // only in their frame number and so can be taken for one sequence.
    for (int i = 0; i < patterns.size(); ++i) {
        files << QString::fromStdString(
            sequence.file(QStringLiteral("grad_%1.tif").arg(i + 1, 4, 10, QLatin1Char('0')).toStdString()));
        // execute() returns the tool's exit code, or a negative value when it cannot start or
        // crashes, so a missing tool fails here and not later as a strange picture.
        ASSERT_EQ(QProcess::execute(QStringLiteral("oiiotool"),
                                    {QStringLiteral("--pattern"), patterns.at(i), QStringLiteral("256x128"),
                                     QStringLiteral("3"), QStringLiteral("-d"), QStringLiteral("uint8"),
                                     QStringLiteral("-o"), files.last()}),
                  0);
    }
    LazyClipPtr const stills = lazy(files.first());
    // Only the first file was named, so this checks that its neighbours were found and the clip
    // was opened as a sequence, not as one picture.
    ASSERT_TRUE(stills->isStillSequenceClip());
    QImage const thumbnail = BrowserThumbnailRenderJob::getThumbnailSync(stills);
    ASSERT_FALSE(thumbnail.isNull());
    EXPECT_TRUE(thumbnail.text(QStringLiteral("error")).isEmpty())
        << thumbnail.text(QStringLiteral("error")).toStdString();
    // The tool averages the full 256 x 128 file while the other side averages the small thumbnail.
    // Scaling down a smooth gradient hardly moves its mean, so one level is enough room.
    std::vector<double> const expected = oiioAverages(files.first());
    ASSERT_EQ(expected.size(), 3u);
    std::vector<double> const shown = averagesOf(thumbnail);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(shown[std::size_t(c)], expected[std::size_t(c)], 1.0) << "channel " << c;
    // Its top-left corner is the file's: black.
    QRgb const corner = thumbnail.convertToFormat(QImage::Format_RGB32).pixel(0, 0);
    EXPECT_LE(qRed(corner) + qGreen(corner) + qBlue(corner), 6);
}

TEST_F(ThumbnailRender, StockKindsNeverLookUpOrCache)
{
    struct Case
    {
        char const* name;
        QImage picture;
    } const cases[] = {{"a.binclip", StockThumbnailFactory::createFolderImage()},
                       {"a.sequence", StockThumbnailFactory::createSequenceImage()},
                       {"show.plx", StockThumbnailFactory::createProjectImage()},
                       {"cut.edl", StockThumbnailFactory::createFileExtensionImage("edl")}};
    for (Case const& c : cases) {
        QString const path = QString::fromStdString(dir.file(c.name));
        BrowserClipThumbnailHandler handler(lazy(path), QModelIndex(), &queue, false, &diskCache);
        QSignalSpy changed(&handler,
                           qOverload<QModelIndex const&>(&BrowserClipThumbnailHandler::thumbnailChanged));
        // The stock picture is returned by the first call. The expected image also takes the way
        // through a pixmap, so both sides have had the same format conversion.
        EXPECT_EQ(handler.getThumbnail().toImage(), QPixmap::fromImage(c.picture).toImage()) << c.name;
        EXPECT_EQ(changed.size(), 1) << c.name;
        // Runs the event loop for a moment so that a lookup or a render started by mistake would
        // have the chance to announce a second picture.
        QTest::qWait(50);
        EXPECT_EQ(changed.size(), 1) << c.name << ": no later picture";
        EXPECT_FALSE(QFileInfo::exists(BrowserThumbnailCache::getThumbnailPath(path, ""))) << c.name;
    }

    // A screen of folders shows one pixmap, scaled once for the icons, not one made per row.
    QString const folder = QString::fromStdString(dir.file("b.binclip"));
    BrowserClipThumbnailHandler first(lazy(folder), QModelIndex(), &queue, false, &diskCache);
    BrowserClipThumbnailHandler second(lazy(QString::fromStdString(dir.file("c.binclip"))), QModelIndex(),
                                       &queue, false, &diskCache);
    // Pixmaps share a cache key only when they share their data, so this tells one common pixmap
    // from two that merely look alike.
    EXPECT_EQ(first.getThumbnail().cacheKey(), second.getThumbnail().cacheKey());
}

TEST_F(ThumbnailRender, ANullPictureChangesNothing)
{
    BrowserClipThumbnailHandler handler(lazy(clipPath), QModelIndex(), &queue, false, &diskCache);
    QSignalSpy changed(&handler,
                       qOverload<QModelIndex const&>(&BrowserClipThumbnailHandler::thumbnailChanged));
    QImage const before = rgb(handler.getThumbnail());
    // The queue is held to keep renders out of the way, so that a signal counted below would have
    // to come from the null picture.
    queue.pause();
    handler.setThumbnail(QImage());
    EXPECT_TRUE(changed.isEmpty());
    queue.resume();
}

TEST_F(ThumbnailRender, AScrubClampsSetsThePosterFrameAndRendersInTheBackgroundLater)
{
    LazyClipPtr const clip = lazy(clipPath);
    ASSERT_TRUE(clip->getClip()->is_loaded());
    BrowserClipThumbnailHandler handler(clip, QModelIndex(), &queue, true, &diskCache);
    // The project path is static and so shared by all handlers. It takes part in the name of the
    // cache file, and it is emptied again at the end of the test.
    BrowserClipThumbnailHandler::setProjectPath(QString::fromStdString(dir.file("show.plx")));
    QSignalSpy sync(&handler,
                    qOverload<QModelIndex const&>(&BrowserClipThumbnailHandler::thumbnailChangedSync));
    QSignalSpy later(&handler, qOverload<QModelIndex const&>(&BrowserClipThumbnailHandler::thumbnailChanged));

    // The item's first picture, rendered and cached; its file is then removed to see the next write.
    handler.getThumbnail();
    QString const file = BrowserThumbnailCache::getThumbnailPath(clipPath, handler.getProjectPath());
    ASSERT_TRUE(QTest::qWaitFor([&] { return later.size() >= 1 && QFileInfo::exists(file); }, 60000));
    ASSERT_TRUE(QFile::remove(file));
    // Both traces of the first render, the file and the signals, are now gone, so whatever shows
    // up later belongs to the scrub.
    later.clear();

    // Frames outside the clip are pulled to its ends: -5 becomes 0, and 400 becomes 11, the last
    // of the 12 frames.
    handler.setThumbnailSync(-5);
    EXPECT_EQ(handler.getLastThumbnailFrameNumber(), 0);
    handler.setThumbnailSync(400);
    EXPECT_EQ(handler.getLastThumbnailFrameNumber(), 11);
    // The scrub writes the clamped frame into the clip itself, so the later background render,
    // which starts from the clip's poster frame, makes the same picture.
    EXPECT_EQ(clip->getClip()->getPosterFrame(), 11);
    EXPECT_EQ(sync.size(), 2);
    // The new picture is there as soon as the call returns. The event loop has not run since, and
    // the ordinary change signal stays silent; only the sync one was sent, once for each step.
    EXPECT_EQ(rgb(handler.getThumbnail()), directSixteenth(clip->getClip(), 11));
    EXPECT_TRUE(later.isEmpty());

    // About a second after the last step the item renders again, and that picture is cached.
    QTest::qWait(600);
    EXPECT_FALSE(QFileInfo::exists(file));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(file); }, 60000));
    EXPECT_FALSE(later.isEmpty());
    BrowserClipThumbnailHandler::setProjectPath(QString());
}

TEST_F(ThumbnailRender, AProjectItemWithoutAProjectFileIsShownButNotCached)
{
    // An empty path stands for a project that has not been saved; the handler's project flag is
    // still true, and that combination is what keeps the picture out of the cache.
    BrowserClipThumbnailHandler::setProjectPath(QString());
    BrowserClipThumbnailHandler handler(lazy(clipPath), QModelIndex(), &queue, true, &diskCache);
    QSignalSpy changed(&handler,
                       qOverload<LazyClipPtr const&>(&BrowserClipThumbnailHandler::thumbnailChanged));
    handler.getThumbnail();
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.size() >= 1; }, 60000));
    // Waits for the cache's pending work first: a file that is still being written would otherwise
    // look like one that was never stored.
    diskCache.waitForDone();
    EXPECT_FALSE(QFileInfo::exists(BrowserThumbnailCache::getThumbnailPath(clipPath, "")));
}

TEST_F(ThumbnailRender, SyncRendersFromSeveralThreadsAgree)
{
    LazyClipPtr const clip = lazy(clipPath);
    ASSERT_TRUE(clip->getClip()->is_loaded());
    QImage const expected = BrowserThumbnailRenderJob::getThumbnailSync(clip);
    QList<QFuture<QImage>> runs;
    // The four runs share one LazyClip, and the copied pointer keeps it alive in each of them. The
    // expected picture was made beforehand on this thread, so there is a result from an
    // undisturbed render to compare with.
    for (int i = 0; i < 4; ++i)
        runs.append(QtConcurrent::run([clip] { return BrowserThumbnailRenderJob::getThumbnailSync(clip); }));
    for (QFuture<QImage>& run : runs)
        EXPECT_EQ(run.result(), expected);
}

} // namespace

namespace {

// Whether a pixel is the overlay's red drawn over the grey test picture.
bool reddish(QColor const& c)
{
    // Red has to lead both other channels by more than 60: (200, 100, 100) counts, while the grey
    // (128, 128, 128) and weakly tinted text edges do not.
    return c.red() > c.green() + 60 && c.red() > c.blue() + 60;
}

int reddishIn(QImage const& image, QRect const& area)
{
    int count = 0;
    // QRect's bottom() and right() are the last row and column inside the area, hence the <=. A
    // QRect(220, 0, 100, 40) covers columns 220 to 319, up to the edge of a 320-pixel picture. The
    // area must lie within the image.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += reddish(image.pixelColor(x, y)) ? 1 : 0;
    return count;
}

TEST(StillSequenceOverlay, LooksAndRateAreDrawnUnlessTheSequenceShowsItsOwn)
{
    browsertest::app();
    pellix::test::TempDir dir;
    // Adding 1000000 and dropping the first digit pads the number to six places: frame 1 becomes
    // "1000001" and then "000001".
    for (int frame = 1; frame <= 3; ++frame)
        pellix::test::writeStill(dir.file("shot." + std::to_string(1000000 + frame).substr(1) + ".tif"), 32,
                                 16, frame);
    auto const lazyClip =
        boost::make_shared<TOVA::LazyClip>(QString::fromStdString(dir.file("shot.000001.tif")), 0);
    auto const stills = boost::dynamic_pointer_cast<TOVA::StillSequenceClip>(lazyClip->getClip());
    ASSERT_TRUE(stills && stills->is_loaded());
    // No queue and no cache are needed, since processThumbnail() draws on the picture it is handed
    // and starts no render.
    BrowserClipThumbnailHandler handler(lazyClip, QModelIndex(), nullptr, false, nullptr);
    QImage grey(320, 160, QImage::Format_RGB32);
    grey.fill(QColor(128, 128, 128));

    // The pair 1 and 1 is the one for which the overlay is drawn; the loop at the end changes one
    // of the two values at a time.
    stills->setColorSpace(ClipLookTypes::ColorSpaceType(1));
    stills->setGammaCurve(ClipLookTypes::GammaCurveType(1));
    QImage const drawn = handler.processThumbnail(grey);
    EXPECT_GT(reddishIn(drawn, QRect(0, 0, 120, 40)), 20) << "looks at the top left";
    EXPECT_GT(reddishIn(drawn, QRect(220, 0, 100, 40)), 20) << "rate at the top right";
    EXPECT_EQ(reddishIn(drawn, QRect(0, 100, 320, 60)), 0) << "nothing below";
    EXPECT_EQ(grey.pixelColor(5, 5), QColor(128, 128, 128)) << "drawn on a copy";

    // Each pair differs from 1/1 in a single value, so either the color space or the gamma curve
    // alone is enough to leave the picture untouched, rate included.
    for (auto const& [space, gamma] : {std::pair{3, 1}, std::pair{1, 7}}) {
        stills->setColorSpace(ClipLookTypes::ColorSpaceType(space));
        stills->setGammaCurve(ClipLookTypes::GammaCurveType(gamma));
        EXPECT_EQ(handler.processThumbnail(grey), grey) << space << "/" << gamma;
    }
}

} // namespace

namespace {

TEST(ThumbnailRenderJobLifetime, AJobDroppedOnAnotherThreadIsDeletedOnItsOwn)
{
    browsertest::app();
    auto job =
        BrowserThumbnailRenderJob::create(boost::make_shared<TOVA::LazyClip>(QStringLiteral("/m/a.wav"), 0));
    QThread* deletedOn = nullptr;
    // The direct connection runs the lambda on whichever thread destroys the job, and that is the
    // thread to be recorded; a queued call would report the receiver's thread instead.
    QObject::connect(
        job.get(), &QObject::destroyed, job.get(), [&deletedOn] { deletedOn = QThread::currentThread(); },
        Qt::DirectConnection);
    // The only pointer is moved into the thread, so reset() there lets go of the last reference.
    // join() makes sure this has happened before the result is read.
    std::thread([moved = std::move(job)]() mutable { moved.reset(); }).join();
    EXPECT_EQ(deletedOn, nullptr) << "not on the thread that let go";
    // Letting go only posts a deferred delete to the job's own thread. Such events are not handled
    // until asked for or until an event loop runs, so the job is still alive up to this call.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(deletedOn, QThread::currentThread());
}

} // namespace

namespace {

TEST_F(ThumbnailRender, StillsAndAudioGetTheirOwnPictures)
{
    // A still of frame 3 of the raw clip: that frame on the still background.
    QString const stillPath = TOVA::ClipPath::makeStillPath(clipPath, "s1", "3", "3");
    LazyClipPtr const still = lazy(stillPath);
    ASSERT_TRUE(still->getClip() && still->getClip()->is_loaded()) << stillPath.toStdString();
    LazyClipPtr const raw = lazy(clipPath);
    ASSERT_TRUE(raw->getClip()->is_loaded());
    // Built from frame 3 of the timeline and then passed through the still's own framing, so a
    // wrong frame and a missing background both show as a difference.
    QImage const expected = TOVA::StillClip::createThumbnail(directSixteenth(raw->getClip(), 3));
    EXPECT_EQ(BrowserThumbnailRenderJob::getThumbnailSync(still).convertToFormat(QImage::Format_RGB888),
              expected.convertToFormat(QImage::Format_RGB888));

    // A real WAV file never decodes: the stock audio picture, through the queue.
    QString const wav = QString::fromStdString(dir.file("tone.wav"));
    // Half a second of a 440 Hz tone. The file has to be real because a missing one would give the
    // offline picture instead of the audio one.
    ASSERT_EQ(QProcess::execute(
                  "sox", {"-n", "-r", "48000", "-c", "2", "-b", "16", wav, "synth", "0.5", "sine", "440"}),
              0);
    auto const job = BrowserThumbnailRenderJob::create(lazy(wav));
    QImage got;
    QObject::connect(job.get(), &BrowserThumbnailRenderJob::thumbnailCreated,
                     [&got](QImage const& image) { got = image; });
    // The signal is connected before the job is queued, because the job could otherwise finish
    // before anyone listens.
    queue.addJob(job);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !got.isNull(); }, 60000));
    EXPECT_EQ(got, StockThumbnailFactory::createWavImage());
}

} // namespace
