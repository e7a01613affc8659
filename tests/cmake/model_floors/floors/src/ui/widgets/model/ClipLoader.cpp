#include "ui/widgets/model/ClipLoader.h"
#include "ui/widgets/TovaButton.h"
#include "ui/presets/PresetTreeView.h"
#include "sidecar/VmkXml.h"
