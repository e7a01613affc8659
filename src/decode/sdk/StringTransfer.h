#pragma once

#include "decode/sdk/k7qsdk_abi.h"

#include <memory>

namespace K7QSDK {

// Carries one text out of a library call; no library memory crosses the boundary.
class StringTransfer : public IStringTransfer
{
public:
    StringTransfer() = default;
    explicit StringTransfer(char const* text);
    StringTransfer(const StringTransfer&) = delete;
    StringTransfer& operator=(const StringTransfer&) = delete;

    void Store(char const* text) override;
    char const* Retrieve() const override;

    // For tests: the current buffer, to see when it is reused.
    const char* buffer() const { return m_buffer.get(); }

private:
    std::unique_ptr<char[]> m_buffer;
    size_t m_capacity = 0;
};

// Copies at most maxChars characters and a terminator (so destination holds maxChars + 1 bytes).
void SafeStringCopy(char* destination, unsigned long maxChars, char const* source);

} // namespace K7QSDK
