/*
 * Paints and measures items made of a check box, a decoration and a text. Painting first sizes the
 * enabled parts at the origin, lets the base class's doLayout() place them, then draws them from
 * back to front and ends with the subclass's overlay; the size hint runs the same parts through
 * doLayout() in its hint mode. Text bounds, laid-out texts and elided strings are kept in hashes
 * that const methods fill without a lock, so a delegate has to stay on one thread. A kept result
 * is right only while its key names everything the result depends on.
 */
#include "ui/widgets/FlexibleItemDelegate.h"

#include <QApplication>
#include <QDateTime>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Names kept per delegate: a few screens' worth, let go of all at once when full.
constexpr int KeptNames = 1024;

// Lays out `layout` in lines `lineWidth` wide, one under the other; answers the size the lines take.
QSizeF layOutLines(QTextLayout& layout, int lineWidth)
{
    qreal height = 0;
    qreal widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, height));
        height += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return {widest, height};
}

QString withLineSeparators(QString text)
{
    // QTextLayout breaks a line at the separator character but not at a newline.
    return text.replace(QLatin1Char('\n'), QChar::LineSeparator);
}

// Each line elided on its own, as a name of several lines shows.
QString elidedLines(QString const& text, QFontMetrics const& metrics, Qt::TextElideMode mode, int width)
{
    // Expects line separators, which displayText() has already put in place of newlines.
    QStringList lines = text.split(QChar::LineSeparator);
    for (QString& line : lines)
        line = metrics.elidedText(line, mode, width);
    return lines.join(QChar::LineSeparator);
}

int nameMargin(QStyleOptionViewItem const& option)
{
    QWidget const* const widget = option.widget;
    QStyle const* const style = widget ? widget->style() : QApplication::style();
    // The same margin the base class reserves beside the text in its own layout. A style metric of
    // 2 gives 3 pixels a side, so a rectangle 100 wide leaves 94 for the text.
    return style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
}

} // namespace

FlexibleItemDelegate::FlexibleItemDelegate(QObject* parent) : QItemDelegate(parent) {}

QString FlexibleItemDelegate::displayText(QVariant const& value, QLocale const& locale)
{
    // Switches on an int because some QMetaType values, such as Float, have no enumerator in
    // QVariant::Type.
    switch (static_cast<int>(value.type())) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return locale.toString(value.toLongLong());
    // Unsigned values take their own path, so those above the signed 64-bit maximum do not turn
    // negative.
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return locale.toString(value.toULongLong());
    case QMetaType::Double:
        return locale.toString(value.toDouble(), 'g', 10);
    case QMetaType::Float:
        // Six digits are about what a float holds: 0.1f shows as 0.1, where ten digits would show
        // 0.1000000015.
        return locale.toString(value.toFloat(), 'g', 6);
    case QMetaType::QDate:
        return locale.toString(value.toDate(), QLocale::ShortFormat);
    case QMetaType::QTime:
        return locale.toString(value.toTime(), QLocale::ShortFormat);
    case QMetaType::QDateTime: {
        QDateTime const dateTime = value.toDateTime();
        return locale.toString(dateTime.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
               locale.toString(dateTime.time(), QLocale::ShortFormat);
    }
    default:
        return value.toString().replace(QLatin1Char('\n'), QChar::LineSeparator);
    }
}

