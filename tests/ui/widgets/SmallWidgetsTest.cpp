/*
 * Each test here builds its own widgets and judges them by what they show: their geometry, the
 * text drawn, the signals sent and the pixels of a grab. Layout tests show the window and let
 * events run before measuring, because Qt settles geometry through posted events. Pixel tests
 * compare a grab with a reference image built by hand, and the last number given to
 * differingPixels is the colour step tolerated. The application style sheet and QPixmapCache are
 * shared by the whole process, so the tests touching them restore the sheet or use fresh keys.
 */
#include "WidgetTestSupport.h"

#include "ui/widgets/FixedSizeSplitter.h"
#include "ui/widgets/PixmapCache.h"
#include "ui/widgets/TovaApplicationStyle.h"
#include "ui/widgets/TovaColorSwatch.h"
#include "ui/widgets/TovaDrawerWindow.h"
#include "ui/widgets/TovaElidedLabel.h"
#include "ui/widgets/TovaFakeSplitterHandle.h"
#include "ui/widgets/TovaMenu.h"
#include "ui/widgets/TovaPlatformStyle.h"
#include "ui/widgets/WrappingLabel.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPixmapCache>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace {

TEST_F(WidgetsTest, ThePlatformStyleIsOneSharedFusionStyleHere)
{
    QStyle* style = TovaPlatformStyle::get();
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style, TovaPlatformStyle::get());
    EXPECT_EQ(style->objectName().toLower(), "fusion");
    // Under an application style sheet a widget's own style is wrapped by the sheet's, so look without it.
    TovaApplicationStyle::ensureApplied();
    QString const sheet = qApp->styleSheet();
    // Only EXPECT checks may stand between here and the restore below: an ASSERT would return
    // early and leave the whole application without its sheet.
    qApp->setStyleSheet(QString());
    // The views are built while no sheet is set, so style() returns the shared platform style
    // itself and the pointers can be compared.
    TovaMenu menu("Title");
    TovaTreeView view;
    TovaTreeWidget tree;
    EXPECT_EQ(menu.style(), style);
    EXPECT_EQ(view.style(), style);
    EXPECT_EQ(tree.style(), style);
    EXPECT_EQ(menu.title(), "Title");
    EXPECT_FALSE(view.testAttribute(Qt::WA_MacShowFocusRect));
    qApp->setStyleSheet(sheet);
}

TEST_F(WidgetsTest, FixedSizeSplitterKeepsItsFirstPaneAboveTheMinimumAndAcrossResizes)
{
    FixedSizeSplitter splitter(Qt::Horizontal);
    auto* first = new QWidget;
    auto* second = new QWidget;
    // The splitter becomes the parent of both panes and deletes them, so the test frees nothing.
    splitter.addWidget(first);
    splitter.addWidget(second);
    splitter.init();
    splitter.setFirstMinSize(100);
    splitter.setFirstSize(200);
    splitter.resize(600, 100);
    splitter.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splitter));
    ASSERT_EQ(first->width(), 200);

    // The spy is created after the first layout, so it counts only what the drag causes.
    QSignalSpy moved(&splitter, &FixedSizeSplitter::handleMoved);
    // QSplitter keeps handle 0 hidden; handle 1 is the one between the two panes.
    QSplitterHandle* handle = splitter.handle(1);
    QPoint const grip = handle->rect().center();
    // From 200, a pull of 180 to the left would leave 20 pixels, so the minimum of 100 has to stop
    // it, and the last signal must carry that 100 and not 20.
    drag(handle, grip, grip - QPoint(180, 0));
    ASSERT_GE(moved.count(), 2);
    EXPECT_EQ(first->width(), 100);
    EXPECT_EQ(moved.last().at(0).toInt(), 100);
    // With minimum and maximum both at 100 the pane is pinned, which makes QSplitter give any
    // later change of width to the second pane.
    EXPECT_EQ(first->minimumWidth(), 100);
    EXPECT_EQ(first->maximumWidth(), 100);

    splitter.resize(900, 100);
    QCoreApplication::processEvents();
    EXPECT_EQ(first->width(), 100);
    // At a width of 600 the second pane had less than 500; more than 600 after widening to 900
    // shows that it took the added space.
    EXPECT_GT(second->width(), 600);
}

