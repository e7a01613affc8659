// Feeds arbitrary names to the still-sequence name parser and the sequence discovery: the first line is
// the file that was opened, the other lines the folder's listing, held in memory.
#include "clip/kinds/FileNameParser.h"
#include "clip/kinds/StillSequenceDiscovery.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n')
            lines.emplace_back();
        else
            lines.back().push_back(char(data[i]));
    }
    zarn::FileNameParser const& parser = TOVA::static_parser();
    std::string name;
    zarn::FrameIdent ident;
    std::string extension;
    if (!parser.parse(lines.front(), name, ident, extension))
        return 0;
    zarn::FrameIdentType const kind = TOVA::frameIdentType(ident);
    std::vector<std::string> const listing(lines.begin() + 1, lines.end());
    std::vector<std::string> found;
    TOVA::findSequenceFilesInParallel(listing, std::filesystem::path(name), kind, extension, found, 4);
    // Every file found is one of the listing and parses to the same name, kind and extension.
    for (std::string const& path : found) {
        std::string otherName;
        zarn::FrameIdent otherIdent;
        std::string otherExtension;
        if (!parser.parse(path, otherName, otherIdent, otherExtension) || otherExtension != extension ||
            TOVA::frameIdentType(otherIdent) != kind ||
            std::filesystem::path(otherName) != std::filesystem::path(name))
            std::abort();
    }
    if (found.size() > listing.size())
        std::abort();
    return 0;
}
