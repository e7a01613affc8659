/*
 * Builds a new central widget as a row: left panel, middle column, right panel, with an empty
 * "ViewerArea" on top of the column. Null panels are left out, and only the middle stretches, so
 * it takes the spare width.
 */
#include "ui/mainwindow/TovaMainWindow.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

void TovaMainWindow::setSidePanels(QWidget* left, QWidget* right, QWidget* bottom)
{
    auto* central = new QWidget;
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* middle = new QVBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    // The viewer's place until the viewer joins the window.
    auto* viewerArea = new QWidget;
    viewerArea->setObjectName(QStringLiteral("ViewerArea"));
    middle->addWidget(viewerArea, 1);
    if (bottom)
        middle->addWidget(bottom);
    if (left)
        row->addWidget(left);
    row->addLayout(middle, 1);
    if (right)
        row->addWidget(right);
    setCentralWidget(central);
}
