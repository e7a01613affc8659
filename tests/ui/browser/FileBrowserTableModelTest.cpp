// The file browser's rows: which paths become rows and of what kind, the roles the icon delegate reads,
// background loads for the columns that need a clip, thumbnail batching, drag data and the kind filter.
#include "BrowserTestSupport.h"

#include "support/K7QFixture.h"
#include "support/ModalScript.h"
#include "timeline/SharedTimelineContext.h"

#include "clip/Clip.h"
#include "clip/ClipFactory.h"
#include "clip/ClipMimeData.h"
#include "clip/ClipPath.h"
#include "clip/kinds/FolderClip.h"
#include "clip/kinds/GenericFileClip.h"
#include "clip/kinds/K7QClip.h"
#include "clip/kinds/LazyClip.h"
#include "ui/browser/FileBrowserSortTableModel.h"
#include "ui/browser/FileBrowserTableColumns.h"
#include "ui/browser/FileBrowserTableModel.h"
#include "ui/browser/model/BrowserFilter.h"
#include "ui/browser/model/BrowserIconMetadata.h"
#include "ui/widgets/ThumbnailRenderQueue.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>

namespace {

using LazyClipPtr = boost::shared_ptr<TOVA::LazyClip>;
using Model = FileBrowserTableModel;

// The application exists before the model's members are made.
struct WithApplication
{
    WithApplication() { browsertest::app(); }
};

// Bases are constructed before any member, so WithApplication has run by the time dir and model
// are built. Holding it as a member declared after model would bring the application up too late.
class FileBrowserTableModelTest : public ::testing::Test, protected WithApplication
{
protected:
    // Paths come back in row order, one per row, so comparing the whole list checks which rows
    // exist and also where they stand.
    QStringList paths() const
    {
        QStringList all;
        for (int row = 0; row < model.rowCount(); ++row)
            all << model.getClipPath(row);
        return all;
    }
    // mkpath also succeeds when the directory is already there, so asking twice for one name gives
    // the same path. A folder that was removed in between is made again.
    QString folder(QString const& name)
    {
        QString const path = QString::fromStdString(dir.path()) + QLatin1Char('/') + name;
        QDir().mkpath(path);
        return path;
    }
    // Writes a real clip file into a subfolder of its own, for tests that must load something.
    // Tests that only need a path use names under /m, which nothing here creates. The default of 3
    // frames is what the Frames cell is later compared with.
    QString rawClip(QString const& name, uint64_t frames = 3)
    {
        return QString::fromStdString(
            pellix::test::makeK7QClip(folder(name).toStdString(), pellix::test::tinySpec(), frames));
    }

    // Declared before model, and members are destroyed in reverse order, so the temporary
    // directory outlives the model that reads from it.
    pellix::test::TempDir dir;
    // This model has no thumbnail render queue. Tests that wait for durations start a queue and
    // build a model of their own on it.
    Model model{nullptr};
};

TEST_F(FileBrowserTableModelTest, PathsAlreadyListedAreNotAddedAgain)
{
    QString const raw = QStringLiteral("/m/A001_C001_0101AB_001.K7Q");
    QString const stills = QStringLiteral("/m/A001_C002_0101AB_001.K7Q");
    // The facts are put in the cache by hand, as no such file exists. With them addClips lists the
    // clip as a still row: 24 frames become the range 0 to 23. The other raw path has no cached
    // facts and keeps its plain path.
    BrowserIconMetadata::cacheStillMetadata(stills, true);
    BrowserIconMetadata::cacheFrameCount(stills, 24);

    // Duplicates are tried both within one call and across two calls. The second call also brings
    // one new path, to show that the known ones do not hold it back.
    model.addClips({raw, raw, stills});
    model.addClips({raw, stills, QStringLiteral("/m/b.wav")});
    model.addFolders({QStringLiteral("/m/sub"), QStringLiteral("/m/sub")});
    model.addFolders({QStringLiteral("/m/sub")});
    model.addOtherFiles({QStringLiteral("/m/notes.txt")});
    model.addOtherFiles({QStringLiteral("/m/notes.txt")});

    EXPECT_EQ(paths(), (QStringList{raw, TOVA::ClipPath::makeStillPath(stills, "0", "0", "23"),
                                    QStringLiteral("/m/b.wav"), QStringLiteral("/m/sub.folder"),
                                    QStringLiteral("/m/notes.txt.file")}));
    // Spelled out once as text, because makeStillPath on both sides would hide a change of format.
    // The frame numbers are padded to seven digits, so 23 reads 0000023.
    EXPECT_EQ(model.getClipPath(1), stills + QStringLiteral("|0|0000000|0000023|.still"));
    // Folder and other-file rows make their clip only when asked, and it is the folder's or the file's.
    EXPECT_FALSE(model.getLazyClip(3)->isClipLoaded());
    EXPECT_FALSE(model.getLazyClip(4)->isClipLoaded());
    boost::shared_ptr<TOVA::FolderClip> const folder = model.getLazyClip(3)->toFolderClip();
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->getFolderPath(), QStringLiteral("/m/sub"));
    EXPECT_EQ(folder->path(), QStringLiteral("/m/sub.folder"));
    boost::shared_ptr<TOVA::GenericFileClip> const file = model.getLazyClip(4)->toGenericFileClip();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->path(), QStringLiteral("/m/notes.txt.file"));
    // The suffix that marks the row's kind belongs to the path only; the name column shows the
    // folder and the file without it.
    EXPECT_EQ(model.data(model.index(3, 0)).toString(), QStringLiteral("sub"));
    EXPECT_EQ(model.data(model.index(4, 0)).toString(), QStringLiteral("notes.txt"));

    // A raw clip shown through one of its expanded stills is not listed again either.
    model.addExpandedStillClips({TOVA::ClipPath::makeStillPath(stills, "0", "3", "3")}, model.getLazyClip(1));
    // With the whole-range row gone, only the still of frame 3 stands for this raw file. Five rows
    // became six with the still and are five again here. If addClips compared full paths only, the
    // next call would make it six.
    model.removeClip(model.getLazyClip(1));
    model.addClips({stills});
    EXPECT_EQ(model.rowCount(), 5);
}

