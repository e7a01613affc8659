// The bin tree model's thumbnail repaint batches, its watch folder and the label colour delegate.
#include "BinsTestSupport.h"

#include "clip/ClipLabel.h"
#include "core/Logger.h"
#include "support/CapturingLogSink.h"
#include "ui/bins/model/BinTreeColorItemDelegate.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTest>
#include <boost/make_shared.hpp>

class BinThumbnailsWatchTest : public BinsTest
{
protected:
    void SetUp() override
    {
        BinsTest::SetUp();
        m_root = bin(QStringLiteral("Project"), {bin(QStringLiteral("A"), {node("a0"), node("a1")}), node("b")});
        m_model.setLazyRoot(m_root);
        m_watch = QString::fromStdString(m_dir.path()) + QStringLiteral("/watch");
        QDir().mkpath(m_watch + QStringLiteral("/OLD.VDF"));
    }
    QModelIndex rootIndex() const { return m_model.getRootIndex(); }
    // A raw clip file moved into a clip folder of the watch folder, as a copy tool leaves it.
    void putClip(QString const& clipFolder)
    {
        QString const written = rawClip()->path();
        QDir().mkpath(m_watch + '/' + clipFolder);
        ASSERT_TRUE(QFile::rename(written, m_watch + '/' + clipFolder + '/' + QFileInfo(written).fileName()));
    }
    bool waitForCommands(int count, int ms = 5000)
    {
        return QTest::qWaitFor([&] { return stack().count() >= count; }, ms);
    }
    // Until the new clip folders have been looked at `count` more times: what a poll did not import by then
    // it did not import, however busy the machine.
    bool waitForPolls(int count)
    {
        int const until = m_model.clipFolderPolls() + count;
        return QTest::qWaitFor([&] { return m_model.clipFolderPolls() >= until; }, 60000);
    }
    // The polls stop once nothing waits: a clip folder that stays empty keeps them going.
    bool waitForPollsWithAnEmptyClipFolder(int count)
    {
        return QDir().mkpath(m_watch + QStringLiteral("/EMPTY.VDF")) && waitForPolls(count);
    }

    BinTreeModel m_model{nullptr, true};
    LazyClipPtr m_root;
    QString m_watch;
};

TEST_F(BinThumbnailsWatchTest, ReportsOfOneTurnBecomeOneNotificationPerRunOfRowsOnTheNextWithoutResorting)
{
    QModelIndex const a = m_model.index(0, 0, rootIndex());
    QSignalSpy off(&m_model, &BinTreeModel::turnOffSortingRequested);
    QSignalSpy on(&m_model, &BinTreeModel::turnOnSortingRequested);
    QSignalSpy changed(&m_model, &QAbstractItemModel::dataChanged);
    // Rows 0 and 1 of bin A (one of them twice, one by another column) and row 1 of the project bin.
    m_model.onThumbnailChanged(m_model.index(0, 3, a));
    m_model.onThumbnailChanged(m_model.index(1, 0, a));
    m_model.onThumbnailChanged(m_model.index(1, 0, a));
    m_model.updateThumbnail(m_model.index(1, 0, rootIndex()));
    EXPECT_EQ(changed.count(), 0);
    // On the next turn of the loop, not a timer's interval later; and once.
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 2);
    QTest::qWait(120);
    // The sorting is left on: switching it off and on would sort and lay out the whole bin each batch.
    EXPECT_EQ(off.count(), 0);
    EXPECT_EQ(on.count(), 0);
    ASSERT_EQ(changed.count(), 2);
    int const inA = changed[0][0].value<QModelIndex>().parent() == a ? 0 : 1;
    EXPECT_EQ(changed[inA][0].value<QModelIndex>(), m_model.index(0, 0, a));
    EXPECT_EQ(changed[inA][1].value<QModelIndex>(), m_model.index(1, m_model.columnCount(a) - 1, a));
    EXPECT_EQ(changed[1 - inA][0].value<QModelIndex>(), m_model.index(1, 0, rootIndex()));
    EXPECT_EQ(changed[1 - inA][1].value<QModelIndex>(), m_model.index(1, m_model.columnCount(a) - 1, rootIndex()));

    // Reports of a tree that has gone are dropped.
    m_model.onThumbnailChanged(m_model.index(0, 0, a));
    m_model.setLazyRoot(bin(QStringLiteral("Other")));
    changed.clear();
    QTest::qWait(120);
    EXPECT_EQ(changed.count(), 0);

    // A scrub of an item never painted does nothing; a synchronous report repaints at once.
    m_model.scrubThumbnail(m_model.index(0, 0, m_model.getRootIndex()), 3);
    m_model.onThumbnailChangedSync(m_model.index(0, 2, m_model.getRootIndex()));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(on.count(), 0);
}

