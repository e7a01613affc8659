#include "clip/kinds/K7QClip.h"
#include "sidecar/ClipVmkAdapter.h"
