#pragma once

#include <QObject>
#include <QString>

class QSettings;

// The player's own general settings: verbose logging, the instantaneous frame-rate readout and the master
// sidecar folder.
class PlayerGeneralSettings : public QObject
{
    Q_OBJECT
public:
    // The frame-rate signal is relayed through the parent's signal of the same name.
    explicit PlayerGeneralSettings(QObject* parent = nullptr);

    void loadSettings(QSettings& settings);
    void saveSettings(QSettings& settings);

    void setVerboseLoggingEnabled(bool enabled);
    void setMasterVMKDirectory(QString const& folder);
    void setInstantaneousFramerateEnabled(bool enabled);
    void triggerSignals();

    bool verboseLoggingEnabled() const { return m_verboseLogging; }
    QString masterVMKDirectory() const { return m_masterVMKDirectory; }
    bool showInstantaneousFramerateEnabled() const { return m_instantaneousFrameRate; }

signals:
    void setPlayerInstantaneousFrameRateEnabled(bool enabled);

private:
    bool m_verboseLogging = false;
    bool m_instantaneousFrameRate = false;
    QString m_masterVMKDirectory;
};