void FlexibleItemDelegate::paint(QPainter* painter, QStyleOptionViewItem const& option,
                                 QModelIndex const& index) const
{
    QStyleOptionViewItem opt = setOptions(index, option);
    // The untouched rectangle is kept for the clip and for drawExtra(), which may paint in the
    // border taken off below. With an extra size of 10 x 6, an item of 200 x 40 leaves 180 x 34
    // for its parts.
    QRect const full = opt.rect;
    opt.rect.setLeft(opt.rect.left() + m_extraSize.width());
    opt.rect.setRight(opt.rect.right() - m_extraSize.width());
    opt.rect.setBottom(opt.rect.bottom() - m_extraSize.height());

    painter->save();
    if (hasClipping()) {
        painter->setClipRect(full);
    }

    QRect decorationRect;
    QPixmap pixmap;
    QVariant const decorationValue = index.data(m_decorationRole);
    if (m_decorationEnabled && decorationValue.isValid()) {
        pixmap = decoration(opt, decorationValue);
        // Only the size matters here; doLayout() moves the rectangle to its place. A part that is
        // disabled or has no value keeps an empty one.
        decorationRect = QRect(QPoint(0, 0), pixmap.size());
    }

    QString text;
    QRect textRect;
    QVariant const textValue = index.data(m_textRole);
    if (m_textEnabled && textValue.isValid() && !textValue.isNull()) {
        text = displayText(textValue, opt.locale);
        bool const wrap = opt.features & QStyleOptionViewItem::WrapText;
        QRect bounds = opt.rect;
        // Wide enough that no text wraps, yet far enough below the int maximum that adding margins
        // to it does not overflow.
        int const unlimited = 0x7fffffff / 4;
        switch (opt.decorationPosition) {
        case QStyleOptionViewItem::Left:
        case QStyleOptionViewItem::Right:
            bounds.setWidth(wrap && bounds.isValid() ? bounds.width() : unlimited);
            break;
        case QStyleOptionViewItem::Top:
        case QStyleOptionViewItem::Bottom:
            // Text above or below the decoration wraps at the decoration's width, not the item's:
            // under an icon 48 wide, it wraps at 48.
            bounds.setWidth(wrap ? decorationRect.width() : unlimited);
            break;
        }
        textRect = nameRectangle(painter, bounds, opt.font, text);
    }

    Qt::CheckState checkState = Qt::Unchecked;
    QRect checkRect;
    QVariant const checkValue = index.data(m_checkStateRole);
    if (m_checkboxEnabled && checkValue.isValid()) {
        checkState = static_cast<Qt::CheckState>(checkValue.toInt());
        checkRect = doCheck(opt, opt.rect, checkValue);
    }

    // Needs the sizes of all three parts, and replaces them with their final places inside the
    // reduced rectangle.
    doLayout(opt, &checkRect, &decorationRect, &textRect, false);

    drawBackground(painter, opt, index);
    if (m_checkboxEnabled) {
        drawCheck(painter, opt, checkRect, checkState);
    }
    if (m_decorationEnabled) {
        drawDecoration(painter, opt, decorationRect, pixmap);
    }
    if (m_textEnabled) {
        drawDisplay(painter, opt, textRect, text);
    }

    opt.rect = full;
    drawExtra(painter, opt, index, checkRect, decorationRect, textRect);
    painter->restore();
}

QSize FlexibleItemDelegate::sizeHint(QStyleOptionViewItem const& option, QModelIndex const& index) const
{
    QVariant const hint = index.data(Qt::SizeHintRole);
    // A hint from the model is final: neither the parts nor the extra size are added to it.
    if (hint.isValid()) {
        return hint.toSize();
    }
    QRect decorationRect = m_decorationEnabled ? decorationHintRect(option, index) : QRect();
    QRect textRect = m_textEnabled ? rect(option, index, m_textRole) : QRect();
    QRect checkRect = m_checkboxEnabled ? rect(option, index, m_checkStateRole) : QRect();
    doLayout(option, &checkRect, &decorationRect, &textRect, true);
    // Uniting skips null rectangles, so parts switched off add nothing. Parts covering 120 x 40
    // with an extra size of 10 x 6 give 130 x 46.
    QRect const all = decorationRect | textRect | checkRect;
    return {all.width() + m_extraSize.width(), all.height() + m_extraSize.height()};
}

template <typename Value>
void FlexibleItemDelegate::keep(QHash<NameKey, Value>& cache, NameKey const& key, Value const& value) const
{
    // Emptying the hash invalidates iterators and references into it, which is why the lookups
    // return their values by copy.
    if (cache.size() >= KeptNames)
        cache.clear();
    cache.insert(key, value);
}

QRect FlexibleItemDelegate::nameRectangle(QPainter* painter, QRect const& bounds, QFont const& font,
                                          QString const& text) const
{
    // Height and flags stay 0, as the bounds depend on the width alone; whether the text wraps is
    // already expressed in that width.
    NameKey const key{text, font, bounds.width(), 0, 0};
    auto const found = m_nameRectangles.constFind(key);
    if (found != m_nameRectangles.constEnd())
        return found.value();
    ++m_nameLayouts;
    QRect const rect = textRectangle(painter, bounds, font, text);
    keep(m_nameRectangles, key, rect);
    return rect;
}

