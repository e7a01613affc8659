// Feeds arbitrary bytes to the legacy look sidecar reader and checks what it promises of the settings.
#include "FuzzInputFile.h"

#include "clip/kinds/TlqReader.h"
#include "decode/sdk/k7qsdk_abi.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    static std::string const path = fuzzing::temporaryPath("look.tlq");
    if (!fuzzing::writeFile(path, data, size))
        return 0;
    K7QSDK::ImageProcessingSettings settings;
    K7QSDK::ImageProcessingSettings const before = settings;
    unsigned long in = 7;
    unsigned long out = 9;
    if (!TlqReader::readTlqFile(path.c_str(), &settings, in, out)) {
        // A refused file leaves everything as passed.
        if (in != 7 || out != 9 || std::memcmp(&settings, &before, sizeof settings) != 0)
            std::abort();
    }
    return 0;
}
