#pragma once

#include "export/catcher/standins/PendingExporter.h"

namespace aviddnx {

// Writes the frames as Avid DNx media.
class ZarnImageExporterToAvidDNX : public PendingAvidExporter<ZarnImageExporterToAvidDNX>
{
};

} // namespace aviddnx
