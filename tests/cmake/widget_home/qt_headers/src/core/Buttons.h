/*
 * Derives a widget from QDialogButtonBox, itself a QWidget.
 */
#pragma once
#include <QDialogButtonBox>
class Buttons : public QDialogButtonBox
{
};
