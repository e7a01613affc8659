/*
 * Builds the companion objects of a plain clip, makes its look on demand, and passes the autosave
 * switch on to AutoSaveVmkManager for kinds that keep a sidecar.
 */
#include "clip/kinds/ClipBase.h"

#include "audio/ClipExternalAudio.h"
#include "clip/AutoSaveVmkManager.h"
#include "clip/ClipAuxiliaryMetadata.h"
#include "clip/ClipLabel.h"
#include "clip/ClipMetadataStore.h"
#include "clip/ClipZarnInfo.h"
#include "decode/ClipFramingSettings.h"
#include "effects/HdrBlendSettings.h"
#include "look/DummyClipLookSettings.h"

namespace TOVA {

ClipBase::ClipBase() : ClipBase(QString()) {}

ClipBase::ClipBase(QString const& path)
    : Clip(path, 0), m_framing(new ClipFramingSettings),
      m_baseAudio(new ClipExternalAudio), m_auxiliary(new ClipAuxiliaryMetadata), m_hdr(new HdrBlendSettings),
      m_zarnInfo(new ClipZarnInfo), m_metadata(new ClipMetadataStore), m_label(new ClipLabel)
{
    // There is nothing to load, so the clip counts as loaded once constructed.
    m_loaded = true;
}

ClipBase::~ClipBase() = default;

boost::shared_ptr<Clip> ClipBase::copy(bool, bool)
{
    // Only the path is carried over; framing, label and metadata start afresh.
    return boost::shared_ptr<Clip>(new ClipBase(path()));
}

bool ClipBase::isAutoSaveEnabled() const
{
    AutoSaveVmkManager* manager = AutoSaveVmkManager::Instance();
    if (!manager || !hasSidecar())
        return false;
    // shared_from_this needs a clip already owned by a shared pointer, so this cannot be called
    // from a constructor.
    return manager->isRegistered(boost::const_pointer_cast<Clip>(shared_from_this()));
}

void ClipBase::setAutoSaveEnabled(bool enabled)
{
    AutoSaveVmkManager* manager = AutoSaveVmkManager::Instance();
    if (!manager || !hasSidecar())
        return;
    if (enabled)
        manager->registerClip(shared_from_this());
    else
        manager->deregisterClip(shared_from_this());
}

QList<boost::shared_ptr<ClipLookSettings>> ClipBase::getLooks() const
{
    return {baseLook()};
}

boost::shared_ptr<ClipLookSettings> ClipBase::baseLook() const
{
    // call_once lets several threads ask at the same time and still get one shared look.
    std::call_once(m_lookMade, [this] { m_look.reset(new DummyClipLookSettings); });
    return m_look;
}

} // namespace TOVA
