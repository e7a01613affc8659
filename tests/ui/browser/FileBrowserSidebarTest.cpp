#include "ui/browser/FileBrowserSidebar.h"
#include "BrowserTestSupport.h"
#include "camera/stream/StreamServer.h"
#include "ui/browser/BrowserSidebarCamerasWidget.h"
#include "ui/browser/BrowserSidebarDevicesWidget.h"
#include "ui/browser/BrowserSidebarFoldersWidget.h"
#include "ui/browser/DirectoryBrowserWidget.h"
#include "ui/widgets/AccordionPanel.h"
#include "ui/widgets/ApplicationStyleGuard.h"
#include "ui/widgets/PanelStateTracker.h"
#include "ui/widgets/TovaApplicationStyle.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFontInfo>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool noInterfaces(std::vector<K7QStreamServer::CameraBrowser::Interface>&)
{
    return true;
}

class FileBrowserSidebarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        browsertest::app();
        QFile::remove(layoutFile());
        QFile table(m_dir.filePath("mounts"));
        ASSERT_TRUE(table.open(QIODevice::WriteOnly));
        table.write("/dev/vda / ext4 rw 0 0\n/dev/sdz1 /media/u/CARD exfat rw 0 0\n");
    }
    static QString layoutFile()
    {
        return ZarnApplication::appPreferencesDir() + QStringLiteral("/Layout/BrowserSidebar.ini");
    }
    std::unique_ptr<FileBrowserSidebar> make()
    {
        return std::make_unique<FileBrowserSidebar>(nullptr, nullptr, nullptr, &noInterfaces,
                                                    m_dir.filePath("mounts"));
    }
    QTemporaryDir m_dir;
};

TEST_F(FileBrowserSidebarTest, FourSectionsWithCamerasCollapsedAtFirstAndStatesKeptInTheLayoutFile)
{
    {
        std::unique_ptr<FileBrowserSidebar> sidebar = make();
        QStringList titles;
        for (QWidget* widget : sidebar->pane()->getWidgets())
            titles << static_cast<AccordionPanel*>(widget)->symbolicName();
        EXPECT_EQ(titles, (QStringList{"cameras", "devices", "folders", "directory"}));
        EXPECT_TRUE(sidebar->camerasPanel()->isCollapsed());
        EXPECT_FALSE(sidebar->directoryPanel()->isCollapsed());
        EXPECT_EQ(sidebar->tracker()->path(), layoutFile());

        // 180 pixels at first, then as wide as the sidebar.
        EXPECT_EQ(sidebar->pane()->width(), 180);
        sidebar->resize(263, 500);
        sidebar->show();
        EXPECT_EQ(sidebar->pane()->width(), 263);

        sidebar->camerasPanel()->setCollapsedWithoutAnimation(false);
        sidebar->tracker()->saveSettings();
    }
    EXPECT_TRUE(QFileInfo::exists(layoutFile()));
    std::unique_ptr<FileBrowserSidebar> again = make();
    EXPECT_FALSE(again->camerasPanel()->isCollapsed());
}

TEST_F(FileBrowserSidebarTest, EachChoiceSetsTheBrowsersFolderAndClearsTheOtherSelections)
{
    std::unique_ptr<FileBrowserSidebar> sidebar = make();
    QSignalSpy folders(sidebar.get(), &FileBrowserSidebar::folderSelected);
    BrowserSidebarDevicesWidget* const devices = sidebar->devices();
    BrowserSidebarFoldersWidget* const favourites = sidebar->folders();
    favourites->addFavorite(m_dir.path());

    devices->setCurrentRow(1);
    ASSERT_EQ(folders.count(), 1);
    EXPECT_EQ(folders.last().at(0).toString(), QStringLiteral("/media/u/CARD"));
    EXPECT_EQ(sidebar->cameras()->outputFolder(), QByteArray("/media/u/CARD"));
    // The card is not there: the tree says so in its section's title.
    EXPECT_EQ(sidebar->directoryPanel()->windowTitle(), QStringLiteral("Could not find CARD"));

    favourites->setCurrentRow(favourites->count() - 1);
    EXPECT_EQ(folders.last().at(0).toString(), m_dir.path());
    EXPECT_TRUE(devices->selectedItems().isEmpty());
    EXPECT_EQ(sidebar->directory()->getCurrentFolder(), m_dir.path());
    EXPECT_EQ(sidebar->directoryPanel()->windowTitle(), QFileInfo(m_dir.path()).fileName());

    devices->setCurrentRow(0);
    EXPECT_TRUE(favourites->selectedItems().isEmpty());
    EXPECT_EQ(folders.last().at(0).toString(), QStringLiteral("/"));
    // The root has no file name of its own; its section is titled by its path.
    EXPECT_EQ(sidebar->directoryPanel()->windowTitle(), QStringLiteral("/"));

    // A folder entered in the tree clears both lists and becomes the output folder too.
    favourites->setCurrentRow(favourites->count() - 1);
    emit sidebar->directory()->directoryChanged(m_dir.filePath("sub"));
    EXPECT_TRUE(devices->selectedItems().isEmpty());
    EXPECT_TRUE(favourites->selectedItems().isEmpty());
    EXPECT_EQ(folders.last().at(0).toString(), m_dir.filePath("sub"));
    EXPECT_EQ(sidebar->cameras()->outputFolder(), m_dir.filePath("sub").toUtf8());

    // A root set from outside roots the tree and comes back as the browser's folder.
    sidebar->setRootPath(m_dir.path());
    EXPECT_EQ(folders.last().at(0).toString(), m_dir.path());
    EXPECT_EQ(sidebar->rootPath(), m_dir.path());

    // The tree's request to add a favourite reaches the Folders section.
    int const before = favourites->count();
    emit sidebar->directory()->addToFavoritesRequested(QStringLiteral("/media/u/CARD"));
    EXPECT_EQ(favourites->count(), before + 1);

    // An ejection lets go of the tree's model and takes it back.
    emit devices->disconnectDirBrowserModel();
    EXPECT_EQ(sidebar->directory()->fileSystemModel(), nullptr);
    EXPECT_EQ(sidebar->directoryPanel()->windowTitle(), QStringLiteral("Directory"));
    emit devices->connectDirBrowserModel();
    EXPECT_NE(sidebar->directory()->fileSystemModel(), nullptr);
}

