#include "sidecar/ClipVmkAdapter.h"

#include "clip/Clip.h"
#include "clip/ClipZarnInfo.h"
#include "clip/kinds/K7QClip.h"
#include "clip/kinds/StillSequenceClip.h"
#include "clip/kinds/TlqReader.h"
#include "decode/Context.h"
#include "sidecar/VmkLoader.h"
#include "sidecar/VmkSaver.h"

#include <QFile>

#include <stdexcept>

namespace {

// The adapter lives only for one call, so a shared pointer that does not own it is enough.
template <typename Run> bool runOnAdapter(TOVA::Clip& clip, Run run)
{
    ClipVmkAdapter adapter(clip);
    return run(VmkClipPtr(&adapter, [](VmkClip*) {}));
}

} // namespace

ClipVmkAdapter::ClipVmkAdapter(TOVA::Clip& clip)
    : m_clip(clip), m_sequence(dynamic_cast<TOVA::StillSequenceClip*>(&clip))
{
}

bool ClipVmkAdapter::load(TOVA::Clip& clip, QString& error)
{
    return runOnAdapter(clip, [&](VmkClipPtr const& record) {
        VmkLoader loader;
        bool const ok = loader.loadVmk(record);
        error = loader.getErrorMessage();
        return ok;
    });
}

bool ClipVmkAdapter::load(TOVA::Clip& clip, QString const& path, QString& error)
{
    return runOnAdapter(clip, [&](VmkClipPtr const& record) {
        VmkLoader loader;
        bool const ok = loader.loadVmk(path, record);
        error = loader.getErrorMessage();
        return ok;
    });
}

bool ClipVmkAdapter::load(TOVA::Clip& clip, QByteArray const& bytes, QString& error)
{
    return runOnAdapter(clip, [&](VmkClipPtr const& record) {
        VmkLoader loader;
        bool const ok = loader.loadVmk(bytes, record);
        error = loader.getErrorMessage();
        return ok;
    });
}

bool ClipVmkAdapter::save(TOVA::Clip& clip, QString& error)
{
    return runOnAdapter(clip, [&](VmkClipPtr const& record) {
        VmkSaver saver;
        bool const ok = saver.saveVmk(record);
        error = saver.getErrorMessage();
        return ok;
    });
}

bool ClipVmkAdapter::save(TOVA::Clip& clip, QString const& path, QString& error)
{
    return runOnAdapter(clip, [&](VmkClipPtr const& record) {
        VmkSaver saver;
        bool const ok = saver.saveVmk(path, record);
        error = saver.getErrorMessage();
        return ok;
    });
}

bool ClipVmkAdapter::save(TOVA::Clip& clip, QByteArray& bytes, QString& error)
{
    return runOnAdapter(clip, [&](VmkClipPtr const& record) {
        VmkSaver saver;
        bool const ok = saver.saveVmk(bytes, record);
        error = saver.getErrorMessage();
        return ok;
    });
}

int ClipVmkAdapter::getClipType() const
{
    return m_clip.getClipType();
}
bool ClipVmkAdapter::isRawClip() const
{
    return dynamic_cast<TOVA::K7QClip const*>(&m_clip) != nullptr;
}
QString ClipVmkAdapter::path() const
{
    return m_clip.path();
}
QStringList ClipVmkAdapter::getVmkPaths() const
{
    return m_clip.getVmkPaths();
}
QString ClipVmkAdapter::getVmkPath() const
{
    return m_clip.getVmkPaths().value(0);
}
long ClipVmkAdapter::getIn() const
{
    return m_clip.getIn();
}
long ClipVmkAdapter::getOut() const
{
    return m_clip.getOut();
}
void ClipVmkAdapter::setInAndOut(long in, long out)
{
    m_clip.setInAndOut(in, out);
}

bool ClipVmkAdapter::readTlqFile(QString const& path, K7QSDK::ImageProcessingSettings& settings,
                                 unsigned long& in, unsigned long& out)
{
    // Only raw clips had legacy look files.
    return isRawClip() && TlqReader::readTlqFile(QFile::encodeName(path).constData(), &settings, in, out);
}

