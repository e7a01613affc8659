#pragma once

#include <QString>

// The system description texts of the start-up banner and the sidecar creator.
class SysInfo
{
public:
    static QString GetSystemInformation();
    static QString GetOSInformation();
    // The machine's serial number as the firmware reports it; empty when it is not readable.
    static QString hardwareSerialNumber();
};
