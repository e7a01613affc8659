#pragma once

#include <QObject>

// Neither a widget nor derived from one: a plain object, a friend and a qualified forward name.
class Model final
    : public QObject
{
    friend class Other::Panel;
};
enum class Kind : int
{
    Widget,
};