// In a row too narrow for everything, the label gives way and its neighbour keeps its width.
TEST_F(WidgetsTest, ElidedLabelGivesWayInACrowdedRowAndKeepsItsWholeText)
{
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    // Without margins and spacing the row's width is exactly the label's plus the neighbour's,
    // which the sums below rely on.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QString const whole = QStringLiteral("Source: File Browser: A001_C001_0101AB");
    auto* label = new TovaElidedLabel(whole);
    auto* neighbour = new QWidget;
    neighbour->setMinimumWidth(100);
    neighbour->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    layout->addWidget(label);
    layout->addWidget(neighbour);
    // This is the exact fit: the label at its hint and the neighbour at its minimum of 100.
    int const wide = label->sizeHint().width() + 100;
    EXPECT_GE(label->sizeHint().width(), label->fontMetrics().horizontalAdvance(whole));

    struct Case
    {
        int width;
        bool whole;
    };
    // The cases run in order on one row: an exact fit, 40 pixels short, only 10 pixels beyond the
    // neighbour's 100, and then wide again. The last shows that a cut text comes back whole once
    // there is room.
    for (Case const c : {Case{wide, true}, Case{wide - 40, false}, Case{110, false}, Case{wide + 50, true}}) {
        SCOPED_TRACE(c.width);
        row.resize(c.width, 20);
        row.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(label->fullText(), whole);
        EXPECT_GE(neighbour->width(), 100);
        if (c.whole) {
            EXPECT_EQ(label->text(), whole);
        } else {
            EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
        }
    }
    // No events are processed after this call, so the label must update its shown text at once and
    // not wait for a resize.
    label->setFullText(QStringLiteral("Source: Clip"));
    EXPECT_EQ(label->text(), QStringLiteral("Source: Clip"));
}

// A wrapped text under a list that prefers far more height than it needs, in a row under a bar: the
// window's least height is what its parts need, with every line of the text at the width it is given, and
// a narrower window takes the text's extra lines.
TEST_F(WidgetsTest, AWrappingLabelAsksForItsLinesAsItsLeastHeight)
{
    QWidget window;
    auto* outer = new QVBoxLayout(&window);
    auto* bar = new QWidget;
    bar->setFixedHeight(30);
    outer->addWidget(bar);
    auto* row = new QHBoxLayout;
    auto* column = new QVBoxLayout;
    auto* list = new QListWidget;
    column->addWidget(list);
    auto* label = new WrappingLabel;
    label->setText(
        QStringLiteral("Could not connect to 127.0.0.9: Connection refused. Check the address and the "
                       "camera's network, then press Connect to try again."));
    column->addWidget(label);
    // Stretches of 1 and 2 give the text about a third of the window, so it wraps far earlier than
    // the window's own width suggests.
    row->addLayout(column, 1);
    row->addWidget(new QWidget, 2);
    outer->addLayout(row);
    // The layout does not report height for width, so the label's lines can reach the window only
    // through the minimum height.
    EXPECT_FALSE(window.hasHeightForWidth());

    // Starting at 0 asks for at least one line at 900, and then for strictly more at 450 and at
    // 240.
    int lastLines = 0;
    for (const int width : {900, 450, 240}) {
        SCOPED_TRACE(width);
        // A height of 10 is less than the parts need, so the window ends up at its minimum and its
        // height can be read as that minimum.
        window.resize(width, 10);
        window.show();
        // The label's width settles its lines, and its lines the window's least height.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // Width and height settle over several rounds of events. The wait ends when the
                // window has taken over the layout's minimum, sits exactly at it, and the label is
                // high enough for its current width.
                return window.minimumHeight() == window.layout()->totalMinimumSize().height() &&
                       window.height() == window.minimumHeight() &&
                       label->heightForWidth(label->width()) <= label->height();
            },
            30000))
            << label->height() << " of " << label->heightForWidth(label->width()) << " in "
            << window.height();
        // Whole-number division drops any rest smaller than a line.
        const int lines = label->height() / label->fontMetrics().lineSpacing();
        EXPECT_GT(lines, lastLines);
        lastLines = lines;
        // The sum leaves out margins and spacing, so staying below it proves that the list was
        // squeezed under its preferred height; the next check keeps it from going under its
        // minimum.
        EXPECT_LT(window.height(), bar->height() + list->sizeHint().height() + label->height())
            << "the list at the height it prefers";
        EXPECT_GE(list->height(), list->minimumSizeHint().height());
    }
}

TEST_F(WidgetsTest, FakeSplitterHandleIsOneLineOfItsPen)
{
    TovaFakeSplitterHandle vertical(Qt::Vertical);
    vertical.resize(1, 20);
    EXPECT_EQ(vertical.width(), 1);
    EXPECT_EQ(vertical.sizeHint(), QSize(1, 1));
    TovaFakeSplitterHandle horizontal(Qt::Horizontal);
    // A height of 5 is asked for and 1 must come out: the thickness does not follow resize().
    horizontal.resize(30, 5);
    EXPECT_EQ(horizontal.height(), 1);

    vertical.setPen(QPen(QColor(200, 10, 10)));
    QImage const grabbed = vertical.grab().toImage();
    QImage reference(1, 20, QImage::Format_ARGB32);
    reference.fill(QColor(200, 10, 10));
    // Exact: a one-pixel line without antialiasing.
    EXPECT_EQ(differingPixels(grabbed, reference, 0), 0);
}