TEST_F(FileBrowserTableModelTest, CameraStillRowsCountTheirStillsAndExpandWhenTheCacheSaysSo)
{
    QString const raw = QStringLiteral("/m/A001_C003_0101AB_001.K7Q");
    QString const plain = QStringLiteral("/m/A001_C004_0101AB_001.K7Q");
    BrowserIconMetadata::cacheStillMetadata(raw, true);
    BrowserIconMetadata::cacheFrameCount(raw, 24);
    // This flag is what makes addClips ask for the expansion. The model only emits the request
    // here; the row stays a single one until somebody adds the expanded stills.
    BrowserIconMetadata::cacheExpandedCameraStill(raw, true);
    QList<LazyClipPtr> expand;
    QObject::connect(&model, &Model::expandCameraStillsRequested,
                     [&](LazyClipPtr const& clip) { expand << clip; });
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

    // The plain clip goes first so that the still lands on row 1; a request that wrongly named the
    // first row would show.
    model.addClips({plain, raw});

    // Both rows arrive in one insertion covering rows 0 to 1, not in one insertion per clip.
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 0);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 1);
    ASSERT_EQ(expand.count(), 1);
    // The signal carries the row's own lazy clip, the same pointer, so a receiver can hand it
    // straight back to addExpandedStillClips.
    EXPECT_EQ(expand.at(0), model.getLazyClip(1));
    QModelIndex const still = model.index(1, 0);
    QModelIndex const clip = model.index(0, 0);
    // A still row that stands alone shows the cached frame total. The form with a position, such
    // as 3/10, appears once a group is expanded.
    EXPECT_EQ(still.data(Model::StillCountTextRole).toString(), QStringLiteral("24"));
    EXPECT_TRUE(still.data(Model::IsCameraStillRole).toBool());
    // A group of one is its own first and last still, so both ends are marked on the same row.
    EXPECT_TRUE(still.data(Model::IsFirstExpandedStillRole).toBool());
    EXPECT_TRUE(still.data(Model::IsLastExpandedStillRole).toBool());
    EXPECT_EQ(clip.data(Model::StillCountTextRole).toString(), QString());
    EXPECT_FALSE(clip.data(Model::IsCameraStillRole).toBool());
    EXPECT_FALSE(clip.data(Model::IsFirstExpandedStillRole).toBool());
    EXPECT_FALSE(clip.data(Model::IsLastExpandedStillRole).toBool());
    EXPECT_TRUE(clip.data(Model::IsFileBrowserItemRole).toBool());
    EXPECT_FALSE(clip.data(Model::RatingRole).isValid());
    EXPECT_FALSE(clip.data(Qt::BackgroundRole).isValid());
}

TEST_F(FileBrowserTableModelTest, AnExpandedGroupNumbersItsStillsAndMarksItsEnds)
{
    QString const raw = QStringLiteral("/m/A001_C005_0101AB_001.K7Q");
    // The group starts from one row for frame 0. The nine stills added below, frames 1 to 9, join
    // it to make ten.
    model.addClips({TOVA::ClipPath::makeStillPath(raw, "0", "0", "0")});
    QStringList stills;
    for (int frame = 1; frame < 10; ++frame)
        stills << TOVA::ClipPath::makeStillPath(raw, "0", QString::number(frame), QString::number(frame));
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.addExpandedStillClips(stills, model.getLazyClip(0));

    ASSERT_EQ(model.rowCount(), 10);
    EXPECT_EQ(inserted.count(), 1);
    // The group is seen whole from each of its rows, the original one included, so a count or an
    // end mark can be worked out from whichever row is asked.
    for (int row = 0; row < 10; ++row)
        EXPECT_EQ(model.getLazyClip(row)->getCameraStillGroup().size(), 10) << row;
    // Positions count from one: row 2 holds frame 2, the third still of ten, and reads 3/10.
    EXPECT_EQ(model.index(2, 0).data(Model::StillCountTextRole).toString(), QStringLiteral("3/10"));
    EXPECT_TRUE(model.index(0, 0).data(Model::IsFirstExpandedStillRole).toBool());
    EXPECT_FALSE(model.index(0, 0).data(Model::IsLastExpandedStillRole).toBool());
    EXPECT_FALSE(model.index(5, 0).data(Model::IsFirstExpandedStillRole).toBool());
    EXPECT_FALSE(model.index(5, 0).data(Model::IsLastExpandedStillRole).toBool());
    EXPECT_TRUE(model.index(9, 0).data(Model::IsLastExpandedStillRole).toBool());
}

