/*
 * Reads a text table headed by a LUT_1D_SIZE line into a cache entry, one line at a time. The size
 * line takes the table from the pool, and the lines of three numbers after it fill one entry each,
 * so the size has to come before them. The return code decides whether the entry is usable: a
 * refusal part way down leaves a table that is only partly filled. Refusals that go through
 * refuseLine or refuse also leave their reason in the entry.
 */
#include "imaging/core/DemosaicCache.h"
#include "lut/LUTLoader.h"
#include "lut/LutFileSupport.h"

#include <locale>
#include <sstream>
#include <string>

namespace LUTLoader {

namespace {

// Entries are stored raw: entry i stands for input i / (N - 1).
LUTLoaderError readCube(boost::shared_ptr<ZarnImageProcessing::LUT1DCacheStore> entry,
                        ZarnImageProcessing::CpuMemoryPool* pool, std::string path)
{
    support::LutTextLines lines;
    if (!entry || !lines.open(path))
        return LUTLoaderErrorCouldNotLoad;
    bool sized = false;
    int index = 0;
    std::string line;
    while (lines.next(line)) {
        support::LineStream in(line);
        std::string word;
        in >> word;
        if (word == "LUT_1D_SIZE") {
            long long size = 0;
            in >> size;
            // A size that cannot be read leaves 0 here, and one too big for long long leaves its
            // largest value, so this test refuses both.
            if (size < 1 || size > support::kMax1DEntries)
                return support::refuseLine(*entry, LUTLoaderErrorInvalidLUTSize, lines.lineNumber(),
                                           "gives no table size from 1 to 65536");
            if (!support::takeTable(*entry, pool, static_cast<int>(size)))
                return LUTLoaderErrorCouldNotLoad;
            // A second size line takes a new zeroed table and starts again at entry 0.
            sized = true;
            index = 0;
            continue;
        }
        if (word == "LUT_1D_INPUT_RANGE" || word == "TITLE")
            continue;
        // The table stands for inputs 0 to 1; another domain would be applied to the wrong inputs.
        if (word == "DOMAIN_MIN" || word == "DOMAIN_MAX") {
            const float expected = word == "DOMAIN_MIN" ? 0.0f : 1.0f;
            float bound[3];
            if (!support::readNumber(in, bound[0]) || !support::readNumber(in, bound[1]) ||
                !support::readNumber(in, bound[2])) {
                // entryFault takes commas as spaces, so "0, 0, 0" fails to read above yet yields
                // no fault; the fixed text covers that case.
                const std::string fault = support::entryFault(line.substr(word.size()), 3);
                return support::refuseLine(*entry, LUTLoaderErrorInvalidFile, lines.lineNumber(),
                                           "gives " + word + " with " +
                                               (fault.empty() ? std::string("what is not three numbers") : fault));
            }
            if (bound[0] != expected || bound[1] != expected || bound[2] != expected) {
                std::ostringstream text;
                text.imbue(std::locale::classic());
                text << "gives the domain " << (word == "DOMAIN_MIN" ? "minimum " : "maximum ") << bound[0]
                     << " " << bound[1] << " " << bound[2] << "; this effect reads tables for inputs 0 to 1 only";
                return support::refuseLine(*entry, LUTLoaderErrorInvalidFile, lines.lineNumber(), text.str());
            }
            continue;
        }
        // The first word is already gone from the other stream, so the numbers are read from a
        // fresh one.
        support::LineStream data(line);
        float rgb[3];
        if (!support::readNumber(data, rgb[0]) || !support::readNumber(data, rgb[1]) ||
            !support::readNumber(data, rgb[2])) {
            const std::string fault = support::entryFault(line, 3);
            return support::refuseLine(*entry, LUTLoaderErrorInvalidFile, lines.lineNumber(),
                                       "holds " + (fault.empty() ? std::string("what is not an entry's three numbers")
                                                                 : fault + " where an entry's three numbers belong"));
        }
        if (!sized)
            return support::refuseLine(*entry, LUTLoaderErrorInvalidLUTSize, lines.lineNumber(),
                                       "holds an entry before any LUT_1D_SIZE line");
        // A full table ends the read, but only after the line has been read as numbers: text
        // straight after the last entry is refused, a surplus entry is not.
        if (index >= entry->entryCount)
            break;
        // Channels lie one after another: with 1024 entries, entry 5 goes to places 5, 1029 and
        // 2053.
        const int n = entry->entryCount;
        for (int c = 0; c < 3; ++c)
            entry->table.get()[c * n + index] = rgb[c];
        ++index;
    }
    if (!sized)
        return support::refuse(*entry, LUTLoaderErrorInvalidLUTSize, "it has no LUT_1D_SIZE line");
    // A short table would leave entries that the file never gave.
    if (index < entry->entryCount)
        return support::refuse(*entry, LUTLoaderErrorInvalidFile,
                               "it holds " + std::to_string(index) + " entries where its LUT_1D_SIZE gives " +
                                   std::to_string(entry->entryCount));
    return LUTLoaderErrorNone;
}

} // namespace

LUTLoaderError Load1DCUBELut(boost::shared_ptr<ZarnImageProcessing::LUT1DCacheStore> entry,
                             ZarnImageProcessing::CpuMemoryPool* pool, std::string path)
{
    return support::refusingThrown(entry.get(), [&] { return readCube(entry, pool, path); });
}

} // namespace LUTLoader