// A folder named with a newline, a tab or a right-to-left override heads the Directory section whole, on the
// title bar's one line, spelled in the order of its letters; the title keeps the name as it is.
TEST_F(FileBrowserSidebarTest, AFolderNamedWithControlCharactersHeadsTheSectionOnOneLine)
{
    std::unique_ptr<FileBrowserSidebar> sidebar = make();
    sidebar->resize(300, 600);
    sidebar->show();
    BrowserSidebarFoldersWidget* const favourites = sidebar->folders();
    struct Case
    {
        QString name;
        QString shown;
    } const cases[] = {
        {QStringLiteral("A001\nC001.K7Q"), QString::fromUtf8("A001\u240aC001.K7Q")},
        {QStringLiteral("A001\tC001"), QString::fromUtf8("A001\u2409C001")},
        {QString::fromUtf8("A001\u202eKCOLB.exe"), QString::fromUtf8("A001\ufffdKCOLB.exe")},
        {QStringLiteral("A001_C001"), QStringLiteral("A001_C001")},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        QString const folder = m_dir.filePath(c.name);
        ASSERT_TRUE(QDir().mkpath(folder));
        favourites->addFavorite(folder);
        favourites->setCurrentRow(favourites->count() - 1);
        AccordionPanel* const panel = sidebar->directoryPanel();
        EXPECT_EQ(panel->windowTitle(), c.name);
        QLabel* title = nullptr;
        for (QLabel* label : panel->titleBar()->findChildren<QLabel*>())
            if (label->text() == c.shown)
                title = label;
        ASSERT_TRUE(title) << "the bar shows no " << c.shown.toStdString();
        QCoreApplication::processEvents();
        EXPECT_LE(title->sizeHint().height(), panel->titleBar()->height()) << "more than the bar's one line";
        EXPECT_EQ(title->toolTip(), c.name == c.shown ? QString() : c.name);
    }
}

// A remembered folder that is gone (a card's DCIM while the card is out) shows as missing, and a click
// says so and writes nothing, though the stream server takes the chosen folder as its output.
TEST_F(FileBrowserSidebarTest, ARememberedMissingFolderClickedIsReportedAndNotCreated)
{
    QString const card = m_dir.filePath("card");
    QString const missing = card + "/DCIM";
    K7QStreamServer::StreamServer server(nullptr, nullptr, 0);
    FileBrowserSidebar sidebar(nullptr, &server, nullptr, &noInterfaces, m_dir.filePath("mounts"));
    BrowserSidebarFoldersWidget* const favourites = sidebar.folders();
    favourites->addFavorite(missing);
    QListWidgetItem* const entry = favourites->item(favourites->count() - 1);
    EXPECT_EQ(entry->toolTip(), missing + " is missing");
    EXPECT_EQ(entry->foreground().color(), QColor(Qt::gray));

    // What a click does: the entry becomes the current one.
    favourites->setCurrentItem(entry);
    ASSERT_TRUE(entry->isSelected());
    EXPECT_EQ(sidebar.directoryPanel()->windowTitle(), QStringLiteral("Could not find DCIM"));
    EXPECT_EQ(server.outputPath(), missing.toStdString());
    EXPECT_FALSE(QFileInfo::exists(card)) << "a click created the folder";

    // Once the card is back the entry reads as any other.
    ASSERT_TRUE(QDir().mkpath(missing));
    favourites->clearSelection();
    favourites->setCurrentItem(entry);
    EXPECT_TRUE(entry->toolTip().isEmpty());
    EXPECT_EQ(sidebar.directoryPanel()->windowTitle(), QStringLiteral("DCIM"));
}

// Under the program's style the folders under a clip folder read in the same size as the side bar's other
// rows.
TEST_F(FileBrowserSidebarTest, TheFolderTreeReadsInTheSideBarsFontSize)
{
    ApplicationStyleGuard const style;
    TovaApplicationStyle::apply(*qApp);
    std::unique_ptr<FileBrowserSidebar> const sidebar = make();
    auto* const tree = sidebar->findChild<DirectoryBrowserWidget*>();
    auto* const folders = sidebar->findChild<BrowserSidebarFoldersWidget*>();
    ASSERT_TRUE(tree && folders);
    tree->ensurePolished();
    folders->ensurePolished();
    EXPECT_EQ(QFontInfo(tree->font()).pixelSize(), QFontInfo(folders->font()).pixelSize());
    EXPECT_EQ(QFontInfo(tree->font()).pixelSize(), QFontInfo(QApplication::font()).pixelSize());
}

} // namespace
