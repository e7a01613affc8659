#pragma once

#include <QString>

// Process-wide settings of the metadata sidecar writer.
class VmkConfig
{
public:
    // The creator text that every sidecar written afterwards carries.
    static void setCreator(QString const& creator);
    static QString creator();
};
