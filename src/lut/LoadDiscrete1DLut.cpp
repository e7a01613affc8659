/*
 * Reads a text table that gives one value per line into a cache entry. The LUT: line sets how many
 * channels and entries follow and takes the table, and the values then fill it in file order,
 * which is already the order the table is stored in. A single channel is copied into the other two
 * at the end, so a successful read leaves three filled channels. The entry is usable only when the
 * code returned is LUTLoaderErrorNone.
 */
#include "imaging/core/DemosaicCache.h"
#include "lut/LUTLoader.h"
#include "lut/LutFileSupport.h"

#include <algorithm>
#include <sstream>
#include <string>

namespace LUTLoader {

namespace {

// Values come channel after channel. Entry i stands for input i / (N - 1) and codes run to N - 1, as the
// other readers of the format take them (dividing by N would leave an identity file short of full scale),
// so values are stored divided by N - 1; the loader respaces the table for the components.
LUTLoaderError readDiscrete(boost::shared_ptr<ZarnImageProcessing::LUT1DCacheStore> entry,
                            ZarnImageProcessing::CpuMemoryPool* pool, std::string path)
{
    support::LutTextLines lines;
    if (!entry || !lines.open(path))
        return LUTLoaderErrorCouldNotLoad;
    bool header = false;
    int channels = 0;
    int size = 0;
    int count = 0;
    std::string line;
    while (lines.next(line)) {
        support::LineStream in(line);
        std::string word;
        in >> word;
        if (word == "LUT:") {
            long long c = 0;
            long long n = 0;
            in >> c >> n;
            // Missing or unreadable numbers leave 0 and are refused here, so the product of
            // channels and entries stays at most 3 * 65536.
            if ((c != 1 && c != 3) || n < 1 || n > support::kMax1DEntries)
                return support::refuseLine(*entry, LUTLoaderErrorInvalidLUTSize, lines.lineNumber(),
                                           "gives no 1 or 3 channels of 1 to 65536 entries");
            if (!support::takeTable(*entry, pool, static_cast<int>(n)))
                return LUTLoaderErrorCouldNotLoad;
            header = true;
            channels = static_cast<int>(c);
            size = static_cast<int>(n);
            count = 0;
            continue;
        }
        support::LineStream data(line);
        float value = 0.0f;
        if (!support::readNumber(data, value))
            return support::refuseLine(*entry, LUTLoaderErrorInvalidFile, lines.lineNumber(),
                                       "holds " + support::entryFault(line, 1) + " where a value belongs");
        if (!header)
            return support::refuseLine(*entry, LUTLoaderErrorInvalidLUTSize, lines.lineNumber(),
                                       "holds a value before any LUT: line");
        if (count >= channels * size)
            break;
        // With 1024 entries the code 1023 is stored as 1.0 and 0 as 0.0; a table of one entry is
        // divided by 1 rather than by 0.
        entry->table.get()[count++] = value / static_cast<float>(size > 1 ? size - 1 : 1);
    }
    if (!header)
        return support::refuse(*entry, LUTLoaderErrorInvalidLUTSize, "it has no LUT: line");
    if (count != channels * size)
        return support::refuse(*entry, LUTLoaderErrorInvalidFile,
                               "it holds " + std::to_string(count) + " values where its LUT: line gives " +
                                   std::to_string(channels * size));
    // takeTable reserved three channels whatever the header gave, so the copies to size and 2 *
    // size stay inside the table and do not overlap their source.
    if (channels == 1) {
        float* table = entry->table.get();
        std::copy(table, table + size, table + size);
        std::copy(table, table + size, table + 2 * size);
    }
    return LUTLoaderErrorNone;
}

} // namespace

LUTLoaderError LoadDiscrete1DLut(boost::shared_ptr<ZarnImageProcessing::LUT1DCacheStore> entry,
                                 ZarnImageProcessing::CpuMemoryPool* pool, std::string path)
{
    return support::refusingThrown(entry.get(), [&] { return readDiscrete(entry, pool, path); });
}

} // namespace LUTLoader
