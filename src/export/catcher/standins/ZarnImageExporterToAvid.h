#pragma once

#include "export/catcher/standins/PendingExporter.h"

// Writes the frames as Avid media.
class ZarnImageExporterToAvid : public PendingAvidExporter<ZarnImageExporterToAvid>
{
};
