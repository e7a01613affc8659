#pragma once

#include "sidecar/VmkClip.h"

#include <QByteArray>
#include <QString>

#include <boost/shared_ptr.hpp>

class ClipFramingSettings;
class ClipLookSettings;

// Reads a clip's metadata sidecar from its files, a file or bytes. One loader per load: every operation
// returns whether it succeeded and leaves the reason of a failure in getErrorMessage().
class VmkLoader
{
public:
    struct Private;

    VmkLoader();
    ~VmkLoader();
    VmkLoader(VmkLoader const&) = delete;
    VmkLoader& operator=(VmkLoader const&) = delete;

    QString getErrorMessage() const;
    // Of the clip's own sidecars, the first that is there but did not read, and why; empty when none.
    QString getUnreadSidecar() const;
    QString getUnreadSidecarReason() const;
    // The non-fatal findings of the loads so far, in order.
    QStringList getWarnings() const;
    // How many times the loads so far read a document from its start (the probes included).
    int getParseCount() const;

    bool loadVmk(VmkClipPtr const& clip);
    bool loadVmk(QString const& path, VmkClipPtr const& clip);
    bool loadVmk(QByteArray const& bytes, VmkClipPtr const& clip);
    // Reads a look-preset document into the clip's active look; the path is the sidecar the look's LUT is
    // resolved against (may be empty).
    bool loadVmkLookPreset(QByteArray const& bytes, VmkClipPtr const& clip, QString const& sidecarPath);

    // Look and framing presets: documents holding one look or one framing. A preset whose look or framing
    // is not found leaves the target as it was and still succeeds. A look preset is applied all or
    // nothing: one that is not whole, or fails to parse, leaves the look as it was.
    bool loadVmkLookPreset(QByteArray const& bytes, boost::shared_ptr<ClipLookSettings> const& look,
                           QString const& sourcePath);
    // Why the bytes are no whole look-preset document (empty, not well-formed to their end, a root other
    // than "sidecar"); empty when they are.
    static QString lookPresetDocumentError(QByteArray const& bytes);
    bool loadVmkFramingPreset(QString const& path, boost::shared_ptr<ClipFramingSettings> const& framing);
    bool loadVmkFramingPreset(QByteArray const& bytes, boost::shared_ptr<ClipFramingSettings> const& framing);

private:
    bool readLookPreset(QByteArray const& bytes, boost::shared_ptr<ClipLookSettings> const& look,
                        QString const& sourcePath);

    boost::shared_ptr<Private> d;
};
