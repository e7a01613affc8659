#include "clip/SyncedSoundFault.h"

#include "audio/AudioClipData.h"
#include "audio/ClipExternalAudio.h"
#include "clip/Clip.h"
#include "clip/ClipMetadataFault.h"
#include "clip/LookLutProblems.h"
#include "clip/kinds/AudioClip.h"
#include "clip/kinds/Clip3d.h"
#include "lut/TableHold.h"

#include <QFileInfo>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace TOVA {

QString soundFileShortfall(AudioClip const& clip)
{
    // A file that is away or refused is its slug's absence, as the project said when it opened.
    auto const external = boost::dynamic_pointer_cast<ClipExternalAudio>(clip.getBaseAudio());
    boost::shared_ptr<AudioClipData> const file = external ? external->getAudioClip() : nullptr;
    if (!file || !file->isValid())
        return {};
    QString why = file->cutShort();
    long const held = clip.frame_count();
    if (why.isEmpty() && clip.is_loaded() && clip.getOut() >= held)
        why = QStringLiteral("it holds frames 0 to %1 and the edit plays it to frame %2")
                  .arg(held - 1)
                  .arg(clip.getOut());
    // 0 and all ones are every channel the file has.
    unsigned long const mask = clip.audio_channel_mask() & 0xFFFFFFFFul;
    std::uint64_t const channels = file->GetChannels();
    if (why.isEmpty() && mask != 0 && mask != 0xFFFFFFFFul && channels < 32 && (mask >> channels) != 0) {
        int lacked = int(channels);
        while (!(mask & (1ul << lacked)))
            ++lacked;
        why = QStringLiteral("it holds %1 channel%2 and the edit plays its channel %3")
                  .arg(channels)
                  .arg(channels == 1 ? QString() : QStringLiteral("s"))
                  .arg(lacked + 1);
    }
    return why;
}

QString pictureFileShortfall(Clip const& clip)
{
    if (!clip.is_loaded() || dynamic_cast<AudioClip const*>(&clip) || clip.fileHoldsFrame(clip.getOut()))
        return {};
    return QStringLiteral("its file holds frames 0 to %1 and the cut plays it to frame %2")
        .arg(clip.frame_count() - 1)
        .arg(clip.getOut());
}

namespace {

// The pictures a render of the clip takes with their own looks: each eye of a pair, named, or the clip.
std::vector<std::pair<QString, Clip const*>> looksOf(Clip const& clip)
{
    if (auto const* pair = dynamic_cast<Clip3d const*>(&clip))
        return {{QStringLiteral("left eye"), pair->getLeftClip().get()},
                {QStringLiteral("right eye"), pair->getRightClip().get()}};
    return {{QString(), &clip}};
}

// The look's owner as a fault names it: the clip, or "the right eye B of A".
QString ownerOf(Clip const& clip, QString const& eye, Clip const& own)
{
    return eye.isEmpty() ? clip.base_name()
                         : QStringLiteral("the %1 %2 of %3").arg(eye, own.base_name(), clip.base_name());
}

QString syncedSoundFault(Clip const& clip, QString const& owner)
{
    if (auto const* const sound = dynamic_cast<AudioClip const*>(&clip)) {
        QString const why = soundFileShortfall(*sound);
        if (why.isEmpty())
            return {};
        return QStringLiteral("the sound %1 cannot be rendered: its file %2 cannot be read: %3")
            .arg(sound->name(), sound->getBaseAudio()->getFileName(), why);
    }
    auto const external = boost::dynamic_pointer_cast<ClipExternalAudio>(clip.getBaseAudio());
    if (!external)
        return {};
    ClipExternalAudio::UnreadFile unread = external->unreadFile();
    // A file kept as the clip's sound that its reader refused.
    if (auto const current = external->getAudioClip(); current && !current->isValid()) {
        unread.path = current->GetFileName();
        unread.reason = current->refusal();
        if (unread.reason.isEmpty())
            unread.reason = QFileInfo::exists(unread.path)
                                ? QStringLiteral("it is not a sound file that can be read")
                                : QStringLiteral("the file does not exist");
    } else if (current) {
        // A file that reads but holds less than its header says: what it lacks would render as silence.
        unread.reason = current->cutShort();
        if (unread.reason.isEmpty())
            return {};
        unread.path = current->GetFileName();
    }
    // An attachment kept offline (its file away when the project was read) is sound the look asks for too.
    if (auto const offline = external->offlineFile(); unread.path.isEmpty() && offline) {
        unread.path = offline->path;
        unread.reason = QFileInfo::exists(unread.path)
                            ? QStringLiteral("it is not a sound file that can be read")
                            : QStringLiteral("the file does not exist");
    }
    if (unread.path.isEmpty())
        return {};
    return QStringLiteral("the look of %1 cannot be applied: its synced sound %2 cannot be read: %3")
        .arg(owner, unread.path, unread.reason);
}

QString sidecarFault(Clip::UnreadSidecar const& unread, QString const& owner)
{
    if (unread.path.isEmpty())
        return {};
    return QStringLiteral("the look of %1 cannot be applied: its sidecar %2 cannot be read: %3")
        .arg(owner, unread.path, unread.reason);
}

} // namespace

