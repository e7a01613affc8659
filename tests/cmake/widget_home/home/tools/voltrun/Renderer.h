#pragma once
#include <QObject>
// Not a widget: a program's worker object.
class Renderer : public QObject
{
};
