#pragma once

#include <QObject>

class QSettings;

// The largest share of memory, in percent, that the viewer's frame cache may use.
class ZarnTovaMemorySettings : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultPercent = 75;

    explicit ZarnTovaMemorySettings(QObject* parent = nullptr);

    void loadSettings(QSettings& settings);
    void saveSettings(QSettings& settings);
    int maxMemoryPercent() const { return m_maxMemoryPercent; }
    // Announces the percentage, clamped to 0-100, through onMaxMemoryChanged.
    void notifyChanged();

public slots:
    void setMaxMemoryPercent(int percent);

signals:
    void onMaxMemoryChanged(int maxMemPct);

private:
    int m_maxMemoryPercent = DefaultPercent;
};