QString syncedSoundFault(Clip const& clip)
{
    return syncedSoundFault(clip, clip.base_name());
}

QString syncedSoundNote(Clip const& clip)
{
    auto const external = boost::dynamic_pointer_cast<ClipExternalAudio>(clip.getBaseAudio());
    return external ? external->rateNote() : QString();
}

UnreadOwnSidecar unreadOwnSidecar(Clip const& clip)
{
    for (auto const& [eye, own] : looksOf(clip)) {
        Clip::UnreadSidecar const unread = own ? own->unreadSidecar() : Clip::UnreadSidecar();
        if (!unread.path.isEmpty())
            return {eye, unread.path, unread.reason};
    }
    return {};
}

QString sidecarFault(Clip const& clip)
{
    for (auto const& [eye, own] : looksOf(clip))
        if (own)
            if (QString const fault = sidecarFault(own->unreadSidecar(), ownerOf(clip, eye, *own));
                !fault.isEmpty())
                return fault;
    return {};
}

namespace {

// Whether a render of the 3D mode takes the pair's eye: an eye alone takes only itself, a render with the
// 3D output off the active eye; the layouts of both eyes and the eyes apart (which end before either eye
// when one cannot be had) take both.
bool rendersEye(Clip3d const& pair, bool right, Export3dMode mode)
{
    switch (mode) {
    case Export3dLeftEyeOnly:
        return !right;
    case Export3dRightEyeOnly:
        return right;
    case Export3dDisabled:
        return right != pair.isLeftActive();
    default:
        return true;
    }
}

QString lookFaultOf(Clip const& clip, LUTLoader::TableHold& tables, std::optional<Export3dMode> mode)
{
    // A damaged raw file names itself and each eye of a pair.
    if (QString const metadata = metadataFault(clip); !metadata.isEmpty())
        return metadata;
    auto const* const pair = dynamic_cast<Clip3d const*>(&clip);
    for (auto const& [eye, own] : looksOf(clip)) {
        if (!own)
            continue;
        // An eye the render leaves out applies no look.
        if (pair && mode && !rendersEye(*pair, eye == QLatin1String("right eye"), *mode))
            continue;
        QString const owner = ownerOf(clip, eye, *own);
        QString fault = sidecarFault(own->unreadSidecar(), owner);
        if (fault.isEmpty())
            fault = lookLutFault(*own, owner, tables);
        if (fault.isEmpty())
            fault = syncedSoundFault(*own, owner);
        // Black in place of what the file lacks would be another picture than the cut's.
        if (QString const why = fault.isEmpty() ? pictureFileShortfall(*own) : QString(); !why.isEmpty())
            fault = QStringLiteral("%1 cannot be rendered: %2").arg(owner, why);
        if (!fault.isEmpty())
            return fault;
    }
    return {};
}

} // namespace

QString lookFault(Clip const& clip)
{
    LUTLoader::TableHold tables(nullptr);
    return lookFaultOf(clip, tables, std::nullopt);
}

QString lookFault(Clip const& clip, LUTLoader::TableHold& tables, Export3dMode mode)
{
    return lookFaultOf(clip, tables, mode);
}

} // namespace TOVA
