/*
 * Holds the snapshot sharpening values in memory between an explicit load and an explicit save.
 */
#pragma once

#include <QObject>

class QSettings;

// The unsharp mask of snapshots made with the advanced debayer, and whether its pop-up shows first.
class BrontalAKBSnapshotSettings : public QObject
{
    Q_OBJECT
public:
    explicit BrontalAKBSnapshotSettings(QObject* parent = nullptr);

    void loadSettings(QSettings& settings);
    void saveSettings(QSettings& settings);

    bool isEnabled() const { return m_enabled; }
    // The setters only change the field: they emit no signal, check no range and write nothing to
    // the store until saveSettings is called.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    float getUsmAmount() const { return m_amount; }
    void setUsmAmount(float amount) { m_amount = amount; }
    float getUsmRadius() const { return m_radius; }
    void setUsmRadius(float radius) { m_radius = radius; }
    float getUsmThreshold() const { return m_threshold; }
    void setUsmThreshold(float threshold) { m_threshold = threshold; }
    bool showPopup() const { return m_showPopup; }
    void setShowPopup(bool show) { m_showPopup = show; }

private:
    // These values hold until loadSettings runs, and match the fallbacks it passes for absent
    // keys.
    bool m_enabled = true;
    float m_amount = 200.0f;
    float m_radius = 0.6f;
    float m_threshold = 1.0f;
    bool m_showPopup = true;
};
