#pragma once

#include <QString>

// Process-wide settings of the metadata sidecar writer.
class VmkConfig
{
public:
    // The creator text that every sidecar written afterwards carries; set once at start-up.
    static void setCreator(QString const& creator);
    static QString getCreator();
};
