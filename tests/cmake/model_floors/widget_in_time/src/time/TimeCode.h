#pragma once
#include "ui/widgets/TovaButton.h"
