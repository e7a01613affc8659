#pragma once

#include <QByteArray>

#include <cstdint>
#include <string>

namespace TOVA {

// The key of one decoded output of one clip frame: three little-endian 64-bit values followed by the
// look-key bytes. Its Base64 text is the key of the host frame cache. An empty key stands for no key.
class FrameKey : public QByteArray
{
public:
    FrameKey() = default;
    FrameKey(uint64_t a, uint64_t b, uint64_t c, QByteArray const& look);

    // Standard Base64 with "=" padding and no line breaks.
    std::string toStdString() const;
};

} // namespace TOVA
