#include "clip/SyncedSoundFault.h"

#include "audio/AudioClipData.h"
#include "audio/ClipExternalAudio.h"
#include "clip/Clip.h"
#include "clip/ClipMetadataFault.h"
#include "clip/LookLutProblems.h"
#include "clip/kinds/AudioClip.h"

#include <QFileInfo>

namespace TOVA {

QString syncedSoundFault(Clip const& clip)
{
    if (dynamic_cast<AudioClip const*>(&clip))
        return {};
    auto const external = boost::dynamic_pointer_cast<ClipExternalAudio>(clip.getBaseAudio());
    if (!external)
        return {};
    ClipExternalAudio::UnreadFile unread = external->unreadFile();
    // A file kept as the clip's sound that its reader refused.
    if (auto const current = external->getAudioClip(); current && !current->isValid()) {
        unread.path = current->GetFileName();
        unread.reason = current->refusal();
        if (unread.reason.isEmpty())
            unread.reason = QFileInfo::exists(unread.path) ? QStringLiteral("it is not a sound file that can be read")
                                                           : QStringLiteral("the file does not exist");
    } else if (current) {
        return {};
    }
    // An attachment kept offline (its file away when the project was read) is sound the look asks for too.
    if (auto const offline = external->offlineFile(); unread.path.isEmpty() && offline) {
        unread.path = offline->path;
        unread.reason = QFileInfo::exists(unread.path) ? QStringLiteral("it is not a sound file that can be read")
                                                       : QStringLiteral("the file does not exist");
    }
    if (unread.path.isEmpty())
        return {};
    return QStringLiteral("the look of %1 cannot be applied: its synced sound %2 cannot be read: %3")
        .arg(clip.base_name(), unread.path, unread.reason);
}

QString lookFault(Clip const& clip)
{
    if (QString const metadata = metadataFault(clip); !metadata.isEmpty())
        return metadata;
    QString const lut = lookLutFault(clip);
    return lut.isEmpty() ? syncedSoundFault(clip) : lut;
}

} // namespace TOVA
