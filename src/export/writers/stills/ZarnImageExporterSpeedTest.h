#pragma once

#include "export/jobs/ZarnImageProcessor.h"

#include <cstdint>

// Accepts every frame and writes nothing, so an export measures the render path alone.
class ZarnImageExporterSpeedTest : public ZarnImageProcessor
{
public:
    ZarnImageExporterSpeedTest();
    ~ZarnImageExporterSpeedTest() override;

    // A document that does not parse leaves the pixel type as it was.
    void setExporterData(QString const& data);
    std::int32_t getExportPixelType() const { return mExportPixelType; }

private:
    std::int32_t mExportPixelType = 0;
};
