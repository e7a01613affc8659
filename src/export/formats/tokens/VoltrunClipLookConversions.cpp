#include "export/formats/tokens/VoltrunClipLookConversions.h"

#include "core/Logger.h"

int VoltrunClipLookConversions::toVoltrunDetail(ClipLookTypes::DetailType detail)
{
    static int const codes[] = {1, 4, 8};
    int const value = int(detail);
    if (value >= 0 && value < 3)
        return codes[value];
    Logger::Instance().log(1, "Unknown Voltrun detail type %d", value);
    return 8;
}

int VoltrunClipLookConversions::toVoltrunOLPF(ClipLookTypes::OLPFCompensationType compensation)
{
    static int const codes[] = {-1, 1, 50, 100};
    int const value = int(compensation);
    if (value >= 0 && value < 4)
        return codes[value];
    Logger::Instance().log(1, "Unknown Voltrun OLPF type %d", value);
    return -1;
}

int VoltrunClipLookConversions::toVoltrunImageDenoise(ClipLookTypes::DenoiseType denoise)
{
    static int const codes[] = {0, 1000, 500, 250, 100, 50, 10};
    int const value = int(denoise);
    if (value >= 0 && value < 7)
        return codes[value];
    Logger::Instance().log(1, "Unknown Voltrun denoise type %d", value);
    return 0;
}
