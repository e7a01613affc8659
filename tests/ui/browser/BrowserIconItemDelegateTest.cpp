/*
 * Paints browser items into an image and checks the pixels of what the icon delegate draws: the
 * facts band with its label colour, the name, the rating stars, the stills badge and the strips
 * that join a group. A test adds items to the model, calls grab once, and then asks the recorded
 * rectangles where to look. Row numbers link the three: the order of the add calls is the key into
 * the recorded parts. Colours are chosen so that thumbnail, label, text and stars can be told
 * apart by simple thresholds.
 */
#include "ui/browser/model/BrowserIconItemDelegate.h"

#include "BrowserTestSupport.h"
#include "ui/browser/model/BrowserThumbnailView.h"
#include "ui/widgets/TovaApplicationStyle.h"

#include <QMap>
#include <QPixmap>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

using Role = BrowserIconItemDelegate::Role;

QColor const thumbnailBlue(0, 0, 255);
QColor const labelRed(200, 0, 0);

// Keeps the rectangles each item was painted with, so the pixels can be looked up where the parts are.
class RecordingDelegate : public BrowserIconItemDelegate
{
public:
    struct Parts
    {
        QRect item;
        QRect decoration;
        QRect text;
    };
    mutable QMap<int, Parts> parts;

protected:
    void drawExtra(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index,
                   QRect const& checkRect, QRect const& decorationRect, QRect const& textRect) const override
    {
        // Recorded before the base class draws, then passed on unchanged, so the picture is the
        // one the plain delegate paints.
        parts[index.row()] = {option.rect, decorationRect, textRect};
        BrowserIconItemDelegate::drawExtra(painter, option, index, checkRect, decorationRect, textRect);
    }
};

// Plain values for one row, set by designated initializers, which have to follow the order of the
// members. The defaults give a labelled item with a picture and no facts, stars, badge or group.
struct Item
{
    QString metadata = {};
    QString duration = {};
    int rating = 0;
    int stills = 0;
    QString badge = {};
    bool inGroup = false;
    bool first = false;
    bool last = false;
    bool labelled = true;
    QString name = "clip";
    QSize picture = {100, 50};
};

class BrowserIconItemDelegateTest : public ::testing::Test
{
protected:
    // The application has to exist before the fixture is constructed, since the view member is a
    // widget; SetUp would run too late.
    static void SetUpTestSuite() { browsertest::app(); }
    BrowserIconItemDelegateTest()
    {
        m_view.setItemDelegate(&m_delegate);
        m_view.setModel(&m_model);
        m_view.resize(700, 300);
    }

    void add(Item const& item)
    {
        QPixmap thumbnail(item.picture);
        thumbnail.fill(thumbnailBlue);
        auto* row = new QStandardItem(QIcon(thumbnail), item.name);
        row->setData(item.metadata, Role::IconMetadataRole);
        row->setData(item.duration, Role::DurationTextRole);
        row->setData(item.rating, Role::RatingRole);
        row->setData(item.stills, Role::StillMarkerCountRole);
        row->setData(item.badge, Role::BadgeTextRole);
        row->setData(item.inGroup, Role::InGroupRole);
        row->setData(item.first, Role::FirstInGroupRole);
        row->setData(item.last, Role::LastInGroupRole);
        if (item.labelled)
            row->setData(QBrush(labelRed), Qt::BackgroundRole);
        m_model.appendRow(row);
    }

