/*
 * Tries out four small controls with simulated input: a check box, a colour button, a checkable
 * image item in a graphics scene and a list that grows with its rows. Signal spies tell changes
 * made by code from those made by the user. Painting is compared with reference images or pixmap
 * keys, and sizes with worked-out heights. The cases share no state, but within a case the counts
 * build on the steps before.
 */
#include "WidgetTestSupport.h"

#include "ui/widgets/CheckableImageButtonItem.h"
#include "ui/widgets/ListViewWithoutScrollbars.h"
#include "ui/widgets/TovaCheckBox.h"
#include "ui/widgets/TovaColorButton.h"

#include <QColorDialog>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

TEST_F(WidgetsTest, CheckBoxLeavesTheWheelToItsScrollAreaUntilFocused)
{
    auto* box = new TovaCheckBox("Enable", nullptr, true);
    ScrollHost host(box);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host.area));

    EXPECT_FALSE(sendWheel(box, QPoint(0, -120)));
    // Strong focus covers Tab and clicks but not the wheel; the box changes to wheel focus only
    // once it has the focus, so scrolling past it neither alters nor focuses it.
    EXPECT_EQ(box->focusPolicy(), Qt::StrongFocus);

    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_TRUE(box->hasFocus());
    EXPECT_EQ(box->focusPolicy(), Qt::WheelFocus);
    EXPECT_TRUE(sendWheel(box, QPoint(0, -120)));
}

TEST_F(WidgetsTest, CheckBoxSetFromCodeIsSilentAndAltClickDoesNotToggle)
{
    TovaCheckBox box("Enable");
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    QSignalSpy toggled(&box, &QCheckBox::toggled);
    QSignalSpy state(&box, &QCheckBox::stateChanged);
    QSignalSpy option(&box, &TovaCheckBox::optionClicked);
    // Changes the state without either Qt signal, so code that fills in a form does not set off
    // the handlers meant for the user.
    box.setValue(true);
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(toggled.count(), 0);
    EXPECT_EQ(state.count(), 0);

    // The point lies near the left edge at mid-height, on the box's mark, since a check box
    // ignores clicks on the empty space beyond its label.
    QTest::mouseClick(&box, Qt::LeftButton, Qt::AltModifier, QPoint(5, box.height() / 2));
    EXPECT_EQ(option.count(), 1);
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(toggled.count(), 0);

    // The same spot without Alt toggles the box, which shows that the modifier and not the
    // position held back the first click.
    QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, QPoint(5, box.height() / 2));
    EXPECT_FALSE(box.isChecked());
    EXPECT_EQ(toggled.count(), 1);
}

TEST_F(WidgetsTest, ColorButtonPaintsItsColourSolidOrDotted)
{
    TovaColorButton button;
    EXPECT_FALSE(button.getColor().isValid());
    EXPECT_EQ(button.sizeHint(), QSize(100, 15));
    QColor const colour(200, 60, 20);
    button.setColor(colour);
    button.resize(16, 8);
    auto reference = [&](Qt::BrushStyle style) {
        QImage image(16, 8, QImage::Format_ARGB32_Premultiplied);
        // The dotted pattern leaves gaps, so the background must have the button's own window
        // colour for the two images to match.
        image.fill(button.palette().color(QPalette::Window));
        QPainter painter(&image);
        painter.fillRect(0, 0, 16, 8, QBrush(colour, style));
        // The painter has to finish before the image it draws on is returned.
        painter.end();
        return image;
    };
    EXPECT_EQ(differingPixels(button.grab().toImage(), reference(Qt::SolidPattern), 0), 0);
    button.setEnabled(false);
    QImage const dotted = button.grab().toImage();
    EXPECT_EQ(differingPixels(dotted, reference(Qt::Dense2Pattern), 0), 0);
    // Makes sure that the two patterns really differ at this size; otherwise the match above would
    // prove nothing.
    EXPECT_GT(differingPixels(dotted, reference(Qt::SolidPattern), 0), 0);

    // Cancelling the chooser keeps the colour.
    button.setEnabled(true);
    // showColorDialog does not return until the chooser is closed, so the step that rejects it is
    // queued beforehand and runs inside the chooser's event loop.
    QTimer::singleShot(0, [] {
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QColorDialog*>(QApplication::activeModalWidget()) != nullptr, 60000);
        whenActiveModal(QApplication::activeModalWidget(),
                        [](QWidget* dialog) { QMetaObject::invokeMethod(dialog, "reject"); });
    });
    button.showColorDialog();
    EXPECT_EQ(button.getColor(), colour);
}