TEST_F(FileBrowserTableModelTest, ResolutionLoadsOnceInTheBackgroundAndAnnouncesTheRowWhereItIsNow)
{
    QString const first = rawClip(QStringLiteral("one"));
    QString const second = rawClip(QStringLiteral("two"));
    model.addClips({first, second});
    LazyClipPtr const clip = model.getLazyClip(1);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    QModelIndex const resolution = model.index(1, FileBrowserTableColumns::ResolutionIndex);
    // Asking for the cell is what starts the load, and the cell stays empty meanwhile. Views ask
    // again at each repaint, so the repeats must not queue more loads.
    for (int ask = 0; ask < 20; ++ask)
        EXPECT_FALSE(resolution.data().isValid());
    // False means the mark was already set by the first ask. The clip pointer was fetched earlier,
    // so it still names this row's clip after the rows shift.
    EXPECT_FALSE(clip->testAndSetLoaded()) << "a load was requested";
    // The row moves up before the load reports.
    model.removeClip(model.getLazyClip(0));
    ASSERT_TRUE(changed.wait(60000));
    // Gives a second notification time to arrive; checking the count straight after the first
    // would miss it.
    QTest::qWait(50);
    ASSERT_EQ(changed.count(), 1) << "one load however often the cell is asked";
    // The clip was on row 1 when the load began and is on row 0 now. Announcing the remembered
    // number would point past the only row left. The notice spans all columns, as a load fills
    // several cells.
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), model.index(0, 0));
    EXPECT_EQ(changed.at(0).at(1).toModelIndex(), model.index(0, model.columnCount() - 1));
    EXPECT_EQ(model.index(0, FileBrowserTableColumns::ResolutionIndex).data().toString(),
              QStringLiteral("64x32"));
    EXPECT_EQ(model.index(0, FileBrowserTableColumns::FramesIndex).data().toULongLong(), 3u);

    // After a refresh the cells stay empty until someone else loads the clip; no second load starts.
    model.refreshClip(model.index(0, 0));
    // The refresh dropped the loaded clip, so the cell that read 64x32 a moment ago is empty
    // again.
    EXPECT_FALSE(model.index(0, FileBrowserTableColumns::ResolutionIndex).data().isValid());
    EXPECT_FALSE(clip->isClipLoaded());
    QTest::qWait(100);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(clip->isClipLoaded());
    // The tooltip is the someone else here: asking for it loads the clip at once, without the
    // pool, and the resolution can be read directly afterwards.
    EXPECT_TRUE(model.index(0, 0).data(Qt::ToolTipRole).toString().contains(QStringLiteral("64")));
    EXPECT_EQ(model.index(0, FileBrowserTableColumns::ResolutionIndex).data().toString(),
              QStringLiteral("64x32"));
}

// Background loads of a page of rows that find no memory are said once, leave the rows not loaded and no load
// asked for: the next ask of a cell loads it.
TEST_F(FileBrowserTableModelTest, LoadsThatFindNoMemoryAreSaidOnceAndTheNextAskLoads)
{
    QString const first = rawClip(QStringLiteral("one"));
    QString const second = rawClip(QStringLiteral("two"));
    model.addClips({first, second});
    // Atomic because the slot below reads it on the loading threads while the test's thread clears
    // it.
    std::atomic<bool> failing{true};
    // The throw happens inside the load, where a real shortage would surface. The connection is
    // scoped because the signal belongs to ClipFactory and not to this test; left connected, the
    // slot would refer to locals that are gone.
    boost::signals2::scoped_connection const noMemory =
        ClipFactory::clipLoaded.connect([&](ClipFactory::ClipPtr const& clip) {
            if (failing && clip && (clip->path() == first || clip->path() == second))
                throw std::bad_alloc();
        });
    auto const resolution = [this](int row) {
        return model.index(row, FileBrowserTableColumns::ResolutionIndex);
    };
    {
        pellix::test::ModalScript script;
        script.answer(QStringLiteral("Not Enough Memory"), QStringLiteral("OK"));
        for (int row : {0, 1})
            EXPECT_FALSE(resolution(row).data().isValid());
        // Both loads have failed before the event loop runs, so two failures are waiting when the
        // message is shown. That is the case in which a message per clip would appear twice.
        model.backgroundPool()->waitForDone();
        ASSERT_TRUE(QTest::qWaitFor([&] { return script.done(); }, 60000));
        EXPECT_EQ(script.seen().front().text,
                  QStringLiteral("Not enough memory to read the clips of the folder.\nNothing was changed."));
        // Lets a second message come up if one was still queued, before the script's list is
        // counted again.
        QCoreApplication::processEvents();
        EXPECT_EQ(script.seen().size(), 1u);
    }
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    failing = false;
    for (int row : {0, 1}) {
        EXPECT_FALSE(model.getLazyClip(row)->isClipLoaded());
        // The request mark has to be cleared by the failure. Were it left set, the next ask would
        // take the load as running and the cell would stay empty.
        EXPECT_FALSE(model.getLazyClip(row)->loadRequested());
        EXPECT_FALSE(resolution(row).data().isValid());
    }
    // Two notifications, one for each row: this time each load ends and is announced on its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() == 2; }, 60000));
    for (int row : {0, 1})
        EXPECT_EQ(resolution(row).data().toString(), QStringLiteral("64x32"));
}