TEST_F(BinThumbnailsWatchTest, ClipFoldersMovedInAreImportedOnceEachIntoTheRootBin)
{
    m_model.setWatchFolder(m_watch);
    EXPECT_EQ(m_model.watchFolder(), m_watch);
    int const before = m_root->toBinClip()->getContentCount();

    // Made elsewhere and moved in whole: one command for the folder, both clips.
    QString const staging = QString::fromStdString(m_dir.path()) + QStringLiteral("/B002.VDF");
    QDir().mkpath(staging);
    for (int i = 0; i < 2; ++i) {
        QString const written = rawClip()->path();
        ASSERT_TRUE(QFile::rename(written, staging + '/' + QFileInfo(written).fileName()));
    }
    ASSERT_TRUE(QDir().rename(staging, m_watch + QStringLiteral("/B002.VDF")));
    ASSERT_TRUE(waitForCommands(1));
    EXPECT_EQ(m_root->toBinClip()->getContentCount(), before + 2);

    // Touching the folder again imports nothing more; the folder present at start never comes in.
    QDir().mkpath(m_watch + QStringLiteral("/notaclipfolder"));
    QTest::qWait(300);
    EXPECT_EQ(stack().count(), 1);
    EXPECT_EQ(m_root->toBinClip()->getContentCount(), before + 2);
}

// Copied the usual way: the folder appears empty and the clip files arrive later, one that does not open.
TEST_F(BinThumbnailsWatchTest, AClipFolderFilledAfterItAppearsIsImportedAndBadFilesAreSkipped)
{
    m_model.setWatchFolder(m_watch);
    int const before = m_root->toBinClip()->getContentCount();
    QDir().mkpath(m_watch + QStringLiteral("/C003.VDF"));
    QTest::qWait(300);
    EXPECT_EQ(stack().count(), 0);
    QFile broken(m_watch + QStringLiteral("/C003.VDF/broken.K7Q"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a clip");
    broken.close();
    putClip(QStringLiteral("C003.VDF"));
    ASSERT_TRUE(waitForCommands(1));
    QTest::qWait(300);
    EXPECT_EQ(stack().count(), 1);
    EXPECT_EQ(m_root->toBinClip()->getContentCount(), before + 1);
}

// A finished six-frame clip copied into a new clip folder in two steps, with a pause longer than the model
// waits for a file to stand still: the first half is never imported cut short, and the whole clip comes
// in once, although the second write sends no notice of its own.
TEST_F(BinThumbnailsWatchTest, AClipWrittenInTwoStepsComesInWholeAndOnce)
{
    m_model.setWatchFolder(m_watch);
    int const before = m_root->toBinClip()->getContentCount();
    QString source;
    {
        boost::shared_ptr<TOVA::Clip> const clip = rawClip(6);
        ASSERT_EQ(clip->frame_count(), 6);
        source = clip->path();
    }
    QFile finished(source);
    ASSERT_TRUE(finished.open(QIODevice::ReadOnly));
    QByteArray const bytes = finished.readAll();
    QString const folder = m_watch + QStringLiteral("/D003_C004_0103CC.VDF");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile copy(folder + QLatin1Char('/') + QFileInfo(source).fileName());
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    ASSERT_EQ(copy.write(bytes.left(bytes.size() / 2)), bytes.size() / 2);
    ASSERT_TRUE(copy.flush());
    // Past the polls that find it standing still and cut short, well before it could pass for damaged.
    ASSERT_TRUE(waitForPolls(5));
    EXPECT_EQ(stack().count(), 0) << "half a clip was imported";

    ASSERT_EQ(copy.write(bytes.mid(bytes.size() / 2)), bytes.size() - bytes.size() / 2);
    copy.close();
    ASSERT_TRUE(waitForCommands(1, 60000));
    ASSERT_TRUE(waitForPollsWithAnEmptyClipFolder(3));
    EXPECT_EQ(stack().count(), 1);
    ASSERT_EQ(m_root->toBinClip()->getContentCount(), before + 1);
    boost::shared_ptr<TOVA::Clip> const imported = m_root->toBinClip()->getContentAt(before)->getClip();
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->frame_count(), 6);
    EXPECT_TRUE(imported->getWarningText().isEmpty()) << imported->getWarningText().toStdString();
}

// A recording the camera cut short for good (power lost, card pulled) opens with the frames left. Once its
// files have stood still longer than a copy pauses, it comes in once, its warning shown in the bin.
TEST_F(BinThumbnailsWatchTest, AClipCutShortForGoodComesInOnceWithItsDamageWarning)
{
    // Five seconds of stillness rather than the half minute a user's copy gets.
    m_model.setClipFolderDamagedPolls(10);
    m_model.setWatchFolder(m_watch);
    int const before = m_root->toBinClip()->getContentCount();
    QString const written = rawClip(24)->path();
    QFile cut(written);
    ASSERT_TRUE(cut.resize(cut.size() / 2));
    {
        boost::shared_ptr<TOVA::Clip> const opened = ClipFactory::clipWithoutVmk(written, 2);
        ASSERT_TRUE(opened && opened->is_loaded());
        ASSERT_FALSE(opened->getWarningText().isEmpty());
    }
    auto const sink = boost::make_shared<pellix::test::CapturingSink>();
    Logger::Instance().addSink(sink);
    QString const staging = QString::fromStdString(m_dir.path()) + QStringLiteral("/E004.VDF");
    ASSERT_TRUE(QDir().mkpath(staging));
    ASSERT_TRUE(QFile::rename(written, staging + '/' + QFileInfo(written).fileName()));
    ASSERT_TRUE(QDir().rename(staging, m_watch + QStringLiteral("/E004.VDF")));

    // Not when it first stands still: the rest of a copy may still be coming.
    ASSERT_TRUE(waitForPolls(5));
    EXPECT_EQ(stack().count(), 0);
    EXPECT_TRUE(sink->contains("opens cut short")) << "the wait is not in the log";
    ASSERT_TRUE(waitForCommands(1, 60000));
    ASSERT_TRUE(waitForPollsWithAnEmptyClipFolder(3));
    Logger::Instance().removeAllSinks();
    EXPECT_EQ(stack().count(), 1);
    ASSERT_EQ(m_root->toBinClip()->getContentCount(), before + 1);
    boost::shared_ptr<TOVA::Clip> const imported = m_root->toBinClip()->getContentAt(before)->getClip();
    ASSERT_TRUE(imported);
    EXPECT_LT(imported->frame_count(), 24);
    EXPECT_TRUE(sink->contains("comes in as damaged"));
    QString const tip = m_model.index(before, 0, rootIndex()).data(Qt::ToolTipRole).toString();
    EXPECT_TRUE(tip.startsWith(QStringLiteral("Damaged clip: frames of the recording are lost")))
        << tip.toStdString();
}

TEST_F(BinThumbnailsWatchTest, AMissingWatchFolderIsNotWatched)
{
    m_model.setWatchFolder(m_watch + QStringLiteral("/absent"));
    EXPECT_TRUE(m_model.watchFolder().isEmpty());
    EXPECT_FALSE(QDir(m_watch + QStringLiteral("/absent")).exists());
}

// A model whose cells carry a fixed label colour.
class LabelledModel : public QAbstractTableModel
{
public:
    int rowCount(QModelIndex const& = {}) const override { return 1; }
    int columnCount(QModelIndex const& = {}) const override { return 1; }
    QVariant data(QModelIndex const&, int role) const override
    {
        if (role == Qt::BackgroundRole)
            return QColor(Qt::red);
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("WWWW")) : QVariant();
    }
};

