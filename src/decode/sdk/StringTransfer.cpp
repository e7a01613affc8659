/*
 * Keeps one text in a buffer that grows on demand: Store copies into it, and Retrieve gives the
 * copy back or an empty text.
 */
#include "decode/sdk/StringTransfer.h"

#include <cstring>

namespace K7QSDK {

StringTransfer::StringTransfer(char const* text)
{
    Store(text);
}

void StringTransfer::Store(char const* text)
{
    if (!text)
        text = "";
    const size_t needed = std::strlen(text) + 1;
    // A shorter text reuses the buffer: after 10 bytes, 4 fit without a new one.
    if (m_capacity < needed) {
        m_buffer = std::make_unique<char[]>(needed);
        m_capacity = needed;
    }
    std::memcpy(m_buffer.get(), text, needed);
}

char const* StringTransfer::Retrieve() const
{
    return m_buffer ? m_buffer.get() : "";
}

void SafeStringCopy(char* destination, unsigned long maxChars, char const* source)
{
    if (!destination || !source)
        return;
    unsigned long i = 0;
    for (; i < maxChars && source[i] != '\0'; ++i)
        destination[i] = source[i];
    destination[i] = '\0';
}

} // namespace K7QSDK
