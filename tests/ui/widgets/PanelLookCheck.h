#pragma once
// The look a user sees of a window on the screen: every visible button shows a picture or its whole
// text and is not blank, every label's, drop-down's, tab's and header section's text fits, a bar paints
// nothing beside its shown tabs, the window's own background is the style's. For the tests that run on a
// private X display.

#include "ui/widgets/TextFitCheck.h"
#include "ui/widgets/TovaElidedLabel.h"
#include "ui/widgets/TovaTextMetrics.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QRegion>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyleOptionHeader>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace panellook {

// A folder to keep the grabs in, for a look by eye.
inline char const* const ShotsVariable = "PELLIX_PANEL_LOOK_SHOTS";

inline int luminance(QRgb pixel)
{
    return (qRed(pixel) * 299 + qGreen(pixel) * 587 + qBlue(pixel) * 114) / 1000;
}

// Pixels that stand out from the rectangle's own middle shade: a glyph or a text, not the button's face,
// gradient and border.
inline int markedPixels(QImage const& image, QRect const& rect, int contrast = 50)
{
    std::vector<int> shades;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            shades.push_back(luminance(image.pixel(x, y)));
    if (shades.empty())
        return 0;
    std::nth_element(shades.begin(), shades.begin() + shades.size() / 2, shades.end());
    int const middle = shades[shades.size() / 2];
    return int(std::count_if(shades.begin(), shades.end(),
                             [middle, contrast](int s) { return std::abs(s - middle) > contrast; }));
}

// A rectangle of the top widget in the grab's device pixels, one pixel in from its edges.
inline QRect deviceRect(QRect const& logicalRect, qreal ratio, QSize const& bounds)
{
    QRectF const logical(logicalRect);
    QRectF const device(logical.topLeft() * ratio, logical.size() * ratio);
    return device.toAlignedRect().adjusted(1, 1, -1, -1).intersected(QRect(QPoint(0, 0), bounds));
}

// A widget's rectangle in the grab's device pixels, one pixel in from its edges.
inline QRect deviceRect(QWidget* widget, QWidget* top, qreal ratio, QSize const& bounds)
{
    return deviceRect(QRect(widget->mapTo(top, QPoint(0, 0)), widget->size()), ratio, bounds);
}

// The buttons whose picture a style sheet draws: the application's (our own art behind their class or
// object names) or their own.
inline bool styleSheetDrawsPicture(QWidget* widget)
{
    if (QRegularExpression("(background|border)-image\\s*:\\s*url").match(widget->styleSheet()).hasMatch())
        return true;
    // A rule for its own class (the collapse arrows) or one for its object name.
    QRegularExpression const classRule("(^|[\\s,}])" +
                                       QRegularExpression::escape(widget->metaObject()->className()) +
                                       "([:\\s,][^{]*)?\\{[^}]*(background|border)-image");
    if (classRule.match(qApp->styleSheet()).hasMatch())
        return true;
    QString const name = widget->objectName();
    if (name.isEmpty())
        return false;
    QRegularExpression const rule("#" + QRegularExpression::escape(name) +
                                  "\\s*\\{[^}]*(background|border)-image");
    return rule.match(qApp->styleSheet()).hasMatch();
}

// The part of a widget its parents leave on the screen: a folded accordion panel keeps its body's
// widgets visible but clipped to nothing.
inline QRect shownRect(QWidget* widget, QWidget* top)
{
    QRect shown(widget->mapTo(top, QPoint(0, 0)), widget->size());
    for (QWidget* w = widget->parentWidget(); w && w != top; w = w->parentWidget())
        shown &= QRect(w->mapTo(top, QPoint(0, 0)), w->size());
    return shown;
}

// Where a widget sits, for a failure's trace: its classes and names up to the checked window.
inline std::string widgetPath(QWidget* widget, QWidget* top)
{
    QString path;
    for (QWidget* w = widget; w && w != top; w = w->parentWidget())
        path = QString("/%1(%2)").arg(w->metaObject()->className(), w->objectName()) + path;
    return path.toStdString();
}

