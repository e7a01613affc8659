#pragma once

#include <QByteArray>
#include <QString>

#include <boost/shared_ptr.hpp>

class ClipLookSettings;

// How look presets reach the sidecar writer and reader, which live above the looks: the sidecar module
// registers its implementation at start-up. Without one, saving and loading presets fail.
class LookPresetSidecar
{
public:
    virtual ~LookPresetSidecar() = default;

    // Writes the look as a look-preset sidecar document into the bytes.
    virtual bool saveVmkLookPreset(QByteArray& xml, boost::shared_ptr<ClipLookSettings> const& look) = 0;
    // Reads such a document into the look; the path is the sidecar the look belongs to (may be empty).
    virtual bool loadVmkLookPreset(QByteArray const& xml, boost::shared_ptr<ClipLookSettings> const& look,
                                   QString const& sidecarPath) = 0;
    // Why the bytes are no whole look-preset document; empty when they are.
    virtual QString lookPresetDocumentError(QByteArray const& xml) = 0;

    static void registerSidecar(boost::shared_ptr<LookPresetSidecar> const& sidecar);
    static boost::shared_ptr<LookPresetSidecar> registered();
};
