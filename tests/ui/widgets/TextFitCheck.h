#pragma once

#include "ui/widgets/TovaDropDown.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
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

// Whether a button's, a label's or a drop-down's current text is drawn whole: its extent in the widget's own font (the style
// sheet's, once polished) against the room the style leaves it inside the widget's rectangle.
inline ::testing::AssertionResult textFits(QWidget* widget)
{
    widget->ensurePolished();
    QString text;
    QRect room;
    bool centred = true;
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
    QSize const logical = QFontMetrics(widget->font()).size(Qt::TextShowMnemonic, text);
    QSize const drawn = QFontMetrics(device).size(Qt::TextShowMnemonic, text) / ratio;
    QSize const needed = logical.expandedTo(drawn);
    bool const heightFits = needed.height() <= room.height()
                            || (inkFitsHeight(widget->font(), text, room, centred)
                                && inkFitsHeight(device, text, QRect(room.topLeft() * ratio, room.size() * ratio), centred));
    if (needed.width() <= room.width() && heightFits)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << '"' << text.toStdString() << "\" of " << widget->objectName().toStdString()
                                         << " needs " << needed.width() << " x " << needed.height() << ", has "
                                         << room.width() << " x " << room.height();
}
