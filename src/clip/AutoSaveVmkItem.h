/*
 * Declares the pair that links a clip to autosave: an item that passes the clip's changes on as
 * save requests, and a blocker that silences them for a scope. Neither writes anything; the
 * listener on the item's signal decides when the clip is saved.
 */
#pragma once

#include <boost/shared_ptr.hpp>
#include <boost/signals2/shared_connection_block.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/weak_ptr.hpp>

#include <vector>

class AutoSaveVmkBlocker;
class BoostConnectionList;

namespace TOVA {
class Clip;
} // namespace TOVA

// Follows the change signals of one registered clip and asks the autosave manager to save it.
class AutoSaveVmkItem
{
public:
    // The clip passed is null when it was destroyed before the request.
    boost::signals2::signal<void(boost::shared_ptr<TOVA::Clip> const&)> m_saveRequested;

    explicit AutoSaveVmkItem(boost::shared_ptr<TOVA::Clip> const& clip);
    ~AutoSaveVmkItem();
    AutoSaveVmkItem(AutoSaveVmkItem const&) = delete;
    AutoSaveVmkItem& operator=(AutoSaveVmkItem const&) = delete;

    boost::shared_ptr<TOVA::Clip> getClip() const { return m_clip.lock(); }
    void startSave();
    boost::shared_ptr<AutoSaveVmkBlocker> blockSaving();

    void onColorCorrectionChanged() { startSave(); }
    void onEffectsChanged() { startSave(); }
    void onBoundsChanged() { startSave(); }
    void onExternalAudioChanged() { startSave(); }
    void onZarnInfoChanged() { startSave(); }
    void onFramingChanged() { startSave(); }
    void onCurrentLookChanged() { startSave(); }
    void onPosterFrameChanged() { startSave(); }
    void onMarkersChanged() { startSave(); }
    void onStillsChanged() { startSave(); }
    void onPixelMaskChanged() { startSave(); }

private:
    // Weak, so that the item does not keep its clip alive.
    boost::weak_ptr<TOVA::Clip> m_clip;
    // Blockers see this list only during their construction. One that kept it would delay the
    // disconnecting past the item's end, while the connected slots hold a plain pointer to the
    // item.
    boost::shared_ptr<BoostConnectionList> m_connections;
};

// Suspends one clip's autosave while it lives: every connection of its item is blocked.
class AutoSaveVmkBlocker
{
public:
    explicit AutoSaveVmkBlocker(boost::shared_ptr<BoostConnectionList> const& connections);
    ~AutoSaveVmkBlocker();
    AutoSaveVmkBlocker(AutoSaveVmkBlocker const&) = delete;
    AutoSaveVmkBlocker& operator=(AutoSaveVmkBlocker const&) = delete;

private:
    std::vector<boost::signals2::shared_connection_block> m_blocks;
};
