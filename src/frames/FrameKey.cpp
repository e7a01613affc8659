/*
 * Packs three numbers at a fixed eight bytes each, so the look bytes start at offset 24 and need
 * no separator.
 */
#include "frames/FrameKey.h"

#include <QtEndian>

namespace TOVA {

FrameKey::FrameKey(uint64_t a, uint64_t b, uint64_t c, QByteArray const& look)
{
    reserve(24 + look.size());
    for (const uint64_t value : {a, b, c}) {
        char bytes[8];
        qToLittleEndian<quint64>(value, bytes);
        append(bytes, 8);
    }
    append(look);
}

std::string FrameKey::toStdString() const
{
    return toBase64().toStdString();
}

} // namespace TOVA