FlexibleItemDelegate::LaidOutName FlexibleItemDelegate::laidOutName(QStyleOptionViewItem const& option,
                                                                   QRect const& textRect, QString const& text) const
{
    bool const wrap = option.features & QStyleOptionViewItem::WrapText;
    Qt::Alignment const alignment = QStyle::visualAlignment(option.direction, option.displayAlignment);
    // Packs the layout settings into separate bits: alignment below bit 16, wrapping at 16,
    // right-to-left at 17, the elide mode from 18. Left and vertically centred (0x81), wrapped and
    // elided right gives 0x50081. Colours are left out because the pen is applied at drawing time,
    // so selecting an item reuses its layout.
    int const flags = int(alignment) | (wrap ? 1 << 16 : 0) | (option.direction == Qt::RightToLeft ? 1 << 17 : 0) |
                      (int(option.textElideMode) << 18);
    NameKey const key{text, option.font, textRect.width(), textRect.height(), flags};
    auto const found = m_laidOutNames.constFind(key);
    if (found != m_laidOutNames.constEnd())
        return found.value();

    ++m_nameLayouts;
    QTextOption textOption;
    textOption.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::ManualWrap);
    textOption.setTextDirection(option.direction);
    textOption.setAlignment(alignment);
    LaidOutName name;
    name.layout = std::make_shared<QTextLayout>();
    name.layout->setTextOption(textOption);
    name.layout->setFont(option.font);
    name.layout->setText(withLineSeparators(text));
    name.size = layOutLines(*name.layout, textRect.width());
    // The full text is tried first and elided only if it does not fit. Eliding works per
    // separator-delimited line, so a paragraph that wrapped into three lines too tall for the
    // place comes back as one shortened line. Many explicit lines can still be too tall
    // afterwards.
    if (textRect.width() < name.size.width() || textRect.height() < name.size.height()) {
        name.layout->setText(elidedLines(text, option.fontMetrics, option.textElideMode, textRect.width()));
        name.size = layOutLines(*name.layout, textRect.width());
    }
    keep(m_laidOutNames, key, name);
    return name;
}

QString FlexibleItemDelegate::elidedText(QString const& text, QFontMetrics const& metrics, QFont const& font,
                                         int width) const
{
    // The font stands in for the metrics in the key, so metrics of another font would leave a
    // wrong string in the hash.
    NameKey const key{text, font, width, 0, 0};
    auto const found = m_elidedTexts.constFind(key);
    if (found != m_elidedTexts.constEnd())
        return found.value();
    ++m_nameLayouts;
    QString const elided = metrics.elidedText(text, Qt::ElideRight, width);
    keep(m_elidedTexts, key, elided);
    return elided;
}

void FlexibleItemDelegate::drawDisplay(QPainter* painter, QStyleOptionViewItem const& option, QRect const& rect,
                                       QString const& text) const
{
    QPalette::ColorGroup group = (option.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(option.state & QStyle::State_Active))
        group = QPalette::Inactive;
    if (option.state & QStyle::State_Selected) {
        // Filled before the check for empty text, so a selected item with an empty text still
        // shows its highlight.
        painter->fillRect(rect, option.palette.brush(group, QPalette::Highlight));
        painter->setPen(option.palette.color(group, QPalette::HighlightedText));
    } else {
        painter->setPen(option.palette.color(group, QPalette::Text));
    }
    if (text.isEmpty())
        return;
    if (option.state & QStyle::State_Editing) {
        painter->save();
        painter->setPen(option.palette.color(group, QPalette::Text));
        // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's width and
        // height, hence the -1.
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }

    int const margin = nameMargin(option);
    QRect const textRect = rect.adjusted(margin, 0, -margin, 0);
    LaidOutName const name = laidOutName(option, textRect, text);
    // As wide as the place but only as tall as the text, so alignedRect() decides the vertical
    // position and the layout's own alignment the horizontal one. Text 16 high, centred in 40,
    // starts 12 down.
    QSize const size(textRect.width(), int(name.size.height()));
    QRect const placed = QStyle::alignedRect(option.direction, option.displayAlignment, size, textRect);
    // A name wider or taller than its place even once elided is cut at its edges.
    bool const overflows = textRect.width() < name.size.width() || textRect.height() < name.size.height();
    // With clipping on, paint() has already limited the painter to the item.
    if (!hasClipping() && overflows) {
        painter->save();
        painter->setClipRect(placed);
        name.layout->draw(painter, placed.topLeft(), QVector<QTextLayout::FormatRange>(), placed);
        painter->restore();
        return;
    }
    name.layout->draw(painter, placed.topLeft(), QVector<QTextLayout::FormatRange>(), placed);
}

QRect FlexibleItemDelegate::decorationHintRect(QStyleOptionViewItem const& option, QModelIndex const& index) const
{
    return rect(option, index, m_decorationRole);
}

void FlexibleItemDelegate::drawExtra(QPainter*, QStyleOptionViewItem const&, QModelIndex const&, QRect const&,
                                     QRect const&, QRect const&) const
{
}
