#include "ui/widgets/TovaWidgetFactory.h"

#include <QApplication>
#include <QFileDialog>
#include <QPushButton>

QPushButton* TovaWidgetFactory::newPushButton(QString const& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QString TovaWidgetFactory::getSaveFileName(QString const& caption, QString const& directory,
                                           QString const& filter, QString* selectedFilter, int options)
{
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, directory, filter,
                                        selectedFilter, QFileDialog::Options(options));
}