TEST_F(FileBrowserTableModelTest, RowsLoadSideBySideOnThePoolAndEachIsAnnouncedOnce)
{
    QStringList clips;
    // The lengths run from 2 to 7 frames, one per clip, so the frame count tells which clip a row
    // really loaded. Equal lengths would hide results landing on the wrong row.
    for (int clip = 0; clip < 6; ++clip)
        clips << rawClip(QStringLiteral("pool%1").arg(clip), 2 + clip);
    model.addClips(clips);
    QList<int> rows;
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](QModelIndex const& from, QModelIndex const&) { rows << from.row(); });
    for (int row = 0; row < 6; ++row)
        EXPECT_FALSE(model.index(row, FileBrowserTableColumns::FramesIndex).data().isValid());
    // Asked again while the loads run, some may have ended already.
    for (int ask = 0; ask < 2; ++ask)
        for (int row = 0; row < 6; ++row)
            (void)model.index(row, FileBrowserTableColumns::FramesIndex).data();
    // Waits for at least six so that an extra notification does not turn into a timeout. The exact
    // comparison further down then shows the duplicate.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rows.size() >= 6; }, 60000));
    QTest::qWait(50); // and no second load of a row after them
    // Loads that run side by side may end in any order, so only the set of rows is compared.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (QList<int>{0, 1, 2, 3, 4, 5}));
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(model.index(row, FileBrowserTableColumns::FramesIndex).data().toULongLong(), 2u + row)
            << row;
}

TEST_F(FileBrowserTableModelTest, ALoadWhoseRowIsGoneAnnouncesNothing)
{
    model.addClips({rawClip(QStringLiteral("gone"))});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    EXPECT_FALSE(model.index(0, FileBrowserTableColumns::FramesIndex).data().isValid());
    model.removeClip(model.getLazyClip(0));
    // Nothing is expected to arrive, so there is no signal to wait for; a fixed pause gives the
    // load time to end and report.
    QTest::qWait(300);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(FileBrowserTableModelTest, ThumbnailChangesOfOneTurnBecomeOneNotificationPerRunOfRowsOnTheNext)
{
    for (int row = 0; row < 12; ++row)
        model.addClip(QStringLiteral("/m/clip%1.wav").arg(row));
    QStringList events;
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](QModelIndex const& from, QModelIndex const& to) {
                         // Written as first row, first column, last row, last column, so that one
                         // string shows both how far a notice reaches and which columns it names.
                         events << QStringLiteral("%1,%2-%3,%4")
                                       .arg(from.row())
                                       .arg(from.column())
                                       .arg(to.row())
                                       .arg(to.column());
                     });
    int const last = model.columnCount() - 1;
    // The calls name rows 5, 2, 9, 3 and 2 again: out of order, with one repeat and one adjacent
    // pair. Sorted and merged they give the runs 2 to 3, 5 and 9.
    model.onThumbnailChanged(model.getLazyClip(5));
    model.onThumbnailChanged(model.getLazyClip(2));
    model.onThumbnailChanged(model.getLazyClip(9));
    model.onThumbnailChanged(model.getLazyClip(3));
    model.onThumbnailChanged(model.getLazyClip(2));
    EXPECT_TRUE(events.isEmpty());
    // Announced by the next turns of the event loop, with no wait: a screen of pictures shows as it arrives.
    for (int turn = 0; turn < 3 && events.isEmpty(); ++turn)
        QCoreApplication::processEvents();
    // One notice per run of adjacent rows, never the rows between (a view lays out every row a notice
    // spans); every column, as the facts that came with the pictures may move rows sorted by duration.
    EXPECT_EQ(events, (QStringList{QStringLiteral("2,0-3,%1").arg(last), QStringLiteral("5,0-5,%1").arg(last),
                                   QStringLiteral("9,0-9,%1").arg(last)}));

    // A pending row removed before the batch ends is left out; a synchronous change is announced at once.
    events.clear();
    // The last row is used so that removing it leaves the numbers of rows 3 and 7 as they were.
    LazyClipPtr const removed = model.getLazyClip(11);
    model.onThumbnailChanged(model.getLazyClip(3));
    model.onThumbnailChanged(removed);
    model.removeClip(removed);
    // Drops whatever the removal itself may have announced; the pending change of row 3 has yet to
    // come.
    events.clear();
    // The synchronous form skips the batch and names column 0 alone, while the batched one spans
    // the columns. It also leaves the pending batch in place, so row 3 still follows afterwards.
    model.onThumbnailChangedSync(model.getLazyClip(7));
    EXPECT_EQ(events, (QStringList{"7,0-7,0"}));
    QTRY_COMPARE_WITH_TIMEOUT(events, (QStringList{"7,0-7,0", QStringLiteral("3,0-3,%1").arg(last)}), 60000);
}

