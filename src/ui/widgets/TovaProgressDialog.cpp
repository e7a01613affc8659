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
    QWidget* const active = QApplication::activeWindow();
    // The window the user works in, which is not the parent: most boxes are the desktop's children.
    if (visible && !isVisible())
        mKeyboardWindow = active != this ? active : nullptr;
    bool const handBack = !visible && isVisible() && (active == this || !active);
    QProgressDialog::setVisible(visible);
    // Not every platform gives the keyboard back once the box is gone (the offscreen one, X without a window
    // manager): the user's next shortcut, a second Ctrl+S, would then reach no window.
    if (handBack && mKeyboardWindow && mKeyboardWindow->isVisible())
        mKeyboardWindow->activateWindow();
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