// The commonest shade among the given pixels of an image's row: the background behind a few glyphs, flat or
// graded from top to bottom, or a line drawn across.
inline QRgb commonestShade(QImage const& image, int y, std::vector<int> const& columns)
{
    QHash<QRgb, int> counts;
    QRgb best = 0;
    int most = 0;
    for (int x : columns) {
        int const n = ++counts[image.pixel(x, y)];
        if (n > most) {
            most = n;
            best = image.pixel(x, y);
        }
    }
    return best;
}

// A glyph's pixel, not a gradient's step or a blended edge.
inline bool standsOut(QRgb pixel, QRgb shade, int tolerance)
{
    return std::max({std::abs(qRed(pixel) - qRed(shade)), std::abs(qGreen(pixel) - qGreen(shade)),
                     std::abs(qBlue(pixel) - qBlue(shade))}) > tolerance;
}

// How many pixels stand out, and where.
struct Ink
{
    int pixels = 0;
    QRect bounds;
};

// What an image shows outside a region that stands out from its row's own shade there.
inline Ink inkOutside(QImage const& image, QRegion const& allowed, int tolerance = 24)
{
    Ink ink;
    std::vector<int> columns;
    for (int y = 0; y < image.height(); ++y) {
        columns.clear();
        for (int x = 0; x < image.width(); ++x)
            if (!allowed.contains(QPoint(x, y)))
                columns.push_back(x);
        QRgb const shade = commonestShade(image, y, columns);
        for (int x : columns)
            if (standsOut(image.pixel(x, y), shade, tolerance)) {
                ++ink.pixels;
                ink.bounds |= QRect(x, y, 1, 1);
            }
    }
    return ink;
}

