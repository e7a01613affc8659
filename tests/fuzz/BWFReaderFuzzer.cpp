// Feeds arbitrary bytes to the WAV reader as a file, then asks it everything a user of the file would.
#include "audio/BWFReader.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Built once per process, so each input overwrites the same file, while the process id keeps
// parallel runs apart.
const std::string& inputPath()
{
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir && *dir ? dir : "/tmp") + "/pellix-bwf-fuzz-" + std::to_string(getpid()) +
               ".wav";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(inputPath().c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    // Closing flushes the buffered bytes, which must be on disk before the reader opens the path.
    std::fclose(file);

    bwf::BWFReader reader;
    if (!reader.load(QString::fromStdString(inputPath())))
        return 0;
    (void)reader.get_sample_rate();
    (void)reader.get_bits_per_sample();
    (void)reader.get_number_of_channels();
    (void)reader.get_origination_date();
    (void)reader.get_time_reference_low();
    if (auto ixml = reader.get_ixml())
        (void)ixml->tracks.size();
    const unsigned long frames = reader.get_number_of_samples();
    std::vector<unsigned char> buffer(4096);
    // Start, middle, last frame, one past the end and far beyond it. With zero frames the third
    // entry is 0 instead of wrapping around.
    for (const unsigned long start : {0ul, frames / 2, frames ? frames - 1 : 0ul, frames, ~0ul / 2}) {
        // Carries the buffer's capacity in and the byte count out, so it is reset for each read.
        unsigned long amount = buffer.size();
        if (reader.get_samples(start, 1000, buffer.data(), &amount) && amount > buffer.size())
            std::abort(); // never more than the buffer holds
    }
    return 0;
}
