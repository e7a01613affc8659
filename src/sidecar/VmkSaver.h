#pragma once

#include "sidecar/VmkClip.h"

#include <QByteArray>
#include <QString>

#include <boost/shared_ptr.hpp>

class ClipFramingSettings;
class ClipLookSettings;

// Writes a clip's metadata sidecar to its file, a file or bytes. One saver per save: every operation
// returns whether it succeeded and leaves the reason of a failure in getErrorMessage().
class VmkSaver
{
public:
    struct Private;

    VmkSaver();
    ~VmkSaver();
    VmkSaver(VmkSaver const&) = delete;
    VmkSaver& operator=(VmkSaver const&) = delete;

    QString getErrorMessage() const;

    bool saveVmk(VmkClipPtr const& clip);
    // Replaces the file atomically; what the file holds that this application does not write is kept.
    bool saveVmk(QString const& path, VmkClipPtr const& clip);
    // Writes the document from the first byte of the array; nothing foreign is kept on this route.
    bool saveVmk(QByteArray& bytes, VmkClipPtr const& clip);
    // Writes the clip's active look alone, as a look preset.
    bool saveVmkLookPreset(QByteArray& bytes, VmkClipPtr const& clip);

    // Look and framing presets: a document holding the one look (in both look lists) or the one framing.
    bool saveVmkLookPreset(QString const& path, boost::shared_ptr<ClipLookSettings> const& look);
    bool saveVmkLookPreset(QByteArray& bytes, boost::shared_ptr<ClipLookSettings> const& look);
    bool saveVmkFramingPreset(QString const& path, boost::shared_ptr<ClipFramingSettings> const& framing);
    bool saveVmkFramingPreset(QByteArray& bytes, boost::shared_ptr<ClipFramingSettings> const& framing);

    // Takes the still with this id out of the sidecar's camera stills and replaces the file atomically; a
    // sidecar without that still is a failure and stays as it is.
    bool removeStill(QString const& path, QString const& stillId);

private:
    boost::shared_ptr<Private> d;
};