    QImage grab()
    {
        m_view.show();
        // Cleared after show and before the grab, so the rectangles belong to the same painting as
        // the image returned.
        m_delegate.parts.clear();
        return m_view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // The band below the standard item: the item's bottom 15 rows, 5 pixels in from each side.
    static QRect band(RecordingDelegate::Parts const& parts)
    {
        // With an item 100 wide from x = 0 and its last row at 119, inner spans 5 to 94, and the
        // band is 90 wide and covers rows 105 to 119. QRect::bottom is the last row inside, hence
        // 14 and not 15.
        QRect const inner = parts.item.adjusted(5, 0, -5, 0);
        return QRect(inner.left(), inner.bottom() - 14, inner.width(), 15);
    }
    static int count(QImage const& image, QRect const& area, std::function<bool(QColor const&)> const& test)
    {
        int n = 0;
        // Clipped to the image, because an item may reach beyond the viewport and pixelColor needs
        // valid coordinates. The parts cut off count as no match.
        for (int y = std::max(area.top(), 0); y <= std::min(area.bottom(), image.height() - 1); ++y)
            for (int x = std::max(area.left(), 0); x <= std::min(area.right(), image.width() - 1); ++x)
                n += test(image.pixelColor(x, y)) ? 1 : 0;
        return n;
    }
    static bool isRed(QColor const& c) { return c.red() > 150 && c.green() < 60 && c.blue() < 60; }
    static bool isOrange(QColor const& c)
    {
        return c.red() > 200 && c.green() > 80 && c.green() < 170 && c.blue() < 60;
    }

    // Members are destroyed in reverse order: the view goes first, while the model and the
    // delegate it points to and does not own still exist.
    QStandardItemModel m_model;
    RecordingDelegate m_delegate;
    BrowserThumbnailView m_view;
};

TEST_F(BrowserIconItemDelegateTest, TheBandShowsOnlyWithTextAndIsFilledWithTheLabelColour)
{
    // Row 0 has no facts, row 1 metadata alone, row 2 a duration alone, and row 3 both, with far
    // more letters than fit.
    add({});
    add({.metadata = "A001 24 fps"});
    add({.duration = "00:00:04:00"});
    add({.metadata = QString(200, 'W'), .duration = "00:00:01:00"});
    QImage const image = grab();
    ASSERT_EQ(m_delegate.parts.size(), 4);

    EXPECT_EQ(count(image, band(m_delegate.parts[0]), isRed), 0) << "an empty band must not be filled";
    for (int row : {1, 2, 3}) {
        QRect const b = band(m_delegate.parts[row]);
        // The band's corners hold no text: they show the label colour.
        EXPECT_TRUE(isRed(image.pixelColor(b.topLeft()))) << row;
        EXPECT_TRUE(isRed(image.pixelColor(b.bottomRight()))) << row;
        // One pixel further out has to lie in the margin, which pins the band's left and right
        // edges exactly.
        EXPECT_FALSE(isRed(image.pixelColor(b.topLeft() - QPoint(1, 0)))) << row;
        EXPECT_FALSE(isRed(image.pixelColor(b.topRight() + QPoint(1, 0)))) << row;
    }
    // A long text is cut to the band: its letters reach near both ends of the band and never beyond.
    // The grey pen over the red band.
    auto const grey = [](QColor const& c) {
        // Letters blended over the fill keep some of its red. The fill itself fails with its green
        // of 0, an unblended grey with its difference of 0.
        return c.green() > 60 && c.red() - c.green() > 30 && c.red() - c.green() < 100;
    };
    QRect const longBand = band(m_delegate.parts[3]);
    int const quarter = longBand.width() / 4;
    EXPECT_GT(count(image, QRect(longBand.left(), longBand.top(), quarter, 15), grey), 0);
    EXPECT_GT(count(image, QRect(longBand.right() - quarter, longBand.top(), quarter, 15), grey), 0);
    EXPECT_EQ(count(image, QRect(longBand.right() + 1, longBand.top(), 4, 15), grey), 0);
}

// A clip's name in the programs' font, under pictures of the shapes clips have, selected or not, over
// a label-coloured facts band: "A001_C001_0101AB" shows both underscores, every row of its letters lies in
// its selection's fill, and the band starts below it.
TEST_F(BrowserIconItemDelegateTest, ANameDrawsWholeAboveItsFactsWhateverThePicturesShape)
{
    m_view.setFont(TovaApplicationStyle::font());
    // Its own sheet, so that the programs' sheet, once another case applied it, does not recolour it.
    m_view.setStyleSheet(
        "QListView { color: white; selection-color: #00ff00; selection-background-color: #0000a0; }");
    m_view.setIconSize(QSize(140, 80));
    m_view.setGridSize(QSize(160, 120));
    m_view.resize(1000, 300);
    QSize const pictures[] = {{140, 70}, {140, 79}, {107, 80}, {140, 40}};
    // Two rows for each picture: the even one stays unselected, the odd one is selected below. Row
    // 5, for example, is the selected 107 x 80 picture, as 5 / 2 = 2.
    for (QSize const& picture : pictures)
        for (int i = 0; i < 2; ++i)
            add({.metadata = "24 fps",
                 .duration = "00:00:04:00",
                 .name = "A001_C001_0101AB",
                 .picture = picture});
    for (int row = 1; row < m_model.rowCount(); row += 2)
        m_view.selectionModel()->select(m_model.index(row, 0), QItemSelectionModel::Select);
    QImage const image = grab();
    ASSERT_EQ(m_delegate.parts.size(), m_model.rowCount());

    auto const white = [](QColor const& c) { return c.red() > 150 && c.green() > 150 && c.blue() > 150; };
    auto const green = [](QColor const& c) { return c.green() > 150 && c.red() < 100 && c.blue() < 100; };
    auto const highlight = [](QColor const& c) { return c.blue() > 120 && c.red() < 60 && c.green() < 60; };
    for (int row = 0; row < m_model.rowCount(); ++row) {
        bool const selected = row % 2 == 1;
        auto const ink = selected ? std::function<bool(QColor const&)>(green) : white;
        RecordingDelegate::Parts const& p = m_delegate.parts[row];
        SCOPED_TRACE(testing::Message() << "picture " << pictures[row / 2].width() << "x"
                                        << pictures[row / 2].height() << (selected ? ", selected" : ""));
        // Inside the 5-pixel margins, which show the view's own background.
        QRect const inner = p.item.adjusted(5, 0, -5, 0);
        int top = -1;
        int lowest = -1;
        // The scan runs on through the facts band, so the band's own text must not match the ink;
        // if it did, lowest would fall inside the band and the later check against facts.top()
        // would fail.
        for (int y = p.decoration.bottom() + 1; y <= inner.bottom(); ++y) {
            if (count(image, QRect(inner.left(), y, inner.width(), 1), ink) > 0) {
                top = top < 0 ? y : top;
                lowest = y;
            }
        }
        // With no ink found, lowest is still -1, and the lookups below would leave the image.
        ASSERT_GE(top, 0);
        // The underscores are the name's lowest strokes: two of them, apart.
        QList<int> runs;
        bool inRun = false;
        for (int x = inner.left(); x <= inner.right(); ++x) {
            bool const on = ink(image.pixelColor(x, lowest));
            // A change from off to on opens a new run and each further lit pixel lengthens it:
            // off, on, on, off, on gives the lengths 2 and 1.
            if (on && !inRun)
                runs << 0;
            if (on)
                ++runs.last();
            inRun = on;
        }
        ASSERT_EQ(runs.size(), 2) << "the lowest row of the name's letters is not its two underscores";
        EXPECT_GE(runs[0], 4);
        EXPECT_GE(runs[1], 4);
        // The facts band lies below the name.
        QRect const facts = band(p);
        EXPECT_GT(facts.top(), lowest);
        EXPECT_LE(facts.bottom(), p.item.bottom());
        EXPECT_TRUE(isRed(image.pixelColor(facts.left(), facts.top())));
        EXPECT_TRUE(isRed(image.pixelColor(facts.left(), facts.bottom())));
        if (selected) {
            // Tested at the left edge of the text rectangle, on every row from the first to the
            // last that holds ink, so a fill that is too short at either end shows up.
            for (int y = top; y <= lowest; ++y)
                EXPECT_TRUE(highlight(image.pixelColor(p.text.left(), y)))
                    << "row " << y - top << " of the name";
        }
    }
}

TEST_F(BrowserIconItemDelegateTest, AnEmptyDurationAddsNoTrailingBlanks)
{
    add({.metadata = "A001"});
    add({.metadata = "A001", .duration = " "});
    QImage const image = grab();
    // Walks the band column by column from the left; the first pixel that is not red belongs to a
    // letter. An all-red band gives -1.
    auto const letters = [&](int row) {
        QRect const b = band(m_delegate.parts[row]);
        QImage const cut = image.copy(b);
        // Where the centred text starts within the band.
        for (int x = 0; x < cut.width(); ++x)
            for (int y = 0; y < cut.height(); ++y)
                if (!isRed(cut.pixelColor(x, y)))
                    return x;
        return -1;
    };
    // A duration of one blank appends "    " and pushes the centred text to the left; none appends nothing.
    EXPECT_GT(letters(0), letters(1));
}

TEST_F(BrowserIconItemDelegateTest, StarsCountTheRatingAndTheBadgeShowsStillsOrAPosition)
{
    add({.rating = 0});
    add({.rating = 3, .stills = 2});
    add({.stills = 0, .badge = "2/5"});
    add({.stills = -1, .badge = "2/5"});
    QImage const image = grab();
    // Stars sit in slots 10 pixels wide along the bottom left of the picture: slot 2 covers the
    // columns from 20 to 29 of the decoration.
    auto const stars = [&](int row, int slot) {
        QRect const d = m_delegate.parts[row].decoration;
        return count(image, QRect(d.left() + slot * 10, d.bottom() - 14, 10, 15), isOrange);
    };
    for (int slot = 0; slot < 5; ++slot)
        EXPECT_EQ(stars(0, slot), 0) << slot;
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_GT(stars(1, slot), 5) << slot;
    for (int slot = 3; slot < 5; ++slot)
        EXPECT_EQ(stars(1, slot), 0) << slot;

    auto const badge = [&](int row) {
        QRect const d = m_delegate.parts[row].decoration;
        return QRect(QPoint(d.left(), d.top()), QPoint(d.left() + 40, d.top() + 14));
    };
    auto const light = [](QColor const& c) { return c.red() > 120 && c.green() > 120; };
    auto const black = [](QColor const& c) { return c.red() < 30 && c.green() < 30 && c.blue() < 30; };
    // The outline is a black line down the left side of the badge's back.
    auto const outlined = [&](int row) {
        QRect const b = badge(row);
        // The outline counts as found when a single column is black on all 10 rows, starting at
        // the third row of the badge.
        for (int x = b.left(); x <= b.right(); ++x)
            if (count(image, QRect(x, b.top() + 2, 1, 10), black) == 10)
                return true;
        return false;
    };
    EXPECT_EQ(count(image, badge(0), light), 0);
    EXPECT_GT(count(image, badge(1), light), 20);
    EXPECT_TRUE(outlined(1));
    EXPECT_GT(count(image, badge(2), light), 20);
    // A position such as 2/5 has a badge without the outline, which is how it differs from a
    // stills count.
    EXPECT_FALSE(outlined(2));
    EXPECT_EQ(count(image, badge(3), light), 0) << "a negative count shows no badge";
}

TEST_F(BrowserIconItemDelegateTest, StripsJoinTheStillsOfOneGroupAndNeverABinItem)
{
    // A strip fills the margin towards a neighbour in the group: first closes the left side and
    // last the right side. Being in a group is not enough, as the strip is painted in the label
    // colour and the last case has none.
    struct Case
    {
        Item item;
        bool left;
        bool right;
    } const cases[] = {
        {{.inGroup = true, .first = true}, false, true},                // first of three
        {{.inGroup = true}, true, true},                                // middle
        {{.inGroup = true, .last = true}, true, false},                 // last
        {{.inGroup = true, .first = true, .last = true}, false, false}, // a single still
        {{}, false, false},                                             // a bin item
        {{.inGroup = true, .labelled = false}, false, false},           // no label colour
    };
    for (Case const& c : cases)
        add(c.item);
    QImage const image = grab();
    for (int row = 0; row < int(std::size(cases)); ++row) {
        RecordingDelegate::Parts const& p = m_delegate.parts[row];
        // The 5-pixel margins beside the standard item, which only a strip fills.
        QRect const left(p.item.left(), p.item.top(), 5, 20);
        QRect const right(p.item.right() - 4, p.item.top(), 5, 20);
        ASSERT_GT(left.width(), 0);
        // A strip has to fill all 5 * 20 = 100 pixels of the margin; a margin filled in part
        // counts as having none.
        EXPECT_EQ(count(image, left, isRed) == left.width() * left.height(), cases[row].left) << row;
        EXPECT_EQ(count(image, right, isRed) == right.width() * right.height(), cases[row].right) << row;
    }
}

} // namespace
