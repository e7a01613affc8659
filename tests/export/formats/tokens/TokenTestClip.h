// A clip of any kind, size and HDR mode for the token tests; its metadata and look are ClipBase's own.
#pragma once

#include "clip/ClipMetadataStore.h"
#include "clip/kinds/Clip3d.h"
#include "clip/kinds/ClipBase.h"

#include <QVariant>

namespace pellix::test {

// The type and size are fixed at construction, while HDR mode, frame count and rate start from the
// defaults below and can be changed through the setters. The overrides answer straight from these
// members, so the path need not name a real file for them.
class TokenTestClip : public TOVA::ClipBase
{
public:
    TokenTestClip(QString const& path, int type, QSize size = QSize(64, 32))
        : ClipBase(path), m_type(type), m_size(size)
    {
    }

    int getClipType() const override { return m_type; }
    QSize source_size() const override { return m_size; }
    HdrMode getHdrMode() const override { return m_hdrMode; }
    long frame_count() const override { return m_frames; }
    TOVA::framerate_t frame_rate() const override { return m_rate; }
    bool saveToVmk() override { return true; }

    void setHdrMode(HdrMode mode) { m_hdrMode = mode; }
    void setFrames(long frames) { m_frames = frames; }
    void setRate(TOVA::framerate_t rate) { m_rate = rate; }
    void setItem(ClipMetadata::Key key, QVariant const& value)
    {
        // The entry goes into the store that getMetadata() hands out and is named "item" whatever
        // the key, so tests tell entries apart by key and value.
        getMetadata()->items.insert(key, MetadataStoreItem{QStringLiteral("item"), value});
    }

private:
    int m_type;
    QSize m_size;
    HdrMode m_hdrMode = NoHdr;
    long m_frames = 24;
    TOVA::framerate_t m_rate{};
};

inline boost::shared_ptr<TokenTestClip> makeTokenClip(QString const& name, int type = 2,
                                                      QSize size = QSize(64, 32))
{
    // The name becomes part of a path: "A" gives "/clips/A.K7Q".
    return boost::shared_ptr<TokenTestClip>(
        new TokenTestClip(QStringLiteral("/clips/%1.K7Q").arg(name), type, size));
}

inline boost::shared_ptr<TOVA::Clip3d> makePair(QString const& left, QString const& right, int offset = 0)
{
    // Both eyes get the default type 2 and the size 64 x 32.
    return boost::shared_ptr<TOVA::Clip3d>(
        new TOVA::Clip3d(makeTokenClip(left), makeTokenClip(right), offset));
}

} // namespace pellix::test
