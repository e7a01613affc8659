#pragma once
// The look a user sees of a window on the screen: every visible button shows a picture or its whole
// text and is not blank, every label's and drop-down's text fits, the window's own background is the
// style's. For the tests that run on a private X display.

#include "ui/widgets/TextFitCheck.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabBar>
#include <gtest/gtest.h>

#include <algorithm>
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
    return int(std::count_if(shades.begin(), shades.end(), [middle, contrast](int s) { return std::abs(s - middle) > contrast; }));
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
    QRegularExpression const classRule("(^|[\\s,}])" + QRegularExpression::escape(widget->metaObject()->className())
                                       + "([:\\s,][^{]*)?\\{[^}]*(background|border)-image");
    if (classRule.match(qApp->styleSheet()).hasMatch())
        return true;
    QString const name = widget->objectName();
    if (name.isEmpty())
        return false;
    QRegularExpression const rule("#" + QRegularExpression::escape(name) + "\\s*\\{[^}]*(background|border)-image");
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

// Every visible button shows a picture or its whole text and is not blank; every label's, drop-down's and
// tab's text fits; the panel's own background is the style's.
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
        image.save(QDir(qEnvironmentVariable(ShotsVariable))
                       .filePath(QString("%1-%2.png").arg(what).arg(ratio)));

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
        if (label->isVisibleTo(&top) && !shownRect(label, &top).isEmpty() && !label->text().isEmpty()) {
            SCOPED_TRACE(label->text().toStdString() + " at " + widgetPath(label, &top));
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
    // A tab shows its whole caption: the bar gives it at least the caption's width and shows all of it.
    for (QTabBar* bar : top.findChildren<QTabBar*>()) {
        QRect const shownBar = shownRect(bar, &top);
        if (!bar->isVisibleTo(&top) || shownBar.isEmpty())
            continue;
        for (int i = 0; i < bar->count(); ++i) {
            QString const caption = bar->tabText(i).remove(QLatin1Char('&'));
            QRect const own = bar->tabRect(i);
            // The mode bar folds the other modes' tabs to nothing: they are not shown.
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
}


} // namespace panellook
