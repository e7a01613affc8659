/*
 * Builds the real favourites widget and checks it from two sides: the rows it shows and the string
 * list it leaves in the settings. The fixture clears the settings key before each test, so a new
 * widget starts with the home and desktop folders, and later expectations build on those two rows.
 * Drops go straight to the list model's dropMimeData, without a mouse or a drag loop. Most checks
 * compare paths() with stored(), because a change has to reach the settings at once and not when
 * the widget closes.
 */
#include "ui/browser/BrowserSidebarFoldersWidget.h"
#include "BrowserTestSupport.h"
#include "clip/ClipMimeData.h"
#include "clip/kinds/LazyClip.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

namespace {

QString const placesKey = QStringLiteral("filebrowser/sidebar/user_places");

// Reads through a new TovaSettings object, so the answer comes from the settings and not from a
// widget. A missing key also gives an empty list.
QStringList stored()
{
    return TovaSettings().value(placesKey).toStringList();
}

// What a drop of the data at the row does, as the list's model hands it on.
bool drop(BrowserSidebarFoldersWidget& list, QMimeData const* data, int row,
          Qt::DropAction action = Qt::CopyAction)
{
    // The invalid parent index means the drop lands on the list itself, not on an item. Row -1
    // stands for no particular row, and the tests expect such drops at the end.
    return list.model()->dropMimeData(data, action, row, 0, QModelIndex());
}

// The caller owns the result. dropMimeData only takes a const pointer, so the tests hold it in a
// unique_ptr.
QMimeData* urls(QList<QUrl> const& list)
{
    auto* data = new QMimeData;
    data->setUrls(list);
    return data;
}

class BrowserSidebarFoldersWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to come first: it redirects the home folder and sets the preferences path, so the
        // removal below works on the private settings.
        browsertest::app();
        TovaSettings().remove(placesKey);
    }
    // A function and not a constant, so both paths are looked up after the home folder has been
    // redirected.
    static QStringList seeds()
    {
        return {QDir::homePath(), QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)};
    }
};

TEST_F(BrowserSidebarFoldersWidgetTest, NoStoredListGivesHomeAndDesktopSavedAtOnce)
{
    {
        BrowserSidebarFoldersWidget list;
        EXPECT_EQ(list.paths(), seeds());
        EXPECT_EQ(stored(), seeds());
        EXPECT_EQ(list.item(0)->text(), QFileInfo(QDir::homePath()).fileName());
        EXPECT_TRUE(list.item(0)->data(Qt::UserRole + 1).toBool());
        EXPECT_FALSE(list.item(0)->flags() & Qt::ItemIsEditable);
        EXPECT_TRUE(list.item(0)->flags() & Qt::ItemIsDragEnabled);
        // Removing every favourite leaves an empty list stored...
        while (list.count() > 0) {
            // A row is made current before each removal, and the loop ends only because
            // removeFolder lowers the count.
            list.setCurrentRow(0);
            list.removeFolder();
        }
        EXPECT_TRUE(stored().isEmpty());
    }
    // ...and the next start seeds it again.
    BrowserSidebarFoldersWidget again;
    EXPECT_EQ(again.paths(), seeds());
}

// A damaged stored entry is no folder: it is left out, and a list of nothing else takes the defaults.
TEST_F(BrowserSidebarFoldersWidgetTest, DamagedStoredFoldersAreLeftOut)
{
    struct Case
    {
        // A QVariant, so that a case can store a bare string as well as a list.
        QVariant stored;
        QStringList shown;
    };
    // In the second case none of "-1", "" and "media/u" is an absolute path, so nothing is left
    // and the defaults appear. In the third one good entry survives, and the defaults are not
    // added to it.
    for (Case const& c : {Case{QStringLiteral("-99999999999999999999"), seeds()},
                          Case{QStringList{"-1", "", "media/u"}, seeds()},
                          Case{QStringList{"/media/u/CARD", "-99999999999999999999"}, {"/media/u/CARD"}}}) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        TovaSettings().setValue(placesKey, c.stored);
        BrowserSidebarFoldersWidget list;
        EXPECT_EQ(list.paths(), c.shown);
        // The cleaned list is written back on construction, so the damaged entries leave the
        // settings too.
        EXPECT_EQ(stored(), c.shown);
    }
}

TEST_F(BrowserSidebarFoldersWidgetTest, DroppedUrlsAreStoredWithoutTrailingSlashAndOnlyWhenLocal)
{
    BrowserSidebarFoldersWidget list;
    std::unique_ptr<QMimeData> data(urls({QUrl::fromLocalFile(QStringLiteral("/media/u/CARD/")),
                                          QUrl(QStringLiteral("https://example.invalid/share/")),
                                          QUrl::fromLocalFile(QStringLiteral("/"))}));
    EXPECT_TRUE(drop(list, data.get(), -1));
    QStringList expected = seeds();
    // Several dropped folders stand in reverse order of the drop.
    expected << QStringLiteral("/") << QStringLiteral("/media/u/CARD");
    EXPECT_EQ(list.paths(), expected);
    EXPECT_EQ(stored(), expected);
    // The root folder keeps its slash as its path, but it has no last path component, so its label
    // is empty.
    EXPECT_EQ(list.item(2)->text(), QString());
    EXPECT_EQ(list.item(3)->text(), QStringLiteral("CARD"));
}