QList<boost::shared_ptr<ClipLookSettings>> ClipVmkAdapter::getLooks() const
{
    return m_clip.getLooks();
}
void ClipVmkAdapter::setLooks(QList<boost::shared_ptr<ClipLookSettings>> const& looks)
{
    m_clip.setLooks(looks);
}
boost::shared_ptr<ClipLookSettings> ClipVmkAdapter::getLookSettings() const
{
    return m_clip.getLookSettings();
}
void ClipVmkAdapter::setActiveLook(boost::shared_ptr<ClipLookSettings> const& look)
{
    m_clip.setActiveLook(look);
}
boost::shared_ptr<ClipLookSettings> ClipVmkAdapter::getLookById(QString const& id) const
{
    return m_clip.getLookById(id);
}
boost::shared_ptr<ClipLookSettings> ClipVmkAdapter::addNewLook(bool activate)
{
    return m_clip.addNewLook(activate);
}

boost::shared_ptr<ClipFramingSettings> ClipVmkAdapter::getFramingSettings() const
{
    return m_clip.getFramingSettings();
}

QList<VmkPixelMask> ClipVmkAdapter::getPixelMasks() const
{
    QList<VmkPixelMask> masks;
    for (boost::shared_ptr<K7Q::PixelMask> const& mask : m_clip.getPixelMasks())
        if (mask)
            masks.append(VmkPixelMask{mask->enabled, mask->type, mask->x, mask->y});
    return masks;
}

void ClipVmkAdapter::addPixelMask(VmkPixelMask const& mask)
{
    m_clip.addPixelMask(K7Q::PixelMaskFactory::createPixelMask(mask.enabled, mask.type, mask.x, mask.y));
}

QStringList ClipVmkAdapter::getUserInfoKeys() const
{
    ClipZarnInfo const* info = m_clip.getZarnInfo();
    return info ? info->getKeys() : QStringList();
}

VmkUserInfoValue ClipVmkAdapter::getUserInfo(QString const& key) const
{
    ClipZarnInfo const* info = m_clip.getZarnInfo();
    return info ? VmkUserInfoValue{info->getString(key), info->getType(key)} : VmkUserInfoValue();
}

void ClipVmkAdapter::setUserInfo(QString const& key, QString const& value, QString const& type)
{
    if (ClipZarnInfo* info = m_clip.getZarnInfo())
        info->setValue(key, value, type);
}

long ClipVmkAdapter::getPosterFrame() const
{
    return m_clip.getPosterFrame();
}
void ClipVmkAdapter::setPosterFrame(long frame)
{
    m_clip.setPosterFrame(frame);
}
unsigned long ClipVmkAdapter::frameCount() const
{
    long const count = m_clip.frame_count();
    return count > 0 ? static_cast<unsigned long>(count) : 0;
}
bool ClipVmkAdapter::getAddK7qMarkers() const
{
    return m_clip.getAddK7qMarkers();
}
void ClipVmkAdapter::setAddK7qMarkers(bool add)
{
    m_clip.setAddK7qMarkers(add);
}

// The clips keep no rate override of their own yet; none is written and one read is not applied.
void ClipVmkAdapter::getFrameRate(int& numerator, int& denominator) const
{
    numerator = 0;
    denominator = 0;
}
void ClipVmkAdapter::setFrameRate(int, int, double) {}

QList<boost::shared_ptr<K7QMarker>> ClipVmkAdapter::getMarkers() const
{
    return m_clip.getMarkers();
}
void ClipVmkAdapter::addMarker(boost::shared_ptr<K7QMarker> const& marker)
{
    m_clip.addMarker(marker);
}

bool ClipVmkAdapter::isStillSequence() const
{
    return m_sequence != nullptr;
}

std::vector<TOVA::StillSequenceCmd> ClipVmkAdapter::getStillSequenceCmds() const
{
    return m_sequence ? m_sequence->commandHistory() : std::vector<TOVA::StillSequenceCmd>();
}

bool ClipVmkAdapter::applyStillSequenceCmd(TOVA::StillSequenceCmd const& cmd)
{
    if (!m_sequence)
        return false;
    try {
        return m_sequence->applyCmd(cmd);
    } catch (std::runtime_error const&) {
        // Replayed commands carry no image check, so this is only a safeguard; the clip logged why.
        return false;
    }
}
