#include "clip/kinds/K7QClip.h"

#include "decode/sdk/Clip.h"

namespace TOVA {

K7QClip::K7QClip(QString const& path, bool const&, int, char const*, int)
    : ClipBase(path), m_sdkClip(new K7QSDK::Clip(path.toLocal8Bit().constData()))
{
    m_loaded = false;
    if (m_sdkClip->Status() == 0) {
        m_loaded = true;
        m_frameSize = QSize(int(m_sdkClip->Width()), int(m_sdkClip->Height()));
        m_frameCount = long(m_sdkClip->VideoFrameCount());
        setInAndOut(0, m_frameCount - 1);
    } else {
        m_errorText = QStringLiteral("The raw clip could not be opened.");
    }
}

K7QClip::~K7QClip() = default;

boost::shared_ptr<Clip> K7QClip::copy(bool, bool)
{
    boost::shared_ptr<K7QClip> clip(new K7QClip(path(), false, getColorVersion(), __FILE__, __LINE__));
    clip->internalSetId(internalGetId());
    return clip;
}

} // namespace TOVA
