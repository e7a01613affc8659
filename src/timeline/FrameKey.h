#pragma once

#include <QByteArray>

namespace TOVA {

// Stand-in until the timeline model is built: the key of a decoded frame, a byte string.
class FrameKey
{
public:
    FrameKey() = default;
    explicit FrameKey(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    QByteArray const& bytes() const { return m_bytes; }
    bool operator==(FrameKey const& other) const { return m_bytes == other.m_bytes; }
    bool operator!=(FrameKey const& other) const { return m_bytes != other.m_bytes; }

private:
    QByteArray m_bytes;
};

} // namespace TOVA
