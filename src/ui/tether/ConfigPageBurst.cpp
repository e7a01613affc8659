#include "ui/tether/ConfigPageBurst.h"

ConfigPageBurst::ConfigPageBurst(CameraController* controller, QWidget* parent, Qt::WindowFlags flags)
    : RecordCountPage(controller, parent, flags)
{
}
