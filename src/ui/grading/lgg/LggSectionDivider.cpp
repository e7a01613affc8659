/*
 * Passes title, host and parent straight on to CdlSectionDivider.
 */
#include "ui/grading/lgg/LggSectionDivider.h"

LggSectionDivider::LggSectionDivider(QString const& title, QWidget* host, QWidget* parent)
    : CdlSectionDivider(title, host, parent)
{
}
