/*
 * Supplies a QFrame base, so a class derived from it is a QWidget too.
 */
#pragma once

#include <QFrame>

class TovaPanelBase : public QFrame
{
};
