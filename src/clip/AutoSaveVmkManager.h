#pragma once

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QReadWriteLock>

#include <boost/shared_ptr.hpp>
#include <boost/smart_ptr/owner_less.hpp>
#include <boost/weak_ptr.hpp>

#include <memory>
#include <set>

class AutoSaveVmkBlocker;
class AutoSaveVmkItem;
class QTimer;

namespace TOVA {
class Clip;
} // namespace TOVA

// Saves the sidecar of every registered clip one second after the clip stopped changing, and at quit.
// Lives on the thread that called Init (the GUI thread); changes may be queued from any thread. A batch is
// saved in slices of a few milliseconds between which the event loop runs.
class AutoSaveVmkManager : public QObject
{
    Q_OBJECT

public:
    static void Init();
    // Null before Init.
    static AutoSaveVmkManager* Instance();
    static bool isEnabled();
    static void setEnabled(bool enabled);

    ~AutoSaveVmkManager() override;

    void registerClip(boost::shared_ptr<TOVA::Clip> const& clip);
    void deregisterClip(boost::shared_ptr<TOVA::Clip> const& clip);
    bool isRegistered(boost::shared_ptr<TOVA::Clip> const& clip) const;
    // Empty when the clip is not registered.
    boost::shared_ptr<AutoSaveVmkBlocker> blockSavingForClip(boost::shared_ptr<TOVA::Clip> const& clip);
    void queueSave(boost::shared_ptr<TOVA::Clip> const& clip);
    // True while a batch taken from the queue still has clips to save.
    bool isSaving() const;

signals:
    void startTimerRequested();

public slots:
    void startTimer();
    void saveClips();
    void onQuit();

private:
    AutoSaveVmkManager();
    // Saves batch clips until the budget is spent (all of them for a negative budget), and schedules the
    // rest for the next turn of the event loop.
    void saveSlice(qint64 budgetMilliseconds);
    static constexpr qint64 kSliceMilliseconds = 20;
    // Drops the items whose clip is gone; their address may be reused by a new clip.
    void sweepItemsLocked();

    struct ItemEntry
    {
        boost::weak_ptr<TOVA::Clip> clip;
        boost::shared_ptr<AutoSaveVmkItem> item;
    };
    // Looks a clip's entry up by identity, not by address alone; end() when absent.
    QMap<TOVA::Clip const*, ItemEntry>::const_iterator
    findItemLocked(boost::shared_ptr<TOVA::Clip> const& clip) const;

    QMap<TOVA::Clip const*, ItemEntry> m_items;
    int m_itemsAfterSweep = 0;
    mutable QReadWriteLock m_itemsLock;
    // Ordered by the identity of the clip's shared ownership: one entry per clip.
    std::set<boost::shared_ptr<TOVA::Clip>, boost::owner_less<boost::shared_ptr<TOVA::Clip>>> m_pending;
    QMutex m_pendingMutex;
    // The batch being saved, touched on the manager's thread only.
    std::set<boost::shared_ptr<TOVA::Clip>, boost::owner_less<boost::shared_ptr<TOVA::Clip>>> m_saving;
    std::unique_ptr<QTimer> m_timer;
    std::unique_ptr<QTimer> m_sliceTimer;
};
