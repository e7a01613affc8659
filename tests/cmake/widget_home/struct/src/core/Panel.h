/*
 * Derives a widget declared as a struct directly from QWidget.
 */
#pragma once

#include <QWidget>

struct Panel : public QWidget
{
};
