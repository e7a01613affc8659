#pragma once
#include "core/Logger.h"
