#include "clip/kinds/Clip3d.h"
#include "src/project/ProjectXmlBundle.h"
