/*
 * Reaches QFrame through two chained typedefs, Boxed and then FrameBase.
 */
#pragma once
#include <QFrame>
typedef QFrame FrameBase;
typedef FrameBase Boxed;
class Framed : public Boxed
{
};
