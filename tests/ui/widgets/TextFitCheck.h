#pragma once

#include "ui/widgets/TovaDropDown.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QStyleOptionViewItem>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QtMath>

#include <algorithm>
#include <gtest/gtest.h>

// Whether a line's glyphs, not its whole line height, stay inside the room's height once the line is centred
// (or set at the top) in it: a fixed small label may be lower than its font's line and still show every
// glyph.
inline bool inkFitsHeight(QFont const& font, QString const& text, QRect const& room, bool centred)
{
    if (text.contains(QLatin1Char('\n')))
        return false;
    QFontMetrics const metrics(font);
    QRect const ink = metrics.tightBoundingRect(text);
    int const lineTop = centred ? room.top() + (room.height() - metrics.height()) / 2 : room.top();
    int const baseline = lineTop + metrics.ascent();
    return baseline + ink.top() >= room.top() && baseline + ink.bottom() <= room.bottom();
}

// Whether a line's glyphs, not its advance with the side bearings, stay inside the room's width once the line
// is aligned in it: a "+" in a small fixed button shows whole though its advance is a pixel wider than the
// room.
inline bool inkFitsWidth(QFont const& font, QString const& text, QRect const& room, Qt::Alignment alignment)
{
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('&')))
        return false;
    QFontMetrics const metrics(font);
    int const advance = metrics.horizontalAdvance(text);
    QRect const ink = metrics.tightBoundingRect(text);
    int left = room.left();
    if (alignment & Qt::AlignHCenter)
        left += (room.width() - advance) / 2;
    else if (alignment & Qt::AlignRight)
        left = room.right() + 1 - advance;
    return left + ink.left() >= room.left() && left + ink.right() <= room.right();
}

// Whether a button's, a label's or a drop-down's current text is drawn whole: its extent in the widget's own font (the style
// sheet's, once polished) against the room the style leaves it inside the widget's rectangle.
inline ::testing::AssertionResult textFits(QWidget* widget)
{
    widget->ensurePolished();
    QString text;
    QRect room;
    bool centred = true;
    Qt::Alignment alignment = Qt::AlignHCenter;
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        text = button->text();
        QStyleOptionButton option;
        option.initFrom(button);
        option.rect = button->rect();
        option.text = text;
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        if (!button->icon().isNull())
            room.setWidth(room.width() - button->iconSize().width());
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        text = label->text();
        room = label->contentsRect();
        int const margin = label->margin() + (label->indent() > 0 ? label->indent() : 0);
        room.adjust(margin, margin, -margin, -margin);
        centred = (label->alignment() & Qt::AlignVCenter) != 0;
        alignment = label->alignment();
    } else if (auto* box = qobject_cast<QComboBox*>(widget)) {
        // Our drop-down cuts a text it has no room for with an ellipsis, on purpose: what it shows counts.
        auto* const ours = qobject_cast<TovaDropDown*>(box);
        text = ours && !box->isEditable() ? ours->shownText() : box->currentText();
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.rect = box->rect();
        option.currentText = text;
        option.editable = box->isEditable();
        room = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        // The style draws the text a pixel in from each side.
        room.adjust(1, 0, -1, 0);
        alignment = Qt::AlignLeft;
    } else {
        return ::testing::AssertionFailure() << widget->metaObject()->className() << " has no text to fit";
    }
    // Measured where it is drawn: on a scaled screen the glyphs are hinted at the device size.
    qreal const ratio = widget->devicePixelRatioF();
    QFont device = widget->font();
    if (device.pixelSize() > 0)
        device.setPixelSize(qRound(device.pixelSize() * ratio));
    else
        device.setPointSizeF(device.pointSizeF() * ratio);
    QSize logical = QFontMetrics(widget->font()).size(Qt::TextShowMnemonic, text);
    QSize drawn = QFontMetrics(device).size(Qt::TextShowMnemonic, text) / ratio;
    // A label that wraps its words needs the height of its lines at its width, and no word wider than that.
    auto* const wrapping = qobject_cast<QLabel*>(widget);
    bool const wraps = wrapping && wrapping->wordWrap() && room.width() > 0;
    if (wraps) {
        int const flags = Qt::TextWordWrap | Qt::TextShowMnemonic;
        logical =
            QFontMetrics(widget->font()).boundingRect(QRect(0, 0, room.width(), 1 << 20), flags, text).size();
        drawn = QFontMetrics(device)
                    .boundingRect(QRect(0, 0, qFloor(room.width() * ratio), 1 << 20), flags, text)
                    .size() /
                ratio;
    }
    QSize const needed = logical.expandedTo(drawn);
    QRect const deviceRoom(room.topLeft() * ratio, room.size() * ratio);
    bool const heightFits =
        needed.height() <= room.height() || (!wraps && inkFitsHeight(widget->font(), text, room, centred) &&
                                             inkFitsHeight(device, text, deviceRoom, centred));
    bool const widthFits =
        needed.width() <= room.width() || (!wraps && inkFitsWidth(widget->font(), text, room, alignment) &&
                                           inkFitsWidth(device, text, deviceRoom, alignment));
    if (widthFits && heightFits)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << '"' << text.toStdString() << "\" of " << widget->objectName().toStdString()
                                         << " needs " << needed.width() << " x " << needed.height() << ", has "
                                         << room.width() << " x " << room.height();
}

// Whether an item view's entry shows its text whole on one line: the single-line size its delegate asks
// for, in the view's polished font, against the part of the entry's rectangle the viewport shows.
inline ::testing::AssertionResult itemTextFits(QAbstractItemView* view, QModelIndex const& index)
{
    view->ensurePolished();
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.font = view->font();
    option.fontMetrics = QFontMetrics(view->font());
    option.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(16, 16);
    QSize const needed = view->itemDelegate(index)->sizeHint(option, index);
    // What the viewport shows of it across: a list lays an entry out at its own width however narrow it is.
    QRect room = view->visualRect(index);
    room.setLeft(std::max(room.left(), 0));
    room.setRight(std::min(room.right(), view->viewport()->width() - 1));
    if (needed.width() <= room.width() && room.height() < 2 * option.fontMetrics.height())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << '"' << index.data().toString().toStdString() << "\" needs "
                                         << needed.width() << " x " << needed.height() << ", has " << room.width()
                                         << " x " << room.height();
}
