#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <gtest/gtest.h>

// Whether a button's, a label's or a drop-down's current text is drawn whole: its extent in the widget's own font (the style
// sheet's, once polished) against the room the style leaves it inside the widget's rectangle.
inline ::testing::AssertionResult textFits(QWidget* widget)
{
    widget->ensurePolished();
    QString text;
    QRect room;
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
    } else if (auto* box = qobject_cast<QComboBox*>(widget)) {
        text = box->currentText();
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
    if (needed.width() <= room.width() && needed.height() <= room.height())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << '"' << text.toStdString() << "\" of " << widget->objectName().toStdString()
                                         << " needs " << needed.width() << " x " << needed.height() << ", has "
                                         << room.width() << " x " << room.height();
}
