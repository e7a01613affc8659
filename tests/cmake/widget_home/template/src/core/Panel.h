/*
 * Derives a class template from QDialog, with the template head on the class line.
 */
#pragma once

#include <QDialog>

template <typename Value> class Panel : public QDialog
{
    Value value;
};