TEST_F(FileBrowserTableModelTest, LookupsMakeNoHandlerAndOnlyADecorationRequestDoes)
{
    model.addClips({QStringLiteral("/m/clip.wav"), QStringLiteral("/m/A001_C006_0101AB_001.K7Q")});
    QModelIndex const raw = model.index(1, 0);
    // Without a handler these roles answer with an invalid value. A sort or filter pass may ask
    // them of each row, and making a handler then would start picture work for rows nobody sees.
    EXPECT_FALSE(raw.data(Model::IconMetadataRole).isValid());
    EXPECT_FALSE(raw.data(Model::DurationRole).isValid());
    EXPECT_FALSE(raw.data(Model::StillMarkersCountRole).isValid());
    EXPECT_FALSE(model.index(1, FileBrowserTableColumns::FormatIndex).data().isValid());
    model.scrubThumbnail(raw, 5);
    EXPECT_EQ(model.findHandler(model.getLazyClip(1).get()), nullptr);

    // The icon is not null although the file does not exist, so a view has something to paint from
    // the first request on.
    EXPECT_FALSE(raw.data(Qt::DecorationRole).value<QIcon>().isNull());
    ASSERT_NE(model.findHandler(model.getLazyClip(1).get()), nullptr);
    EXPECT_TRUE(raw.data(Model::StillMarkersCountRole).isValid());
    // Valid means only that a handler now answers. The text may still be empty until the facts
    // arrive, which is why the tests that need a duration wait for one that is not empty.
    EXPECT_TRUE(raw.data(Model::DurationRole).isValid());
    EXPECT_FALSE(model.index(0, 0).data(Model::StillMarkersCountRole).isValid()) << "audio has no stills";

    LazyClipPtr const clip = model.getLazyClip(1);
    // The handler is looked up by the lazy clip's address, so it has to go with the row.
    model.removeClip(clip);
    EXPECT_EQ(model.findHandler(clip.get()), nullptr);
}

// A row over a clip the viewer or a bin holds keeps that very clip: a reload would be a second copy whose
// picture shows the file's look instead of the grade.
TEST_F(FileBrowserTableModelTest, ARowOverAClipHeldElsewhereKeepsItUntilItIsLetGo)
{
    QString const a = rawClip(QStringLiteral("a"));
    QString const b = rawClip(QStringLiteral("b"));
    // Stands in for a clip that a viewer or a bin keeps open: the test's own pointer holds it to
    // the end.
    boost::shared_ptr<TOVA::Clip> const held = ClipFactory::clip(a, 0);
    ASSERT_TRUE(held);
    // Set before the rows are added, so that row 0 can take the held clip from the start.
    // QFileInfo compares the files meant and not the spelling of their paths.
    model.setOneClipLookup(
        [&](QString const& path) { return QFileInfo(path) == QFileInfo(a) ? held : nullptr; });
    model.addClips({a, b});
    ASSERT_EQ(model.rowCount(), 2);
    LazyClipPtr const row = model.getLazyClip(0);
    ASSERT_TRUE(model.isSharedRow(row.get()));
    EXPECT_EQ(row->getClip(), held);
    EXPECT_FALSE(model.isSharedRow(model.getLazyClip(1).get()));

    // Shown longest ago, its handler goes; a refresh draws it again. The clip stays.
    model.setKeptThumbnails(1);
    (void)model.index(0, 0).data(Qt::DecorationRole);
    (void)model.index(1, 0).data(Qt::DecorationRole);
    // Only one thumbnail is kept, so drawing row 1 pushes out the handler of row 0, the one drawn
    // longest ago. This may take some turns of the event loop, hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.findHandler(row.get()) == nullptr; }, 60000));
    EXPECT_EQ(row->getClip(), held) << "the row let the clip go when its handler went";
    model.refreshClip(model.index(0, 0));
    EXPECT_EQ(row->getClip(), held) << "a refresh read the file again";

    // A clip shared later replaces the file's row; let go, the row reads its file again.
    boost::shared_ptr<TOVA::Clip> const later = ClipFactory::clip(b, 0);
    ASSERT_TRUE(later);
    // The row is found by the clip's path and changed in place: the count stays at two and the row
    // keeps its number. Its lazy clip is fetched anew afterwards, as the old one need not be the
    // row's any more.
    model.shareClip(later);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.getLazyClip(1)->getClip(), later);
    EXPECT_EQ(model.rowOf(model.getLazyClip(1).get()), 1);
    model.unshareClip(later);
    LazyClipPtr const own = model.getLazyClip(1);
    EXPECT_FALSE(model.isSharedRow(own.get()));
    EXPECT_EQ(own->getPath(), b);
    // The test still holds the shared clip, so its address cannot have been reused; a different
    // pointer proves that the row made a clip of its own.
    EXPECT_NE(own->getClip(), later);
    model.addClips({a, b});
    EXPECT_EQ(model.rowCount(), 2) << "a replaced row is still listed by its path";
}

