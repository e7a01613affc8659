/*
 * Compares an item delegate with Qt's own QItemDelegate by painting both into images and counting
 * the pixels that differ, and checks how a grid collapser hides rows and resizes its host. The
 * delegate fixture holds a model whose first row has every part, while the later rows lack some,
 * so a part switched off can be matched with an item that never had it. Size hints, kept text
 * layouts and value formatting are checked as well. The grid fixture gives each row its own
 * height, so the host's height tells which rows are folded.
 */
#include "WidgetTestSupport.h"

#include "ui/widgets/FlexibleItemDelegate.h"
#include "ui/widgets/GridLayoutRowCollapser.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>

namespace {

QImage swatch(QColor const& colour)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// A delegate that records what drawExtra receives.
class RecordingDelegate : public FlexibleItemDelegate
{
public:
    // Mutable because the paint hook that fills them is const.
    mutable QRect full;
    mutable QRect check;
    mutable QRect decoration;
    mutable QRect text;

protected:
    void drawExtra(QPainter*, QStyleOptionViewItem const& option, QModelIndex const&, QRect const& checkRect,
                   QRect const& decorationRect, QRect const& textRect) const override
    {
        full = option.rect;
        check = checkRect;
        decoration = decorationRect;
        text = textRect;
    }
};

// Rows 0 to 5 of the model serve as test item and references; the tests address them by number, so
// a new row belongs at the end.
class FlexibleItemDelegateTest : public WidgetsTest
{
protected:
    void SetUp() override
    {
        WidgetsTest::SetUp();
        auto* full = new QStandardItem("Clip A");
        full->setData(swatch(Qt::red), Qt::DecorationRole);
        full->setData(Qt::Checked, Qt::CheckStateRole);
        // A second text under a custom role. It stays unseen until a delegate is told to read its
        // text from role 258, and row 2 holds the same words as ordinary display text for
        // comparison.
        full->setData("Custom text", 258);
        model.appendRow(full);
        // The same item reduced to what the delegate should draw with its parts switched off.
        model.appendRow(new QStandardItem("Clip A"));
        model.appendRow(new QStandardItem("Custom text"));
        // Rows 3 to 5: the first item without its check state, its decoration, its text.
        auto* noCheck = new QStandardItem("Clip A");
        noCheck->setData(swatch(Qt::red), Qt::DecorationRole);
        auto* noDecoration = new QStandardItem("Clip A");
        noDecoration->setData(Qt::Checked, Qt::CheckStateRole);
        auto* noText = new QStandardItem;
        noText->setData(swatch(Qt::red), Qt::DecorationRole);
        noText->setData(Qt::Checked, Qt::CheckStateRole);
        model.appendRow(noCheck);
        model.appendRow(noDecoration);
        model.appendRow(noText);
    }

    // Starts from the host widget's palette, font and direction, then fixes whatever could vary
    // between machines or change the layout: enabled state, decoration size, alignment and locale.
    // Both delegates must get equal options, or a pixel comparison says nothing.
    QStyleOptionViewItem option(QRect const& rect) const
    {
        QStyleOptionViewItem opt;
        opt.initFrom(&host);
        opt.rect = rect;
        opt.state |= QStyle::State_Enabled;
        opt.decorationSize = QSize(16, 16);
        opt.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        opt.locale = QLocale::c();
        return opt;
    }

    QImage render(QAbstractItemDelegate const& delegate, QModelIndex const& index, QRect const& cell,
                  QSize const& size = QSize(160, 30)) const
    {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        delegate.paint(&painter, option(cell), index);
        // Ends painting before the image is handed out, so no active painter still refers to it.
        painter.end();
        return image;
    }