// The first and the last column of a rectangle of an image in which something stands out from the
// rectangle's commonest shade (a caption's background, flat or gently graded); none (the first past the
// last) where nothing does. One shade for the whole rectangle: a large glyph's stroke may fill most of a row.
inline std::pair<int, int> inkColumns(QImage const& image, QRect const& rect, int tolerance = 40)
{
    QHash<QRgb, int> counts;
    QRgb shade = 0;
    int most = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (int const n = ++counts[image.pixel(x, y)]; n > most) {
                most = n;
                shade = image.pixel(x, y);
            }
    int first = rect.right() + 1;
    int last = rect.left() - 1;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (standsOut(image.pixel(x, y), shade, tolerance)) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

// A bar paints its shown tabs and its scroll buttons, nothing beside them: a tab sized to nothing that
// still draws its caption leaves glyphs next to its neighbours.
inline ::testing::AssertionResult paintsOnlyItsTabs(QTabBar* bar)
{
    QPixmap const pixmap = bar->grab();
    QImage const image = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
    qreal const ratio = pixmap.devicePixelRatio();
    QRegion allowed;
    // In device pixels, with a pixel more on each side for a scaled edge's blend.
    auto const allow = [&allowed, ratio](QRect const& rect) {
        if (!rect.isEmpty())
            allowed += QRectF(QPointF(rect.topLeft()) * ratio, QSizeF(rect.size()) * ratio)
                           .toAlignedRect()
                           .adjusted(-1, -1, 1, 1);
    };
    QStringList shown;
    for (int i = 0; i < bar->count(); ++i)
        if (bar->isTabVisible(i)) {
            allow(bar->tabRect(i));
            shown << bar->tabText(i);
        }
    for (QToolButton* button : bar->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
        if (button->isVisibleTo(bar))
            allow(button->geometry());
    // The base the bar draws along its edges, with a gap under the current tab, is its own; a caption lies
    // between.
    if (bar->drawBase()) {
        QStyleOptionTab option;
        option.shape = bar->shape();
        int const overlap =
            std::max(2, bar->style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, &option, bar));
        QRect const whole = bar->rect();
        bool const across = bar->shape() != QTabBar::RoundedWest && bar->shape() != QTabBar::RoundedEast &&
                            bar->shape() != QTabBar::TriangularWest &&
                            bar->shape() != QTabBar::TriangularEast;
        if (across) {
            allow(QRect(0, 0, whole.width(), overlap));
            allow(QRect(0, whole.height() - overlap, whole.width(), overlap));
        } else {
            allow(QRect(0, 0, overlap, whole.height()));
            allow(QRect(whole.width() - overlap, 0, overlap, whole.height()));
        }
    }
    Ink const ink = inkOutside(image, allowed);
    if (ink.pixels == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << ink.pixels << " pixels painted beside the tabs " << shown.join(", ").toStdString()
           << ", within " << ink.bounds.x() << ", " << ink.bounds.y() << " " << ink.bounds.width() << " x "
           << ink.bounds.height() << " of the bar's " << image.width() << " x " << image.height();
}

// How wide the style paints a header section's caption (with its icon, without a sort arrow) when the section
// gives it all the room it wants, in device pixels.
inline int wholeCaptionWidth(QHeaderView* header, QStyleOptionHeader option, QFont const& font, qreal ratio)
{
    option.sortIndicator = QStyleOptionHeader::None;
    option.position = QStyleOptionHeader::OnlyOneSection;
    int const wide =
        3 * std::max(option.rect.width(), QFontMetrics(font).horizontalAdvance(option.text)) + 40;
    option.rect = QRect(0, 0, wide, option.rect.height());
    QImage image((QSizeF(option.rect.size()) * ratio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(header->palette().color(QPalette::Button));
    {
        QPainter painter(&image);
        painter.setFont(font);
        header->style()->drawControl(QStyle::CE_Header, &option, &painter, header);
    }
    auto const [first, last] = inkColumns(image, image.rect().adjusted(2, 1, -2, -1));
    return std::max(0, last - first + 1);
}

// Each caption a header shows is whole in its section: its extent in the header's font against the room the
// style leaves it, and on a grab of a row of sections as wide as the style paints it given room. Sections
// outside the given part of the header (scrolled or clipped away) are looked at once the user brings them in.
inline ::testing::AssertionResult captionsWhole(QHeaderView* header, QRect const& shown)
{
    QAbstractItemModel const* const model = header->model();
    if (!model)
        return ::testing::AssertionSuccess();
    header->ensurePolished();
    Qt::Orientation const orientation = header->orientation();
    bool const horizontal = orientation == Qt::Horizontal;
    QImage image;
    qreal ratio = 1;
    if (horizontal) {
        QPixmap const pixmap = header->grab();
        image = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
        ratio = pixmap.devicePixelRatio();
    }
    QPoint const offset = header->viewport()->mapTo(header, QPoint(0, 0));
    QStringList cut;
    for (int visual = 0; visual < header->count(); ++visual) {
        int const logical = header->logicalIndex(visual);
        QString const caption = model->headerData(logical, orientation, Qt::DisplayRole).toString();
        if (header->isSectionHidden(logical) || caption.isEmpty() || caption.contains(QLatin1Char('\n')))
            continue;
        int const position = header->sectionViewportPosition(logical);
        int const size = header->sectionSize(logical);
        QRect const section = (horizontal ? QRect(position, 0, size, header->viewport()->height())
                                          : QRect(0, position, header->viewport()->width(), size))
                                  .translated(offset);
        if (!shown.contains(section))
            continue;
        QStyleOptionHeader option;
        option.initFrom(header);
        option.rect = section;
        option.section = logical;
        option.text = caption;
        option.orientation = orientation;
        if (horizontal)
            option.state |= QStyle::State_Horizontal;
        QVariant const alignment = model->headerData(logical, orientation, Qt::TextAlignmentRole);
        option.textAlignment =
            alignment.isValid() ? Qt::Alignment(alignment.toInt()) : header->defaultAlignment();
        option.icon = qvariant_cast<QIcon>(model->headerData(logical, orientation, Qt::DecorationRole));
        if (header->isSortIndicatorShown() && header->sortIndicatorSection() == logical)
            option.sortIndicator = header->sortIndicatorOrder() == Qt::AscendingOrder
                                       ? QStyleOptionHeader::SortDown
                                       : QStyleOptionHeader::SortUp;
        QRect room = header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header);
        if (!option.icon.isNull())
            room.setLeft(room.left() +
                         header->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, header) +
                         header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header));
        QFont font = header->font();
        QVariant const own = model->headerData(logical, orientation, Qt::FontRole);
        if (own.isValid())
            font = qvariant_cast<QFont>(own).resolve(font);
        QFontMetrics const metrics(font);
        int const needed = metrics.horizontalAdvance(caption);
        if (needed > room.width()) {
            cut << QString("\"%1\" needs %2 of %3").arg(caption).arg(needed).arg(room.width());
            continue;
        }
        if (horizontal) {
            // On the grab, within the section's edges where its separators are drawn, the caption is as wide
            // as the style paints it given room: one drawn larger than measured is cut where the section
            // ends.
            QRect const inside = deviceRect(section, ratio, image.size()).adjusted(1, 0, -1, 0);
            auto const [first, last] = inkColumns(image, inside);
            int const painted = std::max(0, last - first + 1);
            int const whole = wholeCaptionWidth(header, option, font, ratio);
            if (painted + qCeil(ratio) < whole)
                cut << QString("\"%1\" painted %2 wide of %3").arg(caption).arg(painted).arg(whole);
        }
    }
    if (cut.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << cut.join("; ").toStdString();
}

// The layout below a widget's parent that holds the widget in its row or column.
inline QLayout* layoutHolding(QLayout* layout, QWidget* widget)
{
    if (!layout)
        return nullptr;
    if (layout->indexOf(widget) >= 0)
        return layout;
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout* holding = layoutHolding(layout->itemAt(i)->layout(), widget))
            return holding;
    return nullptr;
}

// A label that gives way is cut (or emptied) only when its room, with what its row leaves empty beside it,
// is smaller than its whole text.
inline ::testing::AssertionResult cutOnlyForWantOfRoom(TovaElidedLabel* label)
{
    if (label->text() == label->fullText())
        return ::testing::AssertionSuccess();
    int spare = 0;
    auto* const row = qobject_cast<QBoxLayout*>(
        layoutHolding(label->parentWidget() ? label->parentWidget()->layout() : nullptr, label));
    if (row && (row->direction() == QBoxLayout::LeftToRight || row->direction() == QBoxLayout::RightToLeft))
        for (int i = 0; i < row->count(); ++i)
            if (QSpacerItem* spacer = row->itemAt(i)->spacerItem();
                spacer && (spacer->expandingDirections() & Qt::Horizontal))
                spare += spacer->geometry().width();
    int const room = label->contentsRect().width() - 2 * label->margin() + spare;
    // As drawn, the measure the label itself and textFits use: hinted glyphs on a scaled screen are wider.
    int const needed =
        TovaTextMetrics::size(label->font(), label->fullText(), label->devicePixelRatioF()).width();
    if (needed > room)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << '"' << label->text().toStdString() << "\" shown of \"" << label->fullText().toStdString()
           << "\", which needs " << needed << " of a room of " << room << " (" << spare
           << " of it empty beside it)";
}

// Every visible button shows a picture or its whole text and is not blank; every label's, drop-down's,
// tab's and header section's text fits; a bar paints only its shown tabs; the panel's own background is the
// style's.
inline void checkLook(QWidget& top, char const* what, QPoint const& backgroundSpot)
{
    SCOPED_TRACE(what);
    QCoreApplication::processEvents();
    // What the screen shows: the scene is a window of its own inside the panel, which a widget's own grab
    // would leave out.
    QPixmap const shot = top.screen()->grabWindow(top.winId());
    QImage const image = shot.toImage().convertToFormat(QImage::Format_RGB32);
    qreal const ratio = shot.devicePixelRatio();
    EXPECT_DOUBLE_EQ(ratio, top.devicePixelRatioF());
    ASSERT_EQ(image.width(), qRound(top.width() * ratio));
    if (!qEnvironmentVariableIsEmpty(ShotsVariable))
        image.save(
            QDir(qEnvironmentVariable(ShotsVariable)).filePath(QString("%1-%2.png").arg(what).arg(ratio)));

    QPoint const spot = (QPointF(backgroundSpot) * ratio).toPoint();
    EXPECT_EQ(image.pixelColor(spot), QColor(38, 38, 38));

    int buttons = 0;
    for (QAbstractButton* button : top.findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(&top) || shownRect(button, &top).isEmpty())
            continue;
        // A button a sibling covers, or one a scroll area shows only the edge of, is looked at once the
        // user brings it into view.
        QRect const shown = shownRect(button, &top);
        QWidget* const onTop = top.childAt(shown.center());
        if ((onTop != button && !button->isAncestorOf(onTop)) || shown.height() * 2 < button->height() ||
            shown.width() * 2 < button->width())
            continue;
        ++buttons;
        QString const name = button->objectName().isEmpty() ? button->text() : button->objectName();
        SCOPED_TRACE(name.toStdString() + " at " + widgetPath(button, &top));
        bool const icon = !button->icon().isNull() && !button->icon().pixmap(button->iconSize()).isNull();
        // A check box's or radio button's indicator is its picture: a sunken square, drawn in softer
        // shades than a glyph.
        bool const indicator = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
        // A colour swatch's face is its colour, one flat shade.
        if (button->inherits("TovaColorButton"))
            continue;
        EXPECT_TRUE(icon || indicator || !button->text().isEmpty() || styleSheetDrawsPicture(button));
        QRect const rect = deviceRect(shownRect(button, &top), ratio, image.size());
        if (!button->text().isEmpty()) {
            EXPECT_TRUE(textFits(button)) << "at " << rect.x() << ", " << rect.y();
        }
        // A disabled caption is drawn faint on purpose; a caption of a dash or dots has few pixels.
        int const contrast = indicator || !button->isEnabled() ? 25 : 50;
        bool const letters = button->text().count(QRegularExpression("[\\w]")) > 0;
        int const least = button->text().isEmpty() || letters ? 6 : 2;
        EXPECT_GT(markedPixels(image, rect, contrast), int(least * ratio * ratio))
            << "blank at " << rect.x() << ", " << rect.y() << " (" << rect.width() << " x " << rect.height()
            << ")";
    }
    EXPECT_GT(buttons, 0);
    for (QLabel* label : top.findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&top) || shownRect(label, &top).isEmpty())
            continue;
        SCOPED_TRACE(label->text().toStdString() + " at " + widgetPath(label, &top));
        if (auto* const givesWay = qobject_cast<TovaElidedLabel*>(label)) {
            EXPECT_TRUE(cutOnlyForWantOfRoom(givesWay));
        }
        if (!label->text().isEmpty()) {
            EXPECT_TRUE(textFits(label));
        }
    }
    for (QComboBox* box : top.findChildren<QComboBox*>()) {
        if (box->isVisibleTo(&top) && !shownRect(box, &top).isEmpty() && box->count() > 0) {
            SCOPED_TRACE(widgetPath(box, &top));
            // Every item in turn, without telling the panel.
            QSignalBlocker const quiet(box);
            int const current = box->currentIndex();
            for (int i = 0; i < box->count(); ++i) {
                box->setCurrentIndex(i);
                EXPECT_TRUE(textFits(box)) << i;
            }
            box->setCurrentIndex(current);
        }
    }
    // A tab shows its whole caption: the bar gives it at least the caption's width and shows all of it, and
    // paints nothing beside its shown tabs.
    for (QTabBar* bar : top.findChildren<QTabBar*>()) {
        QRect const shownBar = shownRect(bar, &top);
        if (!bar->isVisibleTo(&top) || shownBar.isEmpty())
            continue;
        EXPECT_TRUE(paintsOnlyItsTabs(bar)) << widgetPath(bar, &top);
        for (int i = 0; i < bar->count(); ++i) {
            QString const caption = bar->tabText(i).remove(QLatin1Char('&'));
            QRect const own = bar->tabRect(i);
            // A hidden tab has no caption on the screen; one sized to nothing has none to measure, and what
            // it still paints the grab above finds.
            if (caption.isEmpty() || !bar->isTabVisible(i) || own.width() == 0)
                continue;
            SCOPED_TRACE(caption.toStdString() + " of " + widgetPath(bar, &top));
            QRect const tab(bar->mapTo(&top, own.topLeft()), own.size());
            EXPECT_GE(tab.width(), bar->fontMetrics().horizontalAdvance(caption));
            EXPECT_TRUE(shownBar.contains(tab))
                << "tab " << tab.x() << ", " << tab.y() << " " << tab.width() << " x " << tab.height()
                << " in a bar shown at " << shownBar.x() << ", " << shownBar.y() << " " << shownBar.width()
                << " x " << shownBar.height();
        }
    }
    for (QHeaderView* header : top.findChildren<QHeaderView*>()) {
        QRect const shownHeader = shownRect(header, &top);
        if (!header->isVisibleTo(&top) || shownHeader.isEmpty())
            continue;
        QRect const inHeader = shownHeader.translated(-header->mapTo(&top, QPoint(0, 0)));
        EXPECT_TRUE(captionsWhole(header, inHeader)) << widgetPath(header, &top);
    }
}

} // namespace panellook
