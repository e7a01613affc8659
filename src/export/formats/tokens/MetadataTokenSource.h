#pragma once

#include <boost/shared_ptr.hpp>

#include <QString>

class ClipFramingSettings;
class ClipLookSettings;
class ClipMetadataStore;
class ClipZarnInfo;
class HdrBlendSettings;

namespace TOVA {
class Clip;
class Clip3d;
} // namespace TOVA

namespace TIMELINE {
struct frame_t;
} // namespace TIMELINE

// What one token value is read from: the clip handed in, the clip the token names (an eye of a pair for
// an eye token) and that clip's settings, fetched once.
struct MetadataTokenSource
{
    TIMELINE::frame_t const* timelineFrame = nullptr; // null for the std::string twin
    boost::shared_ptr<TOVA::Clip> clip;
    boost::shared_ptr<TOVA::Clip3d> pair; // set when the clip handed in is a 3D pair
    boost::shared_ptr<TOVA::Clip> source;
    boost::shared_ptr<ClipMetadataStore> metadata;
    boost::shared_ptr<ClipLookSettings> look;
    boost::shared_ptr<HdrBlendSettings> hdrBlend;
    boost::shared_ptr<ClipFramingSettings> framing;
    ClipZarnInfo const* zarnInfo = nullptr;
    unsigned long frameNumber = 0;
    unsigned long batchStartFrame = 0;
    unsigned long batchFrameCount = 0;
    int token = -1; // as written, eye tokens included
    int base = -1;  // the base token whose rule applies
};

// The value rules of the base tokens.
class MetadataTokenValues
{
public:
    MetadataTokenValues() = delete;

    static QString value(MetadataTokenSource const& source);
};
