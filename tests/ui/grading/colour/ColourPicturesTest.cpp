// Offscreen pictures of the colour correction widget against pictures the test paints itself: item icons
// from the resolved font and the two text colours, and each grid's label column from its rows table.
#include "ColourTestSupport.h"

#include "ui/grading/colour/ColorCorrectionWidget.h"
#include "ui/widgets/TovaDropDown.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

using W = ColorCorrectionWidget;

// Pixels whose largest channel difference passes `channelTolerance`, as a share of all pixels.
double differingShare(QImage const& a, QImage const& b, int channelTolerance)
{
    // In premultiplied form a fully transparent pixel is zero in every channel, so colour hidden
    // under zero alpha does not count as a difference.
    QImage const x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage const y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Pictures of unequal size count as wholly different, which fails the callers' limits and
    // keeps the loop from reading outside the second picture.
    if (x.size() != y.size())
        return 1.0;
    long differing = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int column = 0; column < x.width(); ++column) {
            QRgb const p = x.pixel(column, row);
            QRgb const q = y.pixel(column, row);
            int const d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            // The tolerance itself still passes: with 8, channels of 100 and 108 match, while 100
            // and 109 differ.
            if (d > channelTolerance)
                ++differing;
        }
    }
    // A 120 by 16 icon has 1920 pixels, so a limit of 0.01 lets 19 of them differ. An empty
    // picture would divide zero by zero, so callers check the size first.
    return double(differing) / double(x.width() * x.height());
}