TEST_F(WidgetsTest, CheckableImageItemFlipsOnReleaseAndAlwaysReportsSetChecked)
{
    QPixmap off(10, 10);
    off.fill(Qt::black);
    QPixmap on(10, 10);
    on.fill(Qt::white);
    QGraphicsScene scene;
    auto* item = new CheckableImageButtonItem(off, on);
    scene.addItem(item);
    QSignalSpy toggled(item, &CheckableImageButtonItem::toggled);
    QSignalSpy clicked(item, &CheckableImageButtonItem::clicked);
    // Copies of a pixmap share its cache key, so equal keys mean that the item shows this very
    // pixmap, with no need to compare pixels.
    EXPECT_EQ(item->pixmap().cacheKey(), off.cacheKey());

    // The item is already unchecked, yet the signal is expected: setChecked reports even when
    // nothing changes.
    item->setChecked(false);
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_FALSE(toggled.at(0).at(0).toBool());

    QGraphicsView view(&scene);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QPoint const at = view.mapFromScene(item->boundingRect().center());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(item->isChecked());
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_TRUE(clicked.at(0).at(0).toBool());
    // One from setChecked and one from the click.
    EXPECT_EQ(toggled.count(), 2);
    EXPECT_EQ(item->pixmap().cacheKey(), on.cacheKey());
}

TEST_F(WidgetsTest, ListWithoutScrollbarsIsAsHighAsItsRows)
{
    QStandardItemModel model;
    for (int i = 0; i < 3; ++i) {
        model.appendRow(new QStandardItem(QString::number(i)));
    }
    ListViewWithoutScrollbars list;
    list.setModel(&model);
    list.setBorder(4);
    list.setMinHeight(20);
    EXPECT_EQ(list.height(), 20);
    list.forceUpdateSize();
    // Three rows of 16 pixels and the border of 4 make 52.
    EXPECT_EQ(list.height(), 52);
    EXPECT_EQ(list.sizeHint().height(), 52);

    QStandardItemModel empty;
    ListViewWithoutScrollbars none;
    none.setModel(&empty);
    none.setMinHeight(20);
    none.forceUpdateSize();
    // Without rows only the border of 4 would be left, so the minimum height of 20 applies.
    EXPECT_EQ(none.height(), 20);

    // Ten rows in a burst: one resize, after the burst.
    int resizes = 0;
    struct Counter : QObject
    {
        int* count;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Resize) {
                ++*count;
            }
            // Returning false lets the event go on to the list, so counting does not disturb the
            // resizing.
            return false;
        }
    } counter;
    counter.count = &resizes;
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QCoreApplication::processEvents();
    // Installed only after the list is shown and pending events are handled, so that resizes from
    // showing it are not counted.
    list.installEventFilter(&counter);
    for (int i = 0; i < 10; ++i) {
        model.appendRow(new QStandardItem("more"));
    }
    // Still the height for three rows: the new size is applied later, from the event loop, which
    // is what lets ten insertions share one resize.
    EXPECT_EQ(list.height(), 52);
    QTRY_COMPARE_WITH_TIMEOUT(list.height(), 13 * 16 + 4, 60000);
    // Gives a second, unwanted resize time to arrive before the count is checked.
    QTest::qWait(100);
    EXPECT_EQ(resizes, 1);
}

} // namespace
