/*
 * Makes Panel a widget by way of QFrame, in a .hpp header.
 */
#pragma once

#include <QFrame>

class Panel : public QFrame
{
};