TEST_F(BinThumbnailsWatchTest, SelectedCellsShowTheLabelThroughTheHighlightUnderTheirText)
{
    std::unique_ptr<QStyle> const fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QWidget host;
    host.setStyle(fusion.get());
    LabelledModel model;
    BinTreeColorItemDelegate delegate(&host);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 80, 20);
    option.widget = &host;
    option.palette = fusion->standardPalette();
    option.palette.setColor(QPalette::Highlight, QColor(0, 0, 255));
    option.palette.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    option.state = QStyle::State_Enabled | QStyle::State_Active;
    option.font = host.font();

    auto paint = [&](QStyle::State extra) {
        QImage image(80, 20, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        QStyleOptionViewItem cell = option;
        cell.state |= extra;
        delegate.paint(&painter, cell, model.index(0, 0));
        return image;
    };
    QImage const selected = paint(QStyle::State_Selected);
    // A corner pixel holds no text: red under half-opaque blue.
    QColor const corner = selected.pixelColor(79, 0);
    EXPECT_GT(corner.red(), 90);
    EXPECT_GT(corner.blue(), 90);
    EXPECT_LT(corner.green(), 30);
    // The text is drawn over both fills.
    bool light = false;
    for (int x = 0; x < 40 && !light; ++x)
        for (int y = 0; y < 20 && !light; ++y)
            light = selected.pixelColor(x, y).green() > 150;
    EXPECT_TRUE(light);

    // Unselected: the base delegate alone fills the label colour as its background.
    QImage const plain = paint(QStyle::State());
    EXPECT_EQ(plain.pixelColor(79, 0), QColor(Qt::red));
}
