#include "ui/widgets/TovaProgressDialog.h"

#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QApplication>

namespace {

TovaPushButton* newCancelButton()
{
    auto* button = new TovaPushButton(QStringLiteral("Cancel"));
    button->setStyleSheet(QStringLiteral("QPushButton { padding: 10px; margin: 5px; }"));
    return button;
}

QWidget* orAppWidget(QWidget* parent)
{
    return parent ? parent : TovaWidgetFactory::getAppWidget();
}

} // namespace

TovaProgressDialog::TovaProgressDialog(QWidget* parent) : QProgressDialog(orAppWidget(parent))
{
    setCancelButton(newCancelButton());
}

TovaProgressDialog::TovaProgressDialog(QString const& labelText, QString const& cancelButtonText, int minimum,
                                       int maximum, QWidget* parent)
    : QProgressDialog(labelText, cancelButtonText, minimum, maximum, orAppWidget(parent))
{
    setCancelButton(newCancelButton());
}

TovaProgressDialog::~TovaProgressDialog()
{
    // Hidden while this class is whole, so that its window gets the keyboard back.
    if (isVisible())
        hide();
}

void TovaProgressDialog::setVisible(bool visible)
{
    QWidget* const below = parentWidget() ? parentWidget()->window() : nullptr;
    // The box's own activation may still be on its way (it is asked for at the show and comes with the
    // window system's next events): the window below asks after it, and so has the keyboard last.
    QWidget* const active = QApplication::activeWindow();
    bool const handBack = !visible && isVisible() && (active == this || active == below || !active);
    QProgressDialog::setVisible(visible);
    // Not every platform gives the keyboard back once the box is gone (the offscreen one, X without a window
    // manager): the user's next shortcut, a second Ctrl+S, would then reach no window.
    if (handBack && below && below->isVisible())
        below->activateWindow();
}

TovaScrollingProgressDialog::TovaScrollingProgressDialog(QWidget* parent)
    : ScrollingProgressDialog(orAppWidget(parent))
{
    setCancelButton(newCancelButton());
}

TovaScrollingProgressDialog::TovaScrollingProgressDialog(QString const& labelText,
                                                         QString const& cancelButtonText, int minimum,
                                                         int maximum, QWidget* parent)
    : ScrollingProgressDialog(labelText, cancelButtonText, minimum, maximum, orAppWidget(parent))
{
    setCancelButton(newCancelButton());
}
