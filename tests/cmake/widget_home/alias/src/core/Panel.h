/*
 * Reaches QWidget through the alias Base, which Panel names as its base.
 */
#pragma once
#include <QWidget>
using Base = QWidget;
class Panel : public Base
{
};
