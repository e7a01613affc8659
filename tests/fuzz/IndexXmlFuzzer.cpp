// Feeds arbitrary bytes to the index file parser and every query the project loader makes of it.
#include "project/IndexXml.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    // This constructor copies the bytes, so the parser works on its own buffer and not on the
    // fuzzer's.
    QByteArray const bytes(reinterpret_cast<char const*>(data), int(size));
    ZarnProject::IndexXml index;
    if (!index.loadString(bytes))
        return 0;
    index.getValue("name", QString());
    index.getMetadata("expanded", QString());
    index.getMetadataList("visible_table_columns", QStringList());
    for (auto const& child : index.getChildren())
        child->getValue("id", QString());
    // The child may be absent, in which case the walk over its siblings is skipped.
    if (auto const settings = index.getMetadataChild("project_settings"))
        for (auto e = settings->getFirstChild(); e; e = e->getNextChild())
            e->getName(QString());
    for (auto const& key : index.getKeyChildren())
        key->getValue("key_name", QString());
    ZarnProject::IndexXml again;
    // Parses the index's own output again; the result is not compared, so only a crash or
    // sanitizer report would show here.
    again.loadString(index.toString());
    index.toPackedString();
    return 0;
}
