/*
 * Translates key events into bin actions and builds the style sheet for the background picture,
 * holding no state of its own.
 */
#include "ui/bins/BinView.h"

#include <QKeyEvent>

BinView::Key BinView::keyOf(QKeyEvent const& event)
{
    int const key = event.key();
    if (key >= Qt::Key_0 && key <= Qt::Key_5) {
        bool ok = false;
        // Text that is not a decimal number gives rating 0.
        int const rating = event.text().toInt(&ok, 10);
        return {Key::Rating, ok ? rating : 0};
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return {(event.modifiers() & Qt::ControlModifier) ? Key::Open : Key::Rename, 0};
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace)
        return {Key::Delete, 0};
    return {};
}

QString BinView::importBackgroundStyle(QString const& viewClass, bool shown)
{
    if (!shown)
        return viewClass + QStringLiteral(" {background-image: none;}");
    // The class name serves as the selector, which limits the picture to widgets of that class and
    // its subclasses.
    return viewClass + QStringLiteral(" {background-image: url(:/images/file_browser/import_background); "
                                      "background-repeat: no-repeat; background-position: center; "
                                      "background-attachment: fixed;}");
}
