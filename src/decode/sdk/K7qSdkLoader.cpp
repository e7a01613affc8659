/*
 * Finds the running program's folder through /proc and initialises the SDK from it, keeping the
 * result code for the caller to test.
 */
#include "decode/sdk/K7qSdkLoader.h"

#include "decode/sdk/Sdk.h"

#include <climits>
#include <cstdio>
#include <unistd.h>

std::string K7qSdkLoader::executableFolder()
{
    char buffer[PATH_MAX + 1] = {0};
    ssize_t const length = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    if (length <= 0)
        return {};
    // readlink writes no terminator, so the returned length bounds the text. "/opt/app/tool"
    // yields "/opt/app"; "/tool" yields an empty string, as a failed read does.
    std::string path(buffer, std::size_t(length));
    std::size_t const slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

K7qSdkLoader::K7qSdkLoader() : m_status(K7QSDK::InitializeSdk(executableFolder().c_str(), ComponentSet)) {}

int K7qSdkLoader::reportFailure() const
{
    std::printf("K7QSDK Initialization failed with code %d. Exiting.", m_status);
    // The message has no newline, so it is flushed explicitly before the SDK is released.
    std::fflush(stdout);
    K7QSDK::FinalizeSdk();
    return m_status;
}
