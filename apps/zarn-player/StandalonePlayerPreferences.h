/*
 * Holds five settings objects behind one load and one save, and hands them out as shared pointers
 * so that users see the same instances. The constructor loads the stored values itself, before a
 * receiver can connect to the signal here; triggerSignals sends the value again once receivers are
 * connected.
 */
#pragma once

#include <QObject>

#include <boost/shared_ptr.hpp>

class BrontalAKBSnapshotSettings;
class ImageProcessingSettings;
class PlayerGeneralSettings;
class SnapshotSettings;
class ZarnUpdaterSettings;

// Owns the player's settings objects and loads and saves them together from the settings store.
class StandalonePlayerPreferences : public QObject
{
    Q_OBJECT
public:
    explicit StandalonePlayerPreferences(QObject* parent = nullptr);
    ~StandalonePlayerPreferences() override;

    void loadSettings();
    void saveSettings();
    void triggerSignals();

    boost::shared_ptr<PlayerGeneralSettings> generalSettings() const { return m_general; }
    boost::shared_ptr<SnapshotSettings> snapshotSettings() const { return m_snapshot; }
    boost::shared_ptr<ZarnUpdaterSettings> updaterSettings() const { return m_updater; }
    boost::shared_ptr<ImageProcessingSettings> ipsSettings() const { return m_imageProcessing; }
    boost::shared_ptr<BrontalAKBSnapshotSettings> akbSettings() const { return m_akb; }

signals:
    void setPlayerInstantaneousFrameRateEnabled(bool enabled);

private:
    // Its deleter does nothing: a copy held elsewhere does not keep the object alive after this
    // one is destroyed.
    boost::shared_ptr<PlayerGeneralSettings> m_general;
    boost::shared_ptr<SnapshotSettings> m_snapshot;
    boost::shared_ptr<ZarnUpdaterSettings> m_updater;
    boost::shared_ptr<ImageProcessingSettings> m_imageProcessing;
    boost::shared_ptr<BrontalAKBSnapshotSettings> m_akb;
};
