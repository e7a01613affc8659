/*
 * Loads a table from XML in two passes over the elements: the first counts them to size the table,
 * the second fills it. The file must be read, parsed and found to hold an allowed count before any
 * memory is taken for the table.
 */
#include "imaging/core/DemosaicCache.h"
#include "lut/LUTLoader.h"
#include "lut/LutFileSupport.h"

#include <tinyxml2.h>

#include <cstring>

namespace LUTLoader {

// A "lut" root holding a "data" element of N "elem" elements, each with three numeric attributes R, G, B
// stored raw: entry i stands for input i / (N - 1).
LUTLoaderError LoadScratch1DLut(boost::shared_ptr<ZarnImageProcessing::LUT1DCacheStore> entry,
                                ZarnImageProcessing::CpuMemoryPool* pool, std::string path)
{
    if (!entry)
        return LUTLoaderErrorCouldNotLoad;
    std::string bytes;
    std::string fault;
    // Only some failures come with a reason; without one the entry's fault is left as it was.
    if (const LUTLoaderError read = support::readWholeFile(path, bytes, &fault))
        return fault.empty() ? read : support::refuse(*entry, read, fault);
    tinyxml2::XMLDocument document;
    if (!support::parseXml(document, bytes, path, "LUT", 4))
        return LUTLoaderErrorInvalidFile;
    // parseXml has already refused a document without a root element, so root is not null.
    const tinyxml2::XMLElement* root = document.FirstChildElement();
    if (std::strcmp(root->Name(), "lut") != 0)
        return LUTLoaderErrorInvalidFile;
    const tinyxml2::XMLElement* data = root->FirstChildElement("data");
    if (!data)
        return LUTLoaderErrorInvalidFile;
    long long count = 0;
    for (auto* e = data->FirstChildElement("elem"); e; e = e->NextSiblingElement("elem"))
        ++count;
    if (!support::isAllowedLineCount(count))
        return LUTLoaderErrorInvalidLUTSize;
    const int n = static_cast<int>(count);
    if (!support::takeTable(*entry, pool, n))
        return LUTLoaderErrorCouldNotLoad;
    float* table = entry->table.get();
    int i = 0;
    for (auto* e = data->FirstChildElement("elem"); e; e = e->NextSiblingElement("elem"), ++i) {
        // Channels go by the order of the attributes, not by their names, and a fourth attribute
        // is ignored.
        const tinyxml2::XMLAttribute* attribute = e->FirstAttribute();
        for (int c = 0; c < 3; ++c, attribute = attribute->Next()) {
            if (!attribute || !support::parseLeadingNumber(attribute->Value(), table[c * n + i]))
                return LUTLoaderErrorInvalidFile;
        }
    }
    return LUTLoaderErrorNone;
}

} // namespace LUTLoader
