/*
 * Saves a look to VMK bytes through the registered LookPresetSidecar and loads them into a second
 * look. The install call comes before the first use of registered(). The white balance crosses
 * over, while the target keeps its own id and name.
 */
#include "SidecarTestSupport.h"

#include "look/ClipLookPreset.h"
#include "look/K7QClipLookSettings.h"
#include "sidecar/VmkLookPresetSidecar.h"

#include <gtest/gtest.h>

TEST(VmkLookPresetSidecarTest, lookPresetsGoThroughTheSidecar)
{
    VmkLookPresetSidecar::install();
    auto const source = boost::make_shared<K7QClipLookSettings>(nullptr);
    source->ColorVersion().set(ClipLookTypes::ColorVersionQlm2);
    source->Kelvin().set(4100.0f);
    source->Name().set(QStringLiteral("warm"));
    QByteArray xml;
    ASSERT_TRUE(LookPresetSidecar::registered()->saveVmkLookPreset(xml, source));
    EXPECT_TRUE(xml.contains("<looks2"));

    auto const target = boost::make_shared<K7QClipLookSettings>(nullptr);
    // Both differ from the source's values, so a load that replaced them would show.
    target->Id().set(QStringLiteral("target-id"));
    target->Name().set(QStringLiteral("mine"));
    ASSERT_TRUE(LookPresetSidecar::registered()->loadVmkLookPreset(xml, target, QString()));
    EXPECT_FLOAT_EQ(target->Kelvin().get(), 4100.0f);
    EXPECT_EQ(target->Id().get(), QStringLiteral("target-id"));
    EXPECT_EQ(target->Name().get(), QStringLiteral("mine"));
}
