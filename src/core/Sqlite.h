#pragma once

// Versions of the SQLite library the program runs with.
class Sqlite
{
public:
    // The version text of the linked library (not of the header the program was built with).
    static char const* version();
    static char const* libversion();
    static char const* sourceid();
    static int libversionNumber();
    static int threadsafe();
};