TEST_F(BrowserSidebarFoldersWidgetTest, ThreeFoldersDroppedAtTheTopStandInReverseOrder)
{
    BrowserSidebarFoldersWidget list;
    std::unique_ptr<QMimeData> data(
        urls({QUrl::fromLocalFile(QStringLiteral("/a")), QUrl::fromLocalFile(QStringLiteral("/b")),
              QUrl::fromLocalFile(QStringLiteral("/c"))}));
    EXPECT_TRUE(drop(list, data.get(), 0));
    // Each folder goes in at row 0 and pushes the earlier ones down: /a, then /b /a, then /c /b
    // /a.
    EXPECT_EQ(list.paths().mid(0, 3), (QStringList{"/c", "/b", "/a"}));
    // The same folder twice stays twice.
    list.addFavorite(QStringLiteral("/a"));
    EXPECT_EQ(stored().count(QStringLiteral("/a")), 2);
}

TEST_F(BrowserSidebarFoldersWidgetTest, AnEntryDraggedPastTheLastMovesToTheEndAndIsSaved)
{
    BrowserSidebarFoldersWidget list;
    list.addFavorites({QStringLiteral("/x"), QStringLiteral("/y")});
    std::unique_ptr<QMimeData> data(list.model()->mimeData({list.model()->index(0, 0)}));
    ASSERT_TRUE(data);
    EXPECT_EQ(list.model()->mimeTypes(), (QStringList{"text/uri-list", "application/tova/browser/cliplist"}));
    ASSERT_EQ(data->urls().size(), 1);
    EXPECT_EQ(data->urls().first(), QUrl::fromLocalFile(QDir::homePath()));
    // The row is count(), here 4, one past the last. No drag loop runs to remove the source row
    // afterwards, so the drop itself must take the old home entry away; otherwise five rows would
    // remain.
    EXPECT_TRUE(drop(list, data.get(), list.count(), Qt::MoveAction));
    QStringList expected{seeds()[1], QStringLiteral("/x"), QStringLiteral("/y"), QDir::homePath()};
    EXPECT_EQ(list.paths(), expected);
    EXPECT_EQ(stored(), expected);
    EXPECT_EQ(list.model()->supportedDropActions(), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
}

TEST_F(BrowserSidebarFoldersWidgetTest, DropsThatAddNothing)
{
    BrowserSidebarFoldersWidget list;
    std::unique_ptr<QMimeData> some(urls({QUrl::fromLocalFile(QStringLiteral("/a"))}));
    // The ignore action is taken and changes nothing.
    EXPECT_TRUE(drop(list, some.get(), 0, Qt::IgnoreAction));
    EXPECT_EQ(list.paths(), seeds());

    // Bin clips that are no folders add nothing, yet the drop is taken and saved; a folder clip adds its
    // folder.
    QTemporaryDir dir;
    ClipMimeData clips;
    // The first clip is a plain file name and adds nothing. The second carries the ".folder"
    // suffix, which is cut off again to give dir.path().
    clips.setClips({boost::shared_ptr<TOVA::LazyClip>(new TOVA::LazyClip(dir.filePath("A001.K7Q"), 0)),
                    boost::shared_ptr<TOVA::LazyClip>(new TOVA::LazyClip(dir.path() + ".folder", 0))});
    // With the key gone, the stored list checked below can only have been written by the drop.
    TovaSettings().remove(placesKey);
    EXPECT_TRUE(drop(list, &clips, -1));
    EXPECT_EQ(list.paths(), QStringList(seeds()) << dir.path());
    EXPECT_EQ(stored(), list.paths());
}

TEST_F(BrowserSidebarFoldersWidgetTest, DeleteOrBackspaceRemovesTheSelectedFavourite)
{
    BrowserSidebarFoldersWidget list;
    list.addFavorites({QStringLiteral("/x"), QStringLiteral("/y")});
    // Created after the favourites were added, so it counts only what follows. Clearing the
    // selection and pressing Delete with nothing selected must not emit, or the count of one below
    // would fail.
    QSignalSpy selected(&list, &BrowserSidebarFoldersWidget::folderSelected);
    list.clearSelection();
    QTest::keyClick(&list, Qt::Key_Delete);
    EXPECT_EQ(list.count(), 4);

    list.setCurrentRow(2);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).toString(), QStringLiteral("/x"));
    QTest::keyClick(&list, Qt::Key_Delete);
    // Removing /x at row 2 moves /y up into row 2, which is why the same row number is used again
    // for Backspace.
    EXPECT_EQ(list.paths().mid(2), QStringList{QStringLiteral("/y")});
    list.setCurrentRow(2);
    QTest::keyClick(&list, Qt::Key_Backspace);
    EXPECT_EQ(list.paths(), seeds());
    EXPECT_EQ(stored(), seeds());

    // Typing letters does not move the selection.
    list.setCurrentRow(0);
    // Item views by default jump to the row whose label starts with the typed letters. The desktop
    // folder's name is typed, so such a jump would leave row 0 for row 1.
    QTest::keyClicks(&list, QFileInfo(seeds()[1]).fileName());
    EXPECT_EQ(list.currentRow(), 0);
}

} // namespace