    QStandardItemModel model;
    QWidget host;
    // The same 160 x 30 as the default image of the render helper and the blank images; pictures
    // to be compared must agree in size.
    QRect const cell{0, 0, 160, 30};
};

TEST_F(FlexibleItemDelegateTest, WithEveryPartItPaintsAsTheToolkitDelegate)
{
    FlexibleItemDelegate flexible;
    QItemDelegate plain;
    QModelIndex const index = model.index(0, 0);
    QImage blank(160, 30, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::white);
    // Something is drawn: at least the 16 x 16 decoration.
    EXPECT_GE(differingPixels(render(flexible, index, cell), blank, 0), 256);
    // The toolkit delegate also draws a focus frame, which is off here; the pictures match exactly.
    EXPECT_EQ(differingPixels(render(flexible, index, cell), render(plain, index, cell), 0), 0);
    EXPECT_EQ(flexible.sizeHint(option(cell), index), plain.sizeHint(option(cell), index));
}

TEST_F(FlexibleItemDelegateTest, SwitchedOffPartsAreNotPainted)
{
    // The item keeps its picture and check state; the delegate leaves them out. The result must
    // equal row 1, which has text alone, so the text also has to move into the space the parts
    // would have taken.
    FlexibleItemDelegate textOnly;
    textOnly.setDecorationEnabled(false);
    textOnly.setCheckboxEnabled(false);
    QItemDelegate plain;
    EXPECT_EQ(
        differingPixels(render(textOnly, model.index(0, 0), cell), render(plain, model.index(1, 0), cell), 0),
        0);

    textOnly.setTextRole(258);
    EXPECT_EQ(
        differingPixels(render(textOnly, model.index(0, 0), cell), render(plain, model.index(2, 0), cell), 0),
        0);

    // Each part alone switched off paints as the toolkit delegate does for an item without that part.
    struct Case
    {
        void (FlexibleItemDelegate::*off)(bool);
        int referenceRow;
    };
    for (Case c : {Case{&FlexibleItemDelegate::setCheckboxEnabled, 3},
                   Case{&FlexibleItemDelegate::setDecorationEnabled, 4},
                   Case{&FlexibleItemDelegate::setTextEnabled, 5}}) {
        FlexibleItemDelegate delegate;
        (delegate.*c.off)(false);
        EXPECT_EQ(differingPixels(render(delegate, model.index(0, 0), cell),
                                  render(plain, model.index(c.referenceRow, 0), cell), 0),
                  0)
            << c.referenceRow;
    }

    // With all three parts off not a single pixel may change, so no background or frame is left
    // behind either.
    FlexibleItemDelegate nothing;
    nothing.setDecorationEnabled(false);
    nothing.setCheckboxEnabled(false);
    nothing.setTextEnabled(false);
    QImage blank(160, 30, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::white);
    EXPECT_EQ(differingPixels(render(nothing, model.index(0, 0), cell), blank, 0), 0);
}

// The extra size is taken from the cell before the parts are laid out, while the overlay hook
// still gets the whole cell.
TEST_F(FlexibleItemDelegateTest, ExtraSizeNarrowsThePartsButNotTheOverlay)
{
    RecordingDelegate delegate;
    delegate.setExtraSize(QSize(5, 15));
    QRect const big(0, 0, 160, 45);
    QImage const drawn = render(delegate, model.index(0, 0), big, QSize(160, 45));
    EXPECT_EQ(delegate.full, big);
    // The width is taken off on both sides, 160 - 2 * 5 = 150 starting at x 5, but the height once
    // and at the bottom, 45 - 15 = 30.
    QRect const inner(5, 0, 150, 30);
    EXPECT_TRUE(inner.contains(delegate.check));
    EXPECT_TRUE(inner.contains(delegate.decoration));
    EXPECT_LT(delegate.check.left(), delegate.decoration.left());

    // The recording hook paints nothing itself, so the picture must equal the toolkit delegate
    // painting straight into the inner rectangle.
    QItemDelegate plain;
    QImage reference(160, 45, QImage::Format_ARGB32_Premultiplied);
    reference.fill(Qt::white);
    QPainter painter(&reference);
    plain.paint(&painter, option(inner), model.index(0, 0));
    painter.end();
    EXPECT_EQ(differingPixels(drawn, reference, 0), 0);

    FlexibleItemDelegate sized;
    QSize const base = sized.sizeHint(option(cell), model.index(0, 0));
    sized.setExtraSize(QSize(5, 15));
    // The hint grows by the extra size once in each direction.
    EXPECT_EQ(sized.sizeHint(option(cell), model.index(0, 0)), base + QSize(5, 15));

    // A size hint stored in the item wins outright: 77 x 11 comes back as it is, without the extra
    // 5 and 15.
    model.item(0)->setData(QSize(77, 11), Qt::SizeHintRole);
    EXPECT_EQ(sized.sizeHint(option(cell), model.index(0, 0)), QSize(77, 11));
}

// Checks two things at once: reusing a kept text layout must not change a pixel, and the layout
// counter must show that reuse really happened. Both matter, since a delegate that laid out every
// time would pass the picture checks alone.
TEST_F(FlexibleItemDelegateTest, NamesKeptFromAnEarlierPaintDrawAsTheToolkitDelegateAndAreNotLaidOutAgain)
{
    QString const longName = QStringLiteral("A001_C002_0712AB_001 graded for the second reel of the day");
    struct Case
    {
        char const* what;
        QString name;
        bool selected;
        bool iconLike;
        Qt::LayoutDirection direction;
    };
    QList<Case> const cases{
        {"a short name", QStringLiteral("Clip A"), false, false, Qt::LeftToRight},
        {"a long name, elided", longName, false, false, Qt::LeftToRight},
        {"two lines", QStringLiteral("Reel 1\nTake 2"), false, false, Qt::LeftToRight},
        {"selected", longName, true, false, Qt::LeftToRight},
        {"under the picture, wrapped and centred", longName, false, true, Qt::LeftToRight},
        {"right to left", longName, false, false, Qt::RightToLeft},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own model, and further down its own delegate, so nothing kept from one
        // case can serve the next.
        QStandardItemModel names;
        auto* item = new QStandardItem(c.name);
        item->setData(swatch(Qt::red), Qt::DecorationRole);
        names.appendRow(item);
        QModelIndex const index = names.index(0, 0);
        QStyleOptionViewItem opt = option(cell);
        opt.direction = c.direction;
        // The active state is set along with the selection because the toolkit delegate chooses
        // its highlight colours by it; the host window is never shown and would not supply it.
        if (c.selected)
            opt.state |= QStyle::State_Selected | QStyle::State_Active;
        if (c.iconLike) {
            opt.rect = QRect(0, 0, 120, 60);
            opt.decorationPosition = QStyleOptionViewItem::Top;
            opt.displayAlignment = Qt::AlignHCenter | Qt::AlignTop;
            opt.features |= QStyleOptionViewItem::WrapText;
        }
        // Takes the option by reference, so the narrower rectangle set further down applies to
        // later calls. The image is 60 high to hold the icon-like cell as well as the 30-high
        // ones.
        auto const paint = [&](QAbstractItemDelegate const& delegate) {
            QImage image(160, 60, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            delegate.paint(&painter, opt, index);
            painter.end();
            return image;
        };
        FlexibleItemDelegate flexible;
        QItemDelegate plain;
        QImage const reference = paint(plain);
        EXPECT_EQ(differingPixels(paint(flexible), reference, 0), 0);
        // Counted after one paint. The exact number is left open, as one name may need more than
        // one layout; what counts is whether it grows later.
        int const laidOut = flexible.nameLayouts();
        EXPECT_GT(laidOut, 0);
        // The second paint of the same item draws the kept layout and lays out nothing.
        EXPECT_EQ(differingPixels(paint(flexible), reference, 0), 0);
        EXPECT_EQ(flexible.nameLayouts(), laidOut);
        // A narrower item or another name still draws as the toolkit delegate; a new name is laid out.
        opt.rect.setWidth(opt.rect.width() - 30);
        EXPECT_EQ(differingPixels(paint(flexible), paint(plain), 0), 0);
        // Read after the narrower paint, which may lay out text itself, so that the growth checked
        // below comes from the new name alone.
        int const narrowed = flexible.nameLayouts();
        // The index stays the same and its text changes. A layout looked up by index alone would
        // draw the old name here.
        item->setText(c.name + QStringLiteral(" (2)"));
        EXPECT_EQ(differingPixels(paint(flexible), paint(plain), 0), 0);
        EXPECT_GT(flexible.nameLayouts(), narrowed);
    }
}

// Doubles are given with ten significant digits, and a line feed becomes U+2028, the line
// separator, which breaks the line without starting a new paragraph. The function is static, so
// the test needs no widget fixture.
TEST(FlexibleItemDelegateText, FormatsValuesByType)
{
    QLocale const c = QLocale::c();
    EXPECT_EQ(FlexibleItemDelegate::displayText(3.14159265358979, c), "3.141592654");
    EXPECT_EQ(FlexibleItemDelegate::displayText(1.5f, c), "1.5");
    EXPECT_EQ(FlexibleItemDelegate::displayText(1234567, c), QLocale::c().toString(1234567));
    EXPECT_EQ(FlexibleItemDelegate::displayText(QString("a\nb"), c), QString("a") + QChar(0x2028) + "b");
}

// A grid of three rows and two columns with fixed row heights of 20, 30 and 40 and no spacing or
// margins, which add up to the host's 90.
class GridLayoutRowCollapserTest : public WidgetsTest
{
protected:
    void SetUp() override
    {
        WidgetsTest::SetUp();
        grid = new QGridLayout(&host);
        grid->setSpacing(0);
        grid->setContentsMargins(0, 0, 0, 0);
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 2; ++column) {
                auto* label = new QLabel(QString("%1,%2").arg(row).arg(column));
                label->setFixedHeight(20 + 10 * row);
                cells[row][column] = label;
                grid->addWidget(label, row, column);
            }
        }
        // A child host, as in a panel: a window would be held at its layout's minimum.
        host.setParent(&window);
        host.resize(200, 90);
        window.resize(300, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // The window comes before the host, so the host, its child, is destroyed first. Swapped, the
    // window's destructor would try to delete a member object.
    QWidget window;
    QWidget host;
    QGridLayout* grid = nullptr;
    QLabel* cells[3][2] = {};
};

TEST_F(GridLayoutRowCollapserTest, FoldsItsRowsAndResizesTheHost)
{
    GridLayoutRowCollapser collapser(grid, &host, nullptr, 1);
    collapser.trackRow(1);
    collapser.trackRow(2);
    QSignalSpy hidden(&collapser, &GridLayoutRowCollapser::hiddenChanged);

    collapser.collapse(false);
    EXPECT_EQ(host.height(), 90);
    EXPECT_TRUE(cells[1][0]->isVisible());
    // The height with the tracked rows folded is available while they are still open: 90 - 30 - 40
    // = 20.
    EXPECT_EQ(collapser.getHeight(true), 90 - 30 - 40);

    collapser.collapse(true);
    EXPECT_EQ(host.height(), 20);
    EXPECT_FALSE(cells[1][0]->isVisible());
    EXPECT_FALSE(cells[2][1]->isVisible());
    EXPECT_TRUE(cells[0][0]->isVisible());
    // Folding twice must not take the 70 off again. The three calls so far have given two signals.
    collapser.collapse(true);
    EXPECT_EQ(host.height(), 20);
    EXPECT_EQ(hidden.count(), 2);

    collapser.collapse(false);
    EXPECT_EQ(host.height(), 90);
    EXPECT_TRUE(cells[2][1]->isVisible());
    EXPECT_FALSE(hidden.last().at(0).toBool());
}

// The last constructor argument, 1, is matched against each widget's mask when rows unfold: 2 & 1
// is 0 and stays hidden, 3 & 1 is 1 and returns. Widgets without the property return too, as the
// test above shows.
TEST_F(GridLayoutRowCollapserTest, ShowMaskKeepsForeignWidgetsHidden)
{
    cells[1][0]->setProperty("GridShowableMask", 2u);
    cells[1][1]->setProperty("GridShowableMask", 3u);
    GridLayoutRowCollapser collapser(grid, &host, nullptr, 1);
    collapser.trackRow(1);
    collapser.collapse(true);
    collapser.collapse(false);
    EXPECT_FALSE(cells[1][0]->isVisible());
    EXPECT_TRUE(cells[1][1]->isVisible());
}

} // namespace