TEST_F(FileBrowserTableModelTest, BadRowsGiveEmptyResults)
{
    model.addClip(QStringLiteral("/m/clip.wav"));
    // With a single row, -1 and 1 are the nearest numbers outside the range on either side.
    EXPECT_EQ(model.getClipPath(-1), QString());
    EXPECT_EQ(model.getClipPath(1), QString());
    EXPECT_FALSE(model.getLazyClip(7));
    EXPECT_FALSE(model.getClip(-3));
    EXPECT_FALSE(model.getClip(QModelIndex()));
    EXPECT_FALSE(model.data(model.index(0, 99)).isValid());
    // Same path, different object: rows are matched by identity, so a stale lazy clip from an
    // earlier listing cannot remove the present row.
    model.removeClip(boost::make_shared<TOVA::LazyClip>(QStringLiteral("/m/clip.wav"), 3));
    EXPECT_EQ(model.rowCount(), 1) << "only the very lazy clip of a row removes it";
    // These two calls return nothing to compare; the test passes by getting through them with an
    // index that has no row.
    model.refreshClip(QModelIndex());
    model.scrubThumbnail(QModelIndex(), 3);
}

TEST_F(FileBrowserTableModelTest, ColumnsStartWithTwoHiddenAndNameTheHeader)
{
    QStringList names;
    QStringList hidden;
    // Hidden columns still count as columns of the model, so section numbers stay fixed whatever
    // is switched off.
    for (int section = 0; section < model.columnCount(); ++section) {
        names << model.headerData(section, Qt::Horizontal).toString();
        if (!model.getColumns()->get(section)->isEnabled())
            hidden << names.last();
    }
    EXPECT_EQ(names, (QStringList{"Filename", "Resolution", "Format", "Project Time Base", "Frames",
                                  "Duration", "Camera Audio Channels", "Path"}));
    EXPECT_EQ(hidden, (QStringList{"Project Time Base", "Camera Audio Channels"}));
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
    // The eight columns are numbered 0 to 7, so 8 is the first section past the end.
    EXPECT_FALSE(model.headerData(8, Qt::Horizontal).isValid());
}

TEST_F(FileBrowserTableModelTest, ProjectsCannotBeDraggedAndARowTravelsOnce)
{
    model.addClips({QStringLiteral("/m/show.plx"), QStringLiteral("/m/clip.wav")});
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsDragEnabled);
    // Column 3 is asked here, not column 0, as a drag may begin on whichever cell of the row is
    // pressed.
    EXPECT_TRUE(model.flags(model.index(1, 3)) & Qt::ItemIsDragEnabled);
    EXPECT_FALSE(model.flags(model.index(1, 0)) & Qt::ItemIsEditable);
    EXPECT_EQ(model.flags(QModelIndex()), Qt::NoItemFlags);

    // Three cells of row 1 and one of row 0 make two clips, in the order in which the rows first
    // appear among the indexes. The caller owns the returned object, so it is kept in a
    // unique_ptr.
    std::unique_ptr<QMimeData> const data(
        model.mimeData({model.index(1, 0), model.index(1, 4), model.index(1, 7), model.index(0, 2)}));
    auto const* clips = qobject_cast<ClipMimeData const*>(data.get());
    ASSERT_TRUE(clips);
    EXPECT_TRUE(clips->hasFormat(QStringLiteral("application/tova/browser/cliplist")));
    EXPECT_EQ(clips->getClips(), (QList<LazyClipPtr>{model.getLazyClip(1), model.getLazyClip(0)}));
    // The list the model reports is separate from what the drag carries: the data above also has
    // the application's own clip list format, which is not named here.
    EXPECT_EQ(model.mimeTypes(), QStringList{QStringLiteral("text/uri-list")});
}

TEST_F(FileBrowserTableModelTest, TheKindFilterHidesKindsByBitAndAllFilesShowsEverything)
{
    QString const raw = QStringLiteral("/m/A001_C007_0101AB_001.K7Q");
    // One path for each kind, with an ending in capitals and one that fits no known kind. The 3D
    // path and the still path are built on the same raw file, to show that the kind comes from the
    // whole path.
    model.addClips({raw, TOVA::ClipPath::make3dPath(raw, QStringLiteral("/m/B.K7Q"), 0),
                    QStringLiteral("/m/x.binclip"), QStringLiteral("/m/x.sequence"),
                    QStringLiteral("/m/x.plx"), QStringLiteral("/m/x.edl"), QStringLiteral("/m/x.WAV"),
                    QStringLiteral("/m/x.mp3"), QStringLiteral("/m/x_000001.dpx"),
                    TOVA::ClipPath::makeStillPath(raw, "0", "1", "1"), QStringLiteral("/m/odd.kind")});
    model.addFolders({QStringLiteral("/m/sub")});
    model.addOtherFiles({QStringLiteral("/m/x.txt")});
    FileBrowserSortTableModel sort;
    sort.setSourceModel(&model);
    // Reads the proxy afresh at each call. No sort is set, so the rows keep the model's order and
    // the expected lists can follow the order of adding.
    auto shown = [&] {
        QStringList names;
        for (int row = 0; row < sort.rowCount(); ++row)
            names << sort.index(row, FileBrowserTableColumns::PathIndex).data().toString();
        return names;
    };
    EXPECT_EQ(sort.getFilterFlags(), 0);
    // With no bit set, the two rows left are those whose kind has no bit: the unknown ending and
    // the other file. They stay visible under the narrower filter below as well.
    EXPECT_EQ(shown(), (QStringList{"/m/odd.kind", "/m/x.txt.file"}));
    // This bit alone lets all 13 rows through, whatever their kind.
    sort.setFilterFlags(2048);
    EXPECT_EQ(sort.rowCount(), model.rowCount());
    // Bits combine: together these three bring in the raw clip, both audio files and the folder.
    // The 3D clip and the still stay hidden although they share the raw clip's file.
    sort.setFilterFlags(1 | 4 | 128);
    EXPECT_EQ(shown(),
              (QStringList{raw, "/m/x.WAV", "/m/x.mp3", "/m/odd.kind", "/m/sub.folder", "/m/x.txt.file"}));
    EXPECT_FALSE(model.getLazyClip(0)->isClipLoaded()) << "filtering reads paths only";
}

} // namespace

