#pragma once

#include "ui/widgets/TovaPanelBase.h"

#include <QObject>

// The base list as clang-format wraps a long one.
class Panel
    : public QObject
    , public TovaPanelBase
{
};
