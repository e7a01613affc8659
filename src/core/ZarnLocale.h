#pragma once

// Numbers are formatted and parsed with "." as the decimal point whatever the user's locale.
class ZarnLocale
{
public:
    // Puts the C library, the standard library and Qt on the C locale.
    static void InitWithCLocale();
};
