/*
 * Declares the handler that puts one chosen clip into the active bin; it borrows the selection,
 * and lastClip() is an empty string until settings are loaded.
 */
#pragma once

#include <QObject>
#include <QString>

class ClipSelectionInterface;
class QAction;

// File > Open Clip: one raw clip into the active bin.
class OpenClipHandler : public QObject
{
    Q_OBJECT
public:
    explicit OpenClipHandler(QObject* parent = nullptr);

    void connectTo(QAction* action, ClipSelectionInterface* selection);
    void loadSettings();
    void saveSettings();
    QString lastClip() const { return m_lastClip; }

public slots:
    void showOpenDialog();

private:
    ClipSelectionInterface* m_selection = nullptr;
    QString m_lastClip;
};
