#pragma once

#include "look/LookPresetSidecar.h"

// Look presets written and read as sidecar documents holding one look.
class VmkLookPresetSidecar : public LookPresetSidecar
{
public:
    bool saveVmkLookPreset(QByteArray& xml, boost::shared_ptr<ClipLookSettings> const& look) override;
    bool loadVmkLookPreset(QByteArray const& xml, boost::shared_ptr<ClipLookSettings> const& look,
                           QString const& sidecarPath) override;
    QString lookPresetDocumentError(QByteArray const& xml) override;

    // Makes look presets go through the sidecar; called once at start-up.
    static void install();
};
