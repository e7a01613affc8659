#pragma once

#include <string>

// Binds the raw-clip SDK from the folder of the running program at construction; shared by the programs
// that decode.
class K7qSdkLoader
{
public:
    // The optional SDK components the application asks for.
    static constexpr unsigned ComponentSet = 1671242; // 0x19804A

    K7qSdkLoader();
    // 0 when the SDK is bound.
    int status() const { return m_status; }
    // For a program that cannot start without the SDK: prints the failure on standard output, releases
    // the SDK and answers the status as the exit code.
    int reportFailure() const;
    static std::string executableFolder();

private:
    int m_status;
};
