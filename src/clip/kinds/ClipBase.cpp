#include "clip/kinds/ClipBase.h"

#include "clip/AutoSaveVmkManager.h"
#include "clip/ClipAuxiliaryMetadata.h"
#include "clip/ClipLabel.h"
#include "clip/ClipMetadataStore.h"
#include "clip/ClipZarnInfo.h"
#include "decode/ClipFramingSettings.h"
#include "effects/HdrBlendSettings.h"
#include "look/ClipLookSettings.h"

namespace TOVA {

ClipBase::ClipBase() : ClipBase(QString()) {}

ClipBase::ClipBase(QString const& path, int colorVersion)
    : Clip(path, colorVersion), m_colorVersion(colorVersion), m_metadata(new ClipMetadataStore),
      m_zarnInfo(new ClipZarnInfo), m_framing(new ClipFramingSettings), m_label(new ClipLabel),
      m_hdr(new HdrBlendSettings), m_auxiliary(new ClipAuxiliaryMetadata)
{
}

ClipBase::~ClipBase() = default;

boost::shared_ptr<Clip> ClipBase::copy(bool, bool)
{
    boost::shared_ptr<ClipBase> clip(new ClipBase(path(), m_colorVersion));
    clip->internalSetId(internalGetId());
    return clip;
}

bool ClipBase::isAutoSaveEnabled() const
{
    AutoSaveVmkManager* manager = AutoSaveVmkManager::Instance();
    if (!manager || !hasSidecar())
        return false;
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
    QList<boost::shared_ptr<ClipLookSettings>> looks;
    if (m_look)
        looks << m_look;
    return looks;
}

void ClipBase::setLooks(QList<boost::shared_ptr<ClipLookSettings>> const& looks)
{
    m_look = looks.isEmpty() ? boost::shared_ptr<ClipLookSettings>() : looks.first();
}

void ClipBase::setFramingSettings(boost::shared_ptr<ClipFramingSettings> const& framing)
{
    m_framing = framing;
    framingChanged();
}

void ClipBase::setHdrBlendSettings(boost::shared_ptr<HdrBlendSettings> const& settings)
{
    m_hdr = settings;
}

bool ClipBase::createDecodeGraph(Context*, FrameContext const&, std::string& error, unsigned long&,
                                 unsigned long&)
{
    error = "This clip kind has no decode graph yet.";
    return false;
}

} // namespace TOVA
