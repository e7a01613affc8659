#include "ui/widgets/TovaDialog.h"

#include "ui/widgets/TovaApplicationStyle.h"
#include "ui/widgets/TovaWidgetFactory.h"

TovaDialog::TovaDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent ? parent : TovaWidgetFactory::getAppWidget(), flags)
{
    TovaApplicationStyle::ensureApplied();
}

void TovaDialog::setFixedSize()
{
    adjustSize();
    QSize const natural = size();
    setMinimumSize(natural);
    setMaximumSize(natural);
}
