/*
 * Adapts the look preset interface to the sidecar code. Saving and loading each create their own
 * VmkSaver or VmkLoader, so no state carries over between calls, and a null look fails before
 * either is made.
 */
#include "sidecar/VmkLookPresetSidecar.h"

#include "look/ClipLookSettings.h"
#include "sidecar/VmkLoader.h"
#include "sidecar/VmkSaver.h"

#include <boost/make_shared.hpp>

bool VmkLookPresetSidecar::saveVmkLookPreset(QByteArray& xml, boost::shared_ptr<ClipLookSettings> const& look)
{
    if (!look)
        return false;
    VmkSaver saver;
    return saver.saveVmkLookPreset(xml, look);
}

bool VmkLookPresetSidecar::loadVmkLookPreset(QByteArray const& xml,
                                             boost::shared_ptr<ClipLookSettings> const& look,
                                             QString const& sidecarPath)
{
    if (!look)
        return false;
    // The preset's look is read into the one look, which keeps its own name and id.
    QString const name = look->Name().get();
    QString const id = look->Id().get();
    VmkLoader loader;
    bool const loaded = loader.loadVmkLookPreset(xml, look, sidecarPath);
    // Both values go back even when the load failed, since the loader may have changed the look
    // before it gave up.
    look->Name().set(name);
    look->Id().set(id);
    return loaded;
}

QString VmkLookPresetSidecar::lookPresetDocumentError(QByteArray const& xml)
{
    return VmkLoader::lookPresetDocumentError(xml);
}

void VmkLookPresetSidecar::install()
{
    LookPresetSidecar::registerSidecar(boost::make_shared<VmkLookPresetSidecar>());
}
