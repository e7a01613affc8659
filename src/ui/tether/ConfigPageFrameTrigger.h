#pragma once
// The settings of the frame-trigger record mode; also whether the stream server starts a new clip on
// every trigger, kept in the "k7qtether" settings.
#include "ui/tether/RecordCountPage.h"

class QCheckBox;

class ConfigPageFrameTrigger : public RecordCountPage
{
    Q_OBJECT
public:
    ConfigPageFrameTrigger(CameraController* controller, QWidget* parent, Qt::WindowFlags flags);

signals:
    void clipPerBurstEnabled(bool enabled);

private slots:
    void onCheckStateChanged(int state);

private:
    QCheckBox* m_clipPerBurst;
};
