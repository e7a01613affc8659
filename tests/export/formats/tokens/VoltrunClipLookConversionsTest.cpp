#include "export/formats/tokens/VoltrunClipLookConversions.h"

#include <gtest/gtest.h>

TEST(VoltrunClipLookConversions, MapsEveryKnownSettingAndFallsBackOnOthers)
{
    int const detail[] = {1, 4, 8};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(VoltrunClipLookConversions::toVoltrunDetail(ClipLookTypes::DetailType(i)), detail[i]) << i;
    int const olpf[] = {-1, 1, 50, 100};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(VoltrunClipLookConversions::toVoltrunOLPF(ClipLookTypes::OLPFCompensationType(i)), olpf[i])
            << i;
    int const denoise[] = {0, 1000, 500, 250, 100, 50, 10};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(VoltrunClipLookConversions::toVoltrunImageDenoise(ClipLookTypes::DenoiseType(i)), denoise[i])
            << i;

    for (int unknown : {-1, 3, 99})
        EXPECT_EQ(VoltrunClipLookConversions::toVoltrunDetail(ClipLookTypes::DetailType(unknown)), 8) << unknown;
    for (int unknown : {-1, 4, 99})
        EXPECT_EQ(VoltrunClipLookConversions::toVoltrunOLPF(ClipLookTypes::OLPFCompensationType(unknown)), -1)
            << unknown;
    for (int unknown : {-1, 7, 99})
        EXPECT_EQ(VoltrunClipLookConversions::toVoltrunImageDenoise(ClipLookTypes::DenoiseType(unknown)), 0)
            << unknown;
}