TEST_F(WidgetsTest, ColorSwatchFillsItselfWithItsColour)
{
    TovaColorSwatch swatch(QSize(12, 8));
    EXPECT_EQ(swatch.minimumSize(), QSize(12, 8));
    EXPECT_EQ(swatch.maximumSize(), QSize(12, 8));
    EXPECT_EQ(swatch.frameShape(), QFrame::NoFrame);
    EXPECT_EQ(swatch.getColor(), QColor(255, 255, 255, 127));
    swatch.setColor(QColor(20, 140, 60, 200));
    swatch.resize(12, 8);
    QImage const grabbed = swatch.grab().toImage();

    QImage reference(12, 8, QImage::Format_ARGB32_Premultiplied);
    // The swatch colour is translucent, so the reference needs the window background first and the
    // colour over it. A background red of 240 under red 20 at alpha 200 gives about 67.
    reference.fill(swatch.palette().color(QPalette::Window));
    QPainter painter(&reference);
    painter.fillRect(reference.rect(), QColor(20, 140, 60, 200));
    painter.end();
    // One step of rounding in the blend.
    EXPECT_EQ(differingPixels(grabbed, reference, 1), 0);
}

TEST_F(WidgetsTest, DrawerFollowsBelowItsWidgetAndDiesWithIt)
{
    QWidget window;
    window.resize(400, 300);
    auto* anchor = new QWidget(&window);
    anchor->setGeometry(100, 50, 120, 30);
    // The parent is the window and not the anchor, so deleting the anchor does not delete the
    // drawer through Qt's ownership. The QPointer turns null when the drawer itself goes.
    QPointer<TovaDrawerWindow> drawer = new TovaDrawerWindow(TovaDrawerWindow::Below, &window);
    drawer->resize(10, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    drawer->attachDrawerTo(anchor);
    drawer->resizeDrawerToParent();
    drawer->moveDrawerToParent();
    // Below the anchor means y = 50 + 30 = 80. The width of 120 comes from the anchor, while the
    // height of 40 stays the drawer's own.
    EXPECT_EQ(drawer->pos(), QPoint(100, 80));
    EXPECT_EQ(drawer->size(), QSize(120, 40));

    // No drawer method is called after this: the drawer has to follow by itself, to y = 20 + 30 =
    // 50.
    anchor->setGeometry(10, 20, 200, 30);
    EXPECT_EQ(drawer->pos(), QPoint(10, 50));
    EXPECT_EQ(drawer->width(), 200);

    drawer->hide();
    // The argument is not the wanted visibility: false brings the hidden drawer up and true hides
    // it.
    drawer->toggleDrawer(false);
    EXPECT_FALSE(drawer->isHidden());
    drawer->toggleDrawer(true);
    EXPECT_TRUE(drawer->isHidden());

    delete anchor;
    // Deferred deletions are not run by themselves here, as control does not return to an event
    // loop, so they are sent explicitly before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(drawer.isNull());
}

TEST_F(WidgetsTest, PixmapCacheReadsAPictureOnceUnderItsKey)
{
    QTemporaryDir dir;
    // A new temporary directory gives a path that the process-wide cache cannot hold yet.
    QString const path = dir.filePath("dot.png");
    QImage dot(3, 2, QImage::Format_ARGB32);
    dot.fill(Qt::red);
    ASSERT_TRUE(dot.save(path));

    QPixmap const first = PixmapCache::get(path, QString());
    ASSERT_FALSE(first.isNull());
    ASSERT_TRUE(QFile::remove(path));
    // The file is gone, so a second read could only come from the cache.
    QPixmap const second = PixmapCache::get(path, QString());
    EXPECT_EQ(second.size(), QSize(3, 2));
    // Equal cache keys mean the same pixmap data, not merely a second picture that looks alike.
    EXPECT_EQ(second.cacheKey(), first.cacheKey());
    QPixmap found;
    // A picture requested without a key is filed under its path; the one below is filed under the
    // key given.
    EXPECT_TRUE(QPixmapCache::find(path, &found));

    QPixmap const keyed = PixmapCache::get(":/images/file_browser/emblem_system", "emblem");
    EXPECT_EQ(keyed.size(), QSize(13, 13));
    EXPECT_TRUE(QPixmapCache::find("emblem", &found));
    // A file that cannot be read gives a null pixmap.
    EXPECT_TRUE(PixmapCache::get(dir.filePath("missing.png"), QString()).isNull());
}

} // namespace
