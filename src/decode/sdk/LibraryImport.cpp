#include "decode/sdk/LibraryImport.h"

namespace K7QSDK {

void LibraryImport::AddLibrary(char const* fileName, unsigned int id, unsigned int options)
{
    m_entries.push_back({id, options, fileName ? fileName : ""});
}

void LibraryImport::Reset()
{
    m_entries.clear();
}

unsigned int LibraryImport::LibraryCount() const
{
    return static_cast<unsigned int>(m_entries.size());
}

// Out-of-range indexes answer nothing rather than reading past the list: the index comes from a library.
char const* LibraryImport::LibraryFilename(unsigned int index) const
{
    return index < m_entries.size() ? m_entries[index].fileName.c_str() : "";
}

unsigned int LibraryImport::LibraryId(unsigned int index) const
{
    return index < m_entries.size() ? m_entries[index].id : 0;
}

unsigned int LibraryImport::LibraryOptions(unsigned int index) const
{
    return index < m_entries.size() ? m_entries[index].options : 0;
}

} // namespace K7QSDK
