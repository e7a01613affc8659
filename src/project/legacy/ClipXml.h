#pragma once

#include "project/legacy/LegacyXmlMaps.h"
#include "project/legacy/LookSettings.h"

class ClipFramingSettings;
class ClipLookSettings;
class ExternalFileResource;
class HdrBlendSettings;
class QDomDocument;

// The "Clips" section of a legacy project: every clip once, referred to by the later sections by name.
namespace ClipXml {

typedef boost::shared_ptr<TOVA::Clip> ClipPtr;

// Reopens the camera files of the raw entries with their frames, looks, HDR blend, framing and audio, then
// pairs the 3D entries from their eyes. Only clips that loaded are in the map; clips whose camera file did
// not open are named in one warning.
QMap<QString, ClipPtr> load(QDomDocument const& document,
                            QMap<QString, boost::shared_ptr<LookSettings>> const& looks,
                            QMap<QString, boost::shared_ptr<HdrBlendSettings>> const& hdrBlends,
                            QMap<QString, boost::shared_ptr<ClipFramingSettings>> const& framings,
                            QMap<QString, boost::shared_ptr<ExternalFileResource>> const& files);

// Appends the section; nothing for an empty clip map. `filesByPath` is keyed by media path; a raw clip
// whose path is not there is left out.
void save(QDomDocument& document, QMap<ClipPtr, QString> const& clips,
          QMap<boost::shared_ptr<ClipLookSettings>, QString> const& looks,
          QMap<boost::shared_ptr<HdrBlendSettings>, QString> const& hdrBlends,
          QMap<boost::shared_ptr<ClipFramingSettings>, QString> const& framings,
          QMap<QString, boost::shared_ptr<ExternalFileResource>> const& filesByPath);

} // namespace ClipXml