namespace {

TEST_F(FileBrowserTableModelTest, DurationSortsByTimeAndEmptyFactsShowNothing)
{
    // At 24 fps: "1 frame", "1.3s", "2 frames", "2.0s" in text order; 1, 2, 31 and 48 frames in time.
    pellix::test::startSharedTimelineContext();
    // Declared before the model that uses it, so the queue is destroyed after it.
    ThumbnailRenderQueue queue;
    queue.start();
    Model timed(&queue);
    QString const ntsc = folder(QStringLiteral("ntsc"));
    // 24000/1001 is about 23.976 frames per second, so the three frames of this clip last 0.125 s,
    // between the clip of 2 frames and the one of 31.
    k7q::ClipSpec rate = pellix::test::tinySpec();
    rate.fpsNumerator = 24000;
    rate.fpsDenominator = 1001;
    QStringList const clips = {
        rawClip(QStringLiteral("c48"), 48), rawClip(QStringLiteral("c2"), 2),
        rawClip(QStringLiteral("c31"), 31), rawClip(QStringLiteral("c1"), 1),
        QString::fromStdString(pellix::test::makeK7QClip(ntsc.toStdString(), rate, 3))};
    timed.addClips(clips);
    QString const sub = folder(QStringLiteral("sub"));
    timed.addFolders({sub});
    // The picture request creates each row's handler, and the duration comes in with the picture's
    // facts; without it the wait below would time out.
    for (int row = 0; row < timed.rowCount(); ++row)
        timed.index(row, 0).data(Qt::DecorationRole);
    // Looks at the clip rows only. The folder on row 5 has no duration, and including it would
    // keep the wait from ending.
    auto known = [&] {
        for (int row = 0; row < clips.size(); ++row)
            if (timed.index(row, 0).data(Model::DurationRole).toString().isEmpty())
                return false;
        return true;
    };
    ASSERT_TRUE(QTest::qWaitFor(known, 60000));
    EXPECT_EQ(timed.index(3, FileBrowserTableColumns::DurationIndex).data().toString(), "1 frame");
    EXPECT_EQ(timed.index(2, FileBrowserTableColumns::DurationIndex).data().toString(), "1.3s");

    FileBrowserSortTableModel sorted;
    sorted.setSourceModel(&timed);
    // Without this the folder row would be filtered out and the leading empty entry would be
    // missing.
    sorted.setFilterFlags(BrowserFilter::AllFiles);
    sorted.sort(FileBrowserTableColumns::DurationIndex, Qt::AscendingOrder);
    QStringList order;
    for (int row = 0; row < sorted.rowCount(); ++row)
        order << sorted.index(row, FileBrowserTableColumns::DurationIndex).data().toString();
    // In seconds the clips are 1/24 = 0.04, 2/24 = 0.08, 0.125, 31/24 = 1.29 and 48/24 = 2.0. The
    // folder has no duration and sorts ahead of them all.
    EXPECT_EQ(order, (QStringList{"", "1 frame", "2 frames", "0.1s", "1.3s", "2.0s"}));

    // The folder row opens in the background; it has no size, and a rate reads as the bins show it.
    auto loaded = [&](int row) {
        // The value is thrown away; reading the cell is what starts the load, and the polling then
        // sees it finish.
        timed.index(row, FileBrowserTableColumns::ResolutionIndex).data();
        return timed.getLazyClip(row)->isClipLoaded();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(5) && loaded(4); }, 60000));
    QTest::qWait(50);
    EXPECT_EQ(timed.index(5, FileBrowserTableColumns::ResolutionIndex).data().toString(), "");
    EXPECT_EQ(timed.index(5, FileBrowserTableColumns::ProjectTimeBaseIndex).data().toString(), "");
    EXPECT_EQ(timed.index(4, FileBrowserTableColumns::ProjectTimeBaseIndex).data().toString(), "23.976");
    EXPECT_EQ(timed.index(4, FileBrowserTableColumns::ResolutionIndex).data().toString(), "64x32");
    // Pending jobs are dropped while the models and clips they may refer to still exist.
    queue.clear();
}

