#pragma once

#include "audio/ClipExternalAudio.h"

#include <QList>

#include <boost/shared_ptr.hpp>

#include <optional>

class AudioClipData;
class QDomDocument;
class QDomElement;

namespace TOVA {
class Clip;
} // namespace TOVA

// The external audio files attached to one clip entry of a legacy project's "Clips" section.
namespace AudioClipXml {

// Replaces the clip's attached files by those of the entry and sets its video slate frame. The current
// file afterwards is the last one that opened; "primary" is not consulted. A file that does not open is
// kept offline.
void load(QDomElement const& clipEntry, boost::shared_ptr<TOVA::Clip> const& clip);

// Appends "video_slate_position" (when above 0) and, when there is a current or an offline file, the
// "audioclips" block.
void save(QDomDocument& document, QDomElement& clipEntry, int videoSlateFrame,
          boost::shared_ptr<AudioClipData> const& current,
          QList<boost::shared_ptr<AudioClipData>> const& files,
          std::optional<ClipExternalAudio::OfflineFile> const& offline = std::nullopt);

} // namespace AudioClipXml
