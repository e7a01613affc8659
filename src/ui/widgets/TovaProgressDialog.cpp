#include "ui/widgets/TovaProgressDialog.h"

#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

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
