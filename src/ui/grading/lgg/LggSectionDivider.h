#pragma once

#include "lut/ui/CdlSliders.h"

// The head of a lift, gamma or gain section: title, collapse button and reset row. Laid out like a CDL
// section's head, whose implementation it shares.
class LggSectionDivider : public CdlSectionDivider
{
    Q_OBJECT
public:
    LggSectionDivider(QString const& title, QWidget* host, QWidget* parent = nullptr);
};
