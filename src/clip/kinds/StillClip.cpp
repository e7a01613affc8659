/*
 * Makes a still out of a frame range by copying the source clip, stripping the copy of stills and
 * markers and pinning its in, out and poster frame. Later calls on the still mostly go to that
 * copy, and the copy's change signals are passed on as the still's own. Loading, saving, markers
 * and auto-save branch on the still kind, which the constructor derives from the id.
 */
#include "clip/kinds/StillClip.h"

#include "clip/AutoSaveVmkManager.h"
#include "clip/ClipHooks.h"
#include "clip/ClipPath.h"
#include "clip/ClipStillStore.h"
#include "clip/kinds/ClipBase.h"
#include "core/BoostConnectionList.h"

#include <QFile>
#include <QPainter>

#include <algorithm>

namespace TOVA {

namespace {

// What a still made from no clip asks instead of a copy: nothing loaded, every answer neutral.
class EmptyStillSource : public ClipBase
{
public:
    EmptyStillSource() { m_loaded = false; }
};

StillClip::StillKind stillKindOfId(QString const& id)
{
    // Only the exact text "0" is a camera still; "00" would count as a sidecar id.
    if (id == QLatin1String("0"))
        return StillClip::CameraStill;
    return id.isEmpty() ? StillClip::VirtualStill : StillClip::SidecarStill;
}

} // namespace

StillClip::StillClip(boost::shared_ptr<Clip> const& clip, long in, long out, QString const& stillId,
                     QByteArray const& vmkData)
    : m_sourceClip(clip), m_vmkData(vmkData), m_connections(new BoostConnectionList)
{
    // Without a clip the id, range and names passed in are not used, and the kind stays
    // VirtualStill.
    if (!clip) {
        m_neutral.reset(new EmptyStillSource);
        return;
    }
    m_clip = clip->copy(true, false);
    // The copy was made with its first flag true, so auto-save is switched off here before the
    // edits below change the copy.
    m_clip->setAutoSaveEnabled(false);
    m_stillId = stillId;
    m_stillKind = stillKindOfId(stillId);

    if (boost::shared_ptr<ClipStillStore> store = m_clip->getStillStore())
        store->removeAllStills();
    m_clip->removeAllMarkers();
    // These calls go to the copy directly, because the still's own setters for them do nothing.
    m_clip->setPosterFrame(in);
    m_clip->setIn((unsigned long)in);
    m_clip->setOut((unsigned long)out);

    m_stillPath =
        ClipPath::makeStillPath(m_clip->path(), m_stillId, QString::number(in), QString::number(out));
    m_baseName = m_clip->base_name();
    // The frame is padded to seven digits: clip "a.k7q" at frame 42 gives "a.k7q|0000042".
    m_name = QStringLiteral("%1|%2").arg(m_baseName).arg(in, 7, 10, QLatin1Char('0'));

    // A change of the copy's active look reaches the still's listeners as a framing change.
    Clip& copy = *m_clip;
    // The slots hold a plain this, so the connections must not outlive the still.
    m_connections->add(copy.colorCorrectionChanged.connect([this] { colorCorrectionChanged(); }));
    m_connections->add(copy.effectsChanged.connect([this] { effectsChanged(); }));
    m_connections->add(copy.zarnInfoChanged.connect([this] { zarnInfoChanged(); }));
    m_connections->add(copy.currentLookChanged.connect([this] { framingChanged(); }));
    m_connections->add(copy.framingChanged.connect([this] { framingChanged(); }));
}

StillClip::~StillClip() = default;

boost::shared_ptr<Clip> StillClip::copy(bool withAutoSave, bool withId)
{
    // The second flag asks for a copy of the inner clip rather than of the still.
    boost::shared_ptr<Clip> inner = m_clip ? m_clip->copy(withAutoSave, false) : boost::shared_ptr<Clip>();
    if (withId) {
        if (inner)
            inner->setLookPresetName(getLookPresetName());
        return inner;
    }
    // A still without a copy passes an empty clip on, and the constructor then makes another
    // neutral still.
    boost::shared_ptr<Clip> still(new StillClip(inner, m_clip ? m_clip->getIn() : 0,
                                                m_clip ? m_clip->getOut() : 0, m_stillId, QByteArray()));
    still->setLookPresetName(getLookPresetName());
    return still;
}

bool StillClip::isAutoSaveEnabled() const
{
    AutoSaveVmkManager* manager = AutoSaveVmkManager::Instance();
    if (!isCameraStill() || !manager)
        return false;
    // The still itself is registered, not its inner copy; the lookup must use the same pointer as
    // setAutoSaveEnabled().
    return manager->isRegistered(boost::const_pointer_cast<Clip>(shared_from_this()));
}

void StillClip::setAutoSaveEnabled(bool enabled)
{
    AutoSaveVmkManager* manager = AutoSaveVmkManager::Instance();
    if (!isCameraStill() || !manager)
        return;
    if (enabled)
        manager->registerClip(shared_from_this());
    else
        manager->deregisterClip(shared_from_this());
}

bool StillClip::saveToVmk()
{
    return isCameraStill() && target().saveToVmk();
}

void StillClip::addMarker(boost::shared_ptr<K7QMarker> const& marker)
{
    if (isCameraStill())
        target().addMarker(marker);
}

void StillClip::removeMarker(boost::shared_ptr<K7QMarker> const& marker)
{
    if (isCameraStill())
        target().removeMarker(marker);
}

void StillClip::removeAllMarkers()
{
    if (isCameraStill())
        target().removeAllMarkers();
}

QList<boost::shared_ptr<K7QMarker>> StillClip::getMarkers() const
{
    return isCameraStill() ? target().getMarkers() : QList<boost::shared_ptr<K7QMarker>>();
}

QList<boost::shared_ptr<Clip>> StillClip::getMarkedFramesAsClips()
{
    return isCameraStill() ? target().getMarkedFramesAsClips() : QList<boost::shared_ptr<Clip>>();
}

bool StillClip::loadVmk()
{
    if (isCameraStill())
        return target().loadVmk();
    return loadVmkPortionFrom(target().getVmkPath(QString()));
}

bool StillClip::loadVmk(QString const& path)
{
    if (isCameraStill())
        return target().loadVmk(path);
    return loadVmkPortionFrom(path);
}

bool StillClip::loadVmkPortionFrom(QString const& path)
{
    QFile file(path);
    // A file that cannot be opened still leads to a load, with empty bytes, so data from an
    // earlier read is not kept.
    m_vmkData = file.open(QIODevice::ReadOnly) ? getXmlStillPortion(&file, m_stillId) : QByteArray();
    return loadVmk(m_vmkData);
}

bool StillClip::loadVmk(QByteArray const& data)
{
    if (isCameraStill())
        return target().loadVmk(data);
    // Read into the still itself: its setters hand what the reader sets on to the copy.
    QString error;
    const bool loaded = ClipHooks::load(*this, data, error);
    // Replaced on every load of this kind, so an old message does not outlast a later read.
    m_vmkErrorMessage = error;
    return loaded;
}

QByteArray StillClip::getXmlStillPortion(QIODevice* device, QString const& id)
{
    return ClipHooks::stillPortion(device, id);
}

QImage StillClip::createThumbnail(QImage const& image)
{
    QImage decorated = image.copy();
    const QImage picture(QStringLiteral(":/images/file_browser/polaroid_stack"), "PNG");
    // Two fifths of the shorter edge, in whole pixels: a 1920 x 1080 image gets a 432 pixel square
    // starting at x = 1488.
    const int side = (2 * std::min(image.width(), image.height())) / 5;
    {
        // The inner block ends the painter before the image it paints on is read again.
        QPainter painter(&decorated);
        painter.drawImage(QRect(image.width() - side, 0, side, side), picture);
    }
    return decorated.scaled(image.width(), image.height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace TOVA
