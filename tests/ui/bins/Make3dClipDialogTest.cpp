/*
 * Tests the dialog that pairs two clips as the eyes of a 3d clip, and three small widgets used
 * around the bins. The dialog tests compare the pictures in the eye labels with thumbnails fetched
 * directly for known frame numbers, which shows which frames an offset pairs. The list widget
 * changes its height later than its rows, so its test has to let the event loop run before
 * measuring.
 */
#include "ui/bins/Make3dClipDialog.h"

#include "BinsTestSupport.h"
#include "clip/Clip.h"
#include "clip/ClipPath.h"
#include "frames/TovaZarnImage.h"
#include "timeline/SharedTimelineContext.h"
#include "ui/bins/GenericButtonIndexWidget.h"
#include "ui/bins/LinkOnlyFileSystemModel.h"
#include "ui/bins/ListWidgetWithoutScrollbars.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaSpinBox.h"

#include <QLabel>
#include <QTest>

namespace {

using ClipPtr = boost::shared_ptr<TOVA::Clip>;

QImage shown(QLabel* label)
{
    // Converted to an image because QImage compares by content, while QPixmap has no such
    // comparison.
    return label->pixmap(Qt::ReturnByValue).toImage();
}

QImage frame(ClipPtr const& clip, int number)
{
    return Make3dClipDialog::getThumbnail(clip, number).toImage();
}

QAbstractButton* swapButton(QWidget& dialog)
{
    // The button is found by its text alone; null means there is none, so the caller asserts
    // before clicking.
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        if (button->text() == "Swap L/R")
            return button;
    return nullptr;
}

class Make3dClipDialogTest : public BinsTest
{
protected:
    static void SetUpTestSuite()
    {
        // This function hides the base one and GoogleTest calls only this, so the home, sidecar
        // and SDK setup has to be requested here.
        BinsTest::SetUpTestSuite();
        pellix::test::startSharedTimelineContext();
    }
    // Large enough that the 1/16 decode has pixels of its own to tell frames apart.
    ClipPtr eye(uint64_t frames) { return rawClip(frames, 256, 128); }
};

TEST_F(Make3dClipDialogTest, TheOffsetPairsTheFramesBothThumbnailsShowAndSwappingNegatesIt)
{
    ClipPtr const left = eye(100);
    ClipPtr const right = eye(41);
    // The clips differ in length on purpose: the limit of 20 below fits half of the 41 frames, not
    // half of the 100.
    Make3dClipDialog dialog(left, right, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Make 3d Clip");
    EXPECT_EQ(dialog.offsetBox()->minimum(), -20);
    EXPECT_EQ(dialog.offsetBox()->maximum(), 20);
    EXPECT_EQ(dialog.offsetBox()->value(), 0);
    EXPECT_EQ(dialog.leftEye()->getNameLabel()->text(), left->name());

    QImage const left0 = frame(left, 0);
    QImage const left5 = frame(left, 5);
    QImage const right0 = frame(right, 0);
    QImage const right5 = frame(right, 5);
    ASSERT_FALSE(left0.isNull());
    EXPECT_EQ(left0.size(), QSize(256, 128));
    // If frames 0 and 5 looked alike, the comparisons below would pass whichever one is shown.
    ASSERT_NE(left0, left5) << "the generated frames must differ for this test to see which is shown";
    EXPECT_EQ(shown(dialog.leftEye()->getThumbnailLabel()), left0);
    EXPECT_EQ(shown(dialog.rightEye()->getThumbnailLabel()), right0);

    // A positive offset moves the left eye: 5 pairs left frame 5 with right frame 0. A negative
    // one moves the right eye, so -5 pairs left frame 0 with right frame 5.
    dialog.offsetBox()->setValue(5);
    EXPECT_EQ(shown(dialog.leftEye()->getThumbnailLabel()), left5);
    EXPECT_EQ(shown(dialog.rightEye()->getThumbnailLabel()), right0);
    dialog.offsetBox()->setValue(-5);
    EXPECT_EQ(shown(dialog.leftEye()->getThumbnailLabel()), left0);
    EXPECT_EQ(shown(dialog.rightEye()->getThumbnailLabel()), right5);

    // Swapping with offset 3 exchanges the eyes and keeps the same two frames paired.
    dialog.offsetBox()->setValue(3);
    QAbstractButton* swap = swapButton(dialog);
    ASSERT_TRUE(swap);
    EXPECT_EQ(swap->size(), QSize(90, 28));
    // Before the click, frame 3 of the left clip is paired with frame 0 of the right one.
    // Afterwards the right clip is the left eye at frame 0 and the left clip is the right eye at
    // frame 3, which is offset -3.
    swap->click();
    EXPECT_EQ(dialog.offsetBox()->value(), -3);
    EXPECT_EQ(dialog.leftEye()->getClip(), right);
    EXPECT_EQ(dialog.rightEye()->getClip(), left);
    EXPECT_EQ(dialog.leftEye()->getNameLabel()->text(), right->name());
    EXPECT_EQ(shown(dialog.leftEye()->getThumbnailLabel()), right0);
    EXPECT_EQ(shown(dialog.rightEye()->getThumbnailLabel()), frame(left, 3));

    // With offset 0 only thumbnails, names and clips change places.
    dialog.offsetBox()->setValue(0);
    // Taken after the offset went back to 0, so it is frame 0 of the clip now in the left place;
    // the next click must carry it to the right label.
    QImage const before = shown(dialog.leftEye()->getThumbnailLabel());
    swap->click();
    EXPECT_EQ(dialog.offsetBox()->value(), 0);
    EXPECT_EQ(dialog.leftEye()->getClip(), left);
    EXPECT_EQ(shown(dialog.rightEye()->getThumbnailLabel()), before);

    dialog.offsetBox()->setValue(4);
    ClipPtr const made = dialog.create3dClip();
    ASSERT_TRUE(made && made->is_loaded());
    // The second swap restored the starting order, so the left clip's path has to come first. The
    // size is asserted before the fields are read.
    QStringList const fields = TOVA::ClipPath::parse3dPath(made->path());
    ASSERT_GE(fields.size(), 2);
    EXPECT_EQ(fields.at(0), left->path());
    EXPECT_EQ(fields.at(1), right->path());
}

TEST_F(Make3dClipDialogTest, AFramePastTheClipOrADecodeThatDoesNotEndGivesAnEmptyThumbnail)
{
    // Six frames are numbered 0 to 5, so 5 is the last that gives a picture and 6 the first that
    // does not.
    ClipPtr const clip = eye(6);
    EXPECT_FALSE(frame(clip, 5).isNull());
    EXPECT_TRUE(frame(clip, 6).isNull());
    EXPECT_TRUE(frame(clip, -1).isNull());
    EXPECT_TRUE(frame(nullptr, 0).isNull());

    // A decode that never ends: the wait gives up, aborts it and shows nothing.
    boost::shared_ptr<TOVA::TovaZarnImage> const stuck =
        TOVA::TovaZarnImage::createBlackImage(8, 8, ZarnImage::BGR8);
    ASSERT_TRUE(stuck->beginAsync());
    EXPECT_TRUE(Make3dClipDialog::thumbnailFromImage(stuck, 30).isNull());
    EXPECT_TRUE(stuck->isAbortRequested());
    // The test closes the decode it opened with beginAsync, as nothing else will.
    stuck->endAsync(false, QString());
}

class SmallListWidgetsTest : public BinsTest
{
};

TEST_F(SmallListWidgetsTest, TheListsHeightFollowsItsRowsOnceAfterARunOfChanges)
{
    ListWidgetWithoutScrollbars list;
    list.show();
    int resizes = 0;
    struct Counter : QObject
    {
        explicit Counter(int& n) : count(n) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::Resize;
            // Returning false passes the event on, so the list still handles the resize being
            // counted.
            return false;
        }
        int& count;
    } counter(resizes);
    // Installed after show(), so the events of the first showing do not count as resizes.
    list.installEventFilter(&counter);

    for (int i = 0; i < 10; ++i)
        list.addItem(QStringLiteral("row %1").arg(i));
    // Still 0 straight after the insertions: the new height is set later, from the event loop.
    EXPECT_EQ(list.height(), 0);
    // Ten rows of 16 pixels make 160. The wait ends as soon as the height is right, and the large
    // limit matters only on failure.
    EXPECT_TRUE(QTest::qWaitFor([&] { return list.height() == 160; }, 60000)) << list.height();
    // Leaves time for a further resize to arrive, so that the count of 1 means one for the whole
    // run of ten insertions.
    QTest::qWait(120);
    EXPECT_EQ(resizes, 1);

    // takeItem hands the item to the caller, who must delete it. Seven of ten rows go, and the
    // three left make 48, plus the border of 4 gives 52.
    delete list.takeItem(0);
    for (int i = 0; i < 6; ++i)
        delete list.takeItem(0);
    list.setBorder(4);
    EXPECT_TRUE(QTest::qWaitFor([&] { return list.height() == 52; }, 60000)) << list.height();
    EXPECT_EQ(list.sizeHint().height(), 52);
    list.setMinHeight(60);
    // Unlike the row changes, the minimum is applied at once, and 60 wins over the 52 the rows
    // need.
    EXPECT_EQ(list.height(), 60);
    list.forceUpdateSize();
    EXPECT_EQ(list.height(), 60);
    EXPECT_EQ(list.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(SmallListWidgetsTest, TheRowButtonSitsAtTheRightAndTheFileModelOffersOnlyLinks)
{
    GenericButtonIndexWidget row;
    row.resize(300, 24);
    row.show();
    // Lets the pending layout run, as the button has its final place only after that.
    QApplication::processEvents();
    ASSERT_TRUE(row.getButton());
    EXPECT_EQ(row.getButton()->objectName(), "GenericButtonIndexWidget");
    EXPECT_EQ(row.getButton()->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(row.getButton()->text().isEmpty());
    // QRect::right() is the last pixel inside, left + width - 1, so in a row 300 wide the button
    // must end at 299.
    EXPECT_EQ(row.getButton()->geometry().right(), row.width() - 1);

    LinkOnlyFileSystemModel model;
    EXPECT_EQ(model.supportedDragActions(), Qt::LinkAction);
    // Asked through the base class as well, because views call it that way; a method that merely
    // hid the virtual one would pass the line above and fail here.
    EXPECT_EQ(static_cast<QAbstractItemModel&>(model).supportedDragActions(), Qt::LinkAction);
}

} // namespace
