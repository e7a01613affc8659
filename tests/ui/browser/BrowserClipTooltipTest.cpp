#include "BrowserTestSupport.h"

#include "support/K7QFixture.h"

#include "clip/kinds/BinClip.h"
#include "clip/kinds/FolderClip.h"
#include "clip/kinds/GenericFileClip.h"
#include "clip/kinds/K7QClip.h"
#include "ui/browser/model/BrowserClipThumbnailHandler.h"
#include "ui/browser/model/BrowserSidebarIconSetter.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

namespace {

TEST(ClipTooltip, ARawClipListsItsMediaAndSize)
{
    browsertest::app();
    pellix::test::TempDir dir;
    QString const path =
        QString::fromStdString(pellix::test::makeK7QClip(dir.path(), pellix::test::tinySpec(), 24));
    auto const clip = boost::make_shared<TOVA::K7QClip>(path, true, 0, __FILE__, __LINE__);
    ASSERT_TRUE(clip->is_loaded());
    QStringList const lines = BrowserClipThumbnailHandler::getMetadataText(clip).split('\n');
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines[0], "Name: " + clip->name());
    EXPECT_EQ(lines[1], "Type: K7Q");
    EXPECT_TRUE(lines[2].startsWith("Resolution: 64 x 32 ")) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].startsWith("Color Science: "));
    EXPECT_EQ(lines[4], "Frame Count: 24");
    EXPECT_EQ(lines[5], "Project Time Base: 24 fps");
    EXPECT_EQ(lines.last(), "File Size: 0 MB") << "a small clip truncates to 0";

    EXPECT_TRUE(BrowserClipThumbnailHandler::getMetadataText({}).isEmpty());
    EXPECT_TRUE(BrowserClipThumbnailHandler::getErrorText({}).isEmpty());
    auto const missing = boost::make_shared<TOVA::K7QClip>(QString::fromStdString(dir.file("gone_001.K7Q")),
                                                           true, 0, __FILE__, __LINE__);
    EXPECT_TRUE(BrowserClipThumbnailHandler::getMetadataText(missing).isEmpty()) << "not loaded";
    EXPECT_TRUE(BrowserClipThumbnailHandler::getErrorText(missing).startsWith("Filename: gone_001.K7Q\n"));
}

// Takes what the icon setter hands out.
class IconReceiver : public QObject
{
    Q_OBJECT
public:
    QIcon icon;
    int row = -1;
public slots:
    void take(QIcon const& got, int gotRow)
    {
        icon = got;
        row = gotRow;
    }
};

TEST(SidebarIcon, TheIconArrivesWithItsRowAndAGoneReceiverIsSafe)
{
    browsertest::app();
    IconReceiver receiver;
    BrowserSidebarIconSetter::setIcon(4, "/", &receiver, SLOT(take(QIcon, int)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.row == 4; }, 5000));
    EXPECT_FALSE(receiver.icon.isNull());

    auto* gone = new IconReceiver;
    BrowserSidebarIconSetter::setIcon(2, "/", gone, SLOT(take(QIcon, int)));
    delete gone;
    // The fetch ends after its receiver went: the icon is dropped, nothing is called on the dead object.
    QTest::qWait(300);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

#include "BrowserClipTooltipTest.moc"