// The icon as the test paints it: "Arial" as fontconfig resolves it, 12 pixels, baseline at the text
// rectangle's height less the descent.
QImage paintedIcon(QString const& text, QColor const& color)
{
    QFont probe(QStringLiteral("Arial"));
    probe.setPixelSize(12);
    // QFontInfo reports the face really used, not the one asked for; the font below is then
    // requested by that name.
    QString const family = QFontInfo(probe).family();
    QFont font(family);
    font.setPixelSize(12);
    QImage image(120, 16, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so it must be cleared before painting.
    image.fill(Qt::transparent);
    QFontMetrics const metrics(font);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(0, metrics.boundingRect(text).height() - metrics.descent(), text);
    return image;
}

// The strongest ink of a picture: the pixel of highest alpha.
QColor ink(QImage const& image)
{
    // Plain ARGB gives back the pen's own colour: at alpha 175 a red of 234 is stored
    // premultiplied as about 161, which would not compare with the expected 234.
    QImage const plain = image.convertToFormat(QImage::Format_ARGB32);
    // Starting from zero alpha, a blank picture yields transparent black; among pixels of equal
    // alpha the first one found is kept.
    QRgb best = 0;
    for (int row = 0; row < plain.height(); ++row)
        for (int column = 0; column < plain.width(); ++column)
            if (qAlpha(plain.pixel(column, row)) > qAlpha(best))
                best = plain.pixel(column, row);
    // fromRgba keeps the alpha, whereas the QColor constructor taking a QRgb would make the colour
    // opaque.
    return QColor::fromRgba(best);
}

class ColourPicturesTest : public ColourPanelTest
{
};

TEST_F(ColourPicturesTest, ItemIconsShowTheirTextInTheirColour)
{
    W widget;
    widget.toggleShowAdvancedControls(true);
    // paintedIcon() would follow a different face just as the widget does, so the resolved font is
    // pinned separately here.
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Arial"))).family(), "Liberation Sans")
        << "fontconfig's stand-in for the face the icons ask for";
    struct Case
    {
        int value;
        char const* text;
        QColor color;
    } const cases[] = {{101, "ZARNcolor2", QColor(233, 39, 14, 255)},
                       {1, "REC 709", QColor(234, 168, 49, 175)}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        int const index = widget.colorSpaceBox()->findData(c.value);
        // findData gives -1 for a missing value, and the test must stop before using that as an
        // index.
        ASSERT_GE(index, 0);
        EXPECT_TRUE(widget.colorSpaceBox()->itemText(index).isEmpty()) << "the text is in the picture only";
        // QIcon may return a smaller pixmap than requested but does not scale one up, hence the
        // size check before the comparison.
        QImage const shown = widget.colorSpaceBox()->itemIcon(index).pixmap(120, 16).toImage();
        QImage const expected = paintedIcon(QString::fromLatin1(c.text), c.color);
        ASSERT_EQ(shown.size(), QSize(120, 16));
        // Identical rasterisers: only rounding of anti-aliased edges may differ.
        EXPECT_LE(differingShare(shown, expected, 8), 0.01);
        // Tighter than the comparison above: a red of 239 instead of 233 is within its tolerance
        // of 8 but fails the 2 allowed here, which leaves room for premultiplication rounding.
        QColor const strongest = ink(shown);
        EXPECT_NEAR(strongest.red(), c.color.red(), 2);
        EXPECT_NEAR(strongest.green(), c.color.green(), 2);
        EXPECT_NEAR(strongest.blue(), c.color.blue(), 2);
        EXPECT_NEAR(strongest.alpha(), c.color.alpha(), 2);
    }
}

// The label column (3) of a grid, painted by the test from its rows table, against the grab.
void expectLabelColumn(W& widget, std::vector<std::pair<int, QString>> const& rows)
{
    widget.resize(420, 900);
    widget.show();
    // Pending layout and show events must be handled before cell rectangles are read and the
    // widget is grabbed.
    QApplication::processEvents();
    auto* grid = qobject_cast<QGridLayout*>(widget.layout());
    ASSERT_NE(grid, nullptr);
    QImage const grab = widget.grab().toImage();
    // One label lends its font and palette to every row, so a label styled differently from
    // Kelvin's fails as well.
    QLabel const* const sample = widget.label(W::Kelvin);
    for (auto const& [row, text] : rows) {
        SCOPED_TRACE(text.toStdString());
        // The cell rectangle is in the widget's own coordinates, as is the grab, so it can be cut
        // out directly.
        QRect const cell = grid->cellRect(row, 3);
        ASSERT_TRUE(cell.isValid() && cell.height() > 0) << "row " << row;
        QImage expected(cell.size(), QImage::Format_ARGB32_Premultiplied);
        // The grab includes the window background behind the labels, so the expected cell starts
        // from that colour and not from transparency.
        expected.fill(widget.palette().color(QPalette::Window));
        QPainter painter(&expected);
        painter.setFont(sample->font());
        widget.style()->drawItemText(&painter, QRect(QPoint(0, 0), cell.size()),
                                     Qt::AlignLeft | Qt::AlignVCenter, sample->palette(), true, text,
                                     QPalette::WindowText);
        // Painting has to be finished before the picture is read for the comparison.
        painter.end();
        QImage const shown = grab.copy(cell);
        // Looser than for the icons: a cell of 100 by 20 pixels may have 40 that differ by more
        // than 16.
        EXPECT_LE(differingShare(shown, expected, 16), 0.02) << "row " << row;
    }
}

TEST_F(ColourPicturesTest, TheLegacyGridShowsItsLabelsInTheTablesRows)
{
    // No clip is given, so this also checks that a new widget starts with the legacy grid. Rows
    // missing from the table are not compared.
    W widget;
    expectLabelColumn(widget, {{1, "Color Space"},
                               {3, "Gamma Curve"},
                               {4, "B.E.B."},
                               {6, "Pick WB"},
                               {7, "Kelvin"},
                               {8, "Tint"},
                               {11, "Quarn Control"},
                               {12, "Shadow"},
                               {15, "Saturation"},
                               {16, "Contrast"},
                               {17, "Brightness"},
                               {18, "Exposure"},
                               {20, "Red"},
                               {21, "Green"},
                               {22, "Blue"},
                               {24, "Sharpness"},
                               {25, "Denoise"},
                               {26, "Detail"}});
}

TEST_F(ColourPicturesTest, TheQlmTwoGridShowsItsLabelsInTheTablesRows)
{
    W widget;
    widget.onClipChanged(rawClip({.colorVersion = 3}));
    // Stops here if the switch failed, since the rows below would otherwise be compared with the
    // wrong grid.
    ASSERT_EQ(widget.colorVersion(), 3);
    expectLabelColumn(widget, {{5, "Exposure Adjust"}, {7, "Pick WB"}, {8, "Kelvin"}, {9, "Tint"}});
}

} // namespace
