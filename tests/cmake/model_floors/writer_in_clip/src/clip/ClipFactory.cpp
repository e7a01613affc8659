#include "clip/ClipFactory.h"
#include "export/writers/MovieExporter.h"
