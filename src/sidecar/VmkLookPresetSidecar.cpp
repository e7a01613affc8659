#include "sidecar/VmkLookPresetSidecar.h"

#include "look/ClipLookSettings.h"
#include "sidecar/VmkClipRecord.h"
#include "sidecar/VmkLoader.h"
#include "sidecar/VmkSaver.h"

#include <boost/make_shared.hpp>

bool VmkLookPresetSidecar::saveVmkLookPreset(QByteArray& xml, boost::shared_ptr<ClipLookSettings> const& look)
{
    if (!look)
        return false;
    auto const record = boost::make_shared<VmkClipRecord>();
    record->setActiveLook(look);
    VmkSaver saver;
    return saver.saveVmkLookPreset(xml, record);
}

bool VmkLookPresetSidecar::loadVmkLookPreset(QByteArray const& xml,
                                             boost::shared_ptr<ClipLookSettings> const& look,
                                             QString const& sidecarPath)
{
    if (!look)
        return false;
    // Every look of the preset is read into the one look, which keeps its own name and id.
    QString const name = look->Name().get();
    QString const id = look->Id().get();
    auto const record = boost::make_shared<VmkClipRecord>(QString(), 0, [look] { return look; });
    record->setActiveLook(look);
    VmkLoader loader;
    bool const loaded = loader.loadVmkLookPreset(xml, record, sidecarPath);
    look->Name().set(name);
    look->Id().set(id);
    return loaded;
}

void VmkLookPresetSidecar::install()
{
    LookPresetSidecar::registerSidecar(boost::make_shared<VmkLookPresetSidecar>());
}
