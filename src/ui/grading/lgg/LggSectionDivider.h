#pragma once

#include "ui/lut/CdlSliders.h"

// The head of a lift, gamma or gain section: title, collapse button and reset row, as a CDL section's.
using LggSectionDivider = CdlSectionDivider;
