#pragma once

#include "src/look/ClipLookSettings.h"
