/*
 * Turns a clip's change signals into save requests and lets them be suspended. The constructor
 * connects each followed signal to its slot and keeps the connections in one list; the slots end
 * in startSave, which emits the request with the clip. A blocker walks the same list and blocks
 * every connection it finds there.
 */
#include "clip/AutoSaveVmkItem.h"

#include "clip/Clip.h"
#include "core/BoostConnectionList.h"
#include "core/Logger.h"

#include <boost/signals2/shared_connection_block.hpp>

AutoSaveVmkItem::AutoSaveVmkItem(boost::shared_ptr<TOVA::Clip> const& clip)
    : m_clip(clip), m_connections(new BoostConnectionList)
{
    if (!clip)
        return;
    Logger::Instance().log(11, "Registering clip '%s' for autosave.", clip->path().toLocal8Bit().constData());
    m_connections->removeAll();
    // The clip's signals hold only plain pointers to this item: the connection list, which the item owns,
    // disconnects them all before the item goes.
    auto follow = [this](TOVA::Clip::Signal& signal, void (AutoSaveVmkItem::*slot)()) {
        m_connections->add(signal.connect([this, slot] { (this->*slot)(); }));
    };
    follow(clip->colorCorrectionChanged, &AutoSaveVmkItem::onColorCorrectionChanged);
    follow(clip->effectsChanged, &AutoSaveVmkItem::onEffectsChanged);
    follow(clip->boundsChanged, &AutoSaveVmkItem::onBoundsChanged);
    follow(clip->externalAudioChanged, &AutoSaveVmkItem::onExternalAudioChanged);
    follow(clip->zarnInfoChanged, &AutoSaveVmkItem::onZarnInfoChanged);
    follow(clip->framingChanged, &AutoSaveVmkItem::onFramingChanged);
    follow(clip->currentLookChanged, &AutoSaveVmkItem::onCurrentLookChanged);
    follow(clip->posterFrameChanged, &AutoSaveVmkItem::onPosterFrameChanged);
    follow(clip->markersChanged, &AutoSaveVmkItem::onMarkersChanged);
    follow(clip->stillsChanged, &AutoSaveVmkItem::onStillsChanged);
    follow(clip->pixelMaskChanged, &AutoSaveVmkItem::onPixelMaskChanged);
}

AutoSaveVmkItem::~AutoSaveVmkItem() = default;

void AutoSaveVmkItem::startSave()
{
    // The clip is locked afresh for each request and is null once it has gone; the manager's
    // queueSave drops a null clip.
    m_saveRequested(getClip());
}

boost::shared_ptr<AutoSaveVmkBlocker> AutoSaveVmkItem::blockSaving()
{
    return boost::shared_ptr<AutoSaveVmkBlocker>(new AutoSaveVmkBlocker(m_connections));
}

AutoSaveVmkBlocker::AutoSaveVmkBlocker(boost::shared_ptr<BoostConnectionList> const& connections)
{
    if (!connections)
        return;
    // Takes the connections as they stand now. A change signalled while blocked is dropped, not
    // delivered later, and with two blockers alive the slots run again only when both are gone.
    for (int i = 0; i < connections->count(); ++i)
        m_blocks.emplace_back(connections->get(i));
}

AutoSaveVmkBlocker::~AutoSaveVmkBlocker() = default;