// A clip copied over by a longer one under the same name and time, as a copy that keeps file times does,
// reads its new length in Duration as in Frames, in the same folder opened again.
TEST_F(FileBrowserTableModelTest, ADurationFollowsTheClipReplacedOnDisk)
{
    pellix::test::startSharedTimelineContext();
    ThumbnailRenderQueue queue;
    queue.start();
    // A clip with a description: its stored facts are not empty, so only their file times can call them
    // stale.
    k7q::ClipSpec format = pellix::test::tinySpec();
    ASSERT_TRUE(format.setItem("resolution_format_name", "8K FF"));
    // The same folder and format each time, so that a second write can yield the same path; only
    // the frame count differs.
    auto const write = [&](uint64_t frames) {
        return QString::fromStdString(
            pellix::test::makeK7QClip(folder(QStringLiteral("card")).toStdString(), format, frames));
    };
    QString const path = write(12);
    // Taken before the file is replaced, to be put back on the longer clip afterwards.
    QDateTime const written = QFileInfo(path).lastModified();
    // One opening of the folder as a user would see it: list, draw, then wait for both Frames and
    // Duration. The two come by different ways, the clip's load and the thumbnail's facts, so each
    // has its own wait.
    auto const open = [&](Model& model, QString const& frames) {
        model.addClips({path});
        model.index(0, 0).data(Qt::DecorationRole);
        QModelIndex const count = model.index(0, FileBrowserTableColumns::FramesIndex);
        EXPECT_TRUE(QTest::qWaitFor([&] { return count.data().toString() == frames; }, 60000))
            << count.data().toString().toStdString();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !model.index(0, 0).data(Model::DurationRole).toString().isEmpty(); }, 60000));
        // Late updates get time to land before the caller compares, so a stale value arriving last
        // would be seen.
        QTest::qWait(100);
    };
    // The first opening's clip may outlive its model a while (a job of the queue still holding it).
    boost::shared_ptr<TOVA::K7QClip> const stillHeld(new TOVA::K7QClip(path, true, 0, __FILE__, __LINE__));
    {
        Model first(&queue);
        open(first, QStringLiteral("12"));
        // 12 frames at 24 fps are half a second.
        EXPECT_EQ(first.index(0, FileBrowserTableColumns::DurationIndex).data().toString(), "0.5s");
        queue.clear();
    }
    ASSERT_TRUE(QDir(folder(QStringLiteral("card"))).removeRecursively());
    // The whole test rests on the path being the same as before; under another name nothing
    // remembered for the old clip could be mistaken for the new one.
    ASSERT_EQ(write(240), path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The new clip now has the old name and modification time, so neither can tell the two apart.
    // Qt sets the time through an open file, hence the ReadWrite open before it.
    ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
    file.close();

    // A new model on the same queue, so whatever the queue or the process remembers from the first
    // opening is still there to be picked up.
    Model again(&queue);
    open(again, QStringLiteral("240"));
    // 240 frames at 24 fps are 10 s; a leftover from the first clip would read 0.5s.
    EXPECT_EQ(again.index(0, FileBrowserTableColumns::DurationIndex).data().toString(), "10.0s");
    EXPECT_DOUBLE_EQ(again.index(0, 0).data(Model::DurationSecondsRole).toDouble(), 10.0);
    queue.clear();
}

TEST_F(FileBrowserTableModelTest, RatesReadToThreeDecimalsAndSortAsNumbers)
{
    pellix::test::startSharedTimelineContext();
    ThumbnailRenderQueue queue;
    queue.start();
    Model rates(&queue);
    struct Case
    {
        char const* name;
        uint32_t numerator;
        uint32_t denominator;
    };
    // Listed in neither ascending nor descending order, so a sort that does nothing cannot pass.
    Case const cases[] = {{"r120", 120, 1}, {"r5994", 60000, 1001}, {"r24", 24, 1}};
    QStringList clips;
    for (Case const& c : cases) {
        k7q::ClipSpec spec = pellix::test::tinySpec();
        spec.fpsNumerator = c.numerator;
        spec.fpsDenominator = c.denominator;
        clips << QString::fromStdString(pellix::test::makeK7QClip(folder(c.name).toStdString(), spec, 1));
    }
    rates.addClips(clips);
    // Stops at the first row that is not loaded, so each poll asks at most one new row to load and
    // the clips come in one after another.
    auto loaded = [&] {
        for (int row = 0; row < rates.rowCount(); ++row) {
            rates.index(row, FileBrowserTableColumns::ResolutionIndex).data();
            if (!rates.getLazyClip(row)->isClipLoaded())
                return false;
        }
        return true;
    };
    ASSERT_TRUE(QTest::qWaitFor(loaded, 60000));
    FileBrowserSortTableModel sorted;
    sorted.setSourceModel(&rates);
    sorted.setFilterFlags(BrowserFilter::AllFiles);
    sorted.sort(FileBrowserTableColumns::ProjectTimeBaseIndex, Qt::AscendingOrder);
    QStringList order;
    for (int row = 0; row < sorted.rowCount(); ++row)
        order << sorted.index(row, FileBrowserTableColumns::ProjectTimeBaseIndex).data().toString();
    // As text the order would be 120, 24, 59.94. 60000/1001 is 59.94006, which rounds to 59.940 at
    // three decimals and is shown without the trailing zero, just as 24.000 reads 24.
    EXPECT_EQ(order, (QStringList{"24", "59.94", "120"}));
    queue.clear();
}

} // namespace
