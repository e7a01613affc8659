#include "ui/widgets/FlexibleItemDelegate.h"

#include <QDateTime>
#include <QPainter>

FlexibleItemDelegate::FlexibleItemDelegate(QObject* parent) : QItemDelegate(parent) {}

QString FlexibleItemDelegate::displayText(QVariant const& value, QLocale const& locale)
{
    switch (static_cast<int>(value.type())) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return locale.toString(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return locale.toString(value.toULongLong());
    case QMetaType::Double:
        return locale.toString(value.toDouble(), 'g', 10);
    case QMetaType::Float:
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
        decorationRect = QRect(QPoint(0, 0), pixmap.size());
    }

    QString text;
    QRect textRect;
    QVariant const textValue = index.data(m_textRole);
    if (m_textEnabled && textValue.isValid() && !textValue.isNull()) {
        text = displayText(textValue, opt.locale);
        bool const wrap = opt.features & QStyleOptionViewItem::WrapText;
        QRect bounds = opt.rect;
        int const unlimited = 0x7fffffff / 4;
        switch (opt.decorationPosition) {
        case QStyleOptionViewItem::Left:
        case QStyleOptionViewItem::Right:
            bounds.setWidth(wrap && bounds.isValid() ? bounds.width() : unlimited);
            break;
        case QStyleOptionViewItem::Top:
        case QStyleOptionViewItem::Bottom:
            bounds.setWidth(wrap ? decorationRect.width() : unlimited);
            break;
        }
        textRect = textRectangle(painter, bounds, opt.font, text);
    }

    Qt::CheckState checkState = Qt::Unchecked;
    QRect checkRect;
    QVariant const checkValue = index.data(m_checkStateRole);
    if (m_checkboxEnabled && checkValue.isValid()) {
        checkState = static_cast<Qt::CheckState>(checkValue.toInt());
        checkRect = doCheck(opt, opt.rect, checkValue);
    }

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
    if (hint.isValid()) {
        return hint.toSize();
    }
    QRect decorationRect = m_decorationEnabled ? decorationHintRect(option, index) : QRect();
    QRect textRect = m_textEnabled ? rect(option, index, m_textRole) : QRect();
    QRect checkRect = m_checkboxEnabled ? rect(option, index, m_checkStateRole) : QRect();
    doLayout(option, &checkRect, &decorationRect, &textRect, true);
    QRect const all = decorationRect | textRect | checkRect;
    return {all.width() + m_extraSize.width(), all.height() + m_extraSize.height()};
}

QRect FlexibleItemDelegate::decorationHintRect(QStyleOptionViewItem const& option, QModelIndex const& index) const
{
    return rect(option, index, m_decorationRole);
}

void FlexibleItemDelegate::drawExtra(QPainter*, QStyleOptionViewItem const&, QModelIndex const&, QRect const&,
                                     QRect const&, QRect const&) const
{
}
