#pragma once
// The settings of the burst record mode, shown modeless by the camera panel.
#include "ui/tether/RecordCountPage.h"

class ConfigPageBurst : public RecordCountPage
{
    Q_OBJECT
public:
    ConfigPageBurst(CameraController* controller, QWidget* parent, Qt::WindowFlags flags);
};
