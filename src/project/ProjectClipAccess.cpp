/*
 * Wraps clips in lazy entries, hands over their sidecar bytes and reads or sets their playback
 * channels. The functions keep no state and work only on the clips passed in.
 */
#include "project/ProjectClipAccess.h"

#include "audio/ClipBaseAudio.h"
#include "clip/kinds/AudioClip.h"
#include "clip/kinds/BinClip.h"
#include "clip/kinds/LazyClip.h"

namespace ZarnProject {

bool ProjectClipAccess::isTranscodeBinPath(QString const& path)
{
    return path.endsWith(QLatin1String(".transcodebinclip"), Qt::CaseInsensitive);
}

// Answers only for an entry whose clip is still not loaded; `bytes` is written just when the
// result is true.
bool ProjectClipAccess::heldSidecar(TOVA::LazyClip const& lazy, QByteArray& bytes)
{
    if (lazy.isClipLoaded())
        return false;
    QByteArray const held = lazy.getVmkFile();
    if (held.isEmpty())
        return false;
    bytes = held;
    return true;
}

LazyClipPtr ProjectClipAccess::makeEntry(QString const& path, QString const& name, int colorVersion,
                                         QByteArray const& sidecar)
{
    LazyClipPtr const entry(new TOVA::LazyClip(path, colorVersion));
    entry->setName(name);
    // Without sidecar bytes the entry is left as constructed, so a later heldSidecar() is not
    // given an empty array by this call.
    if (!sidecar.isEmpty())
        entry->setVmkFile(sidecar, true);
    return entry;
}

LazyClipPtr ProjectClipAccess::wrap(ClipPtr const& clip, int colorVersion)
{
    return LazyClipPtr(new TOVA::LazyClip(clip, colorVersion));
}

boost::shared_ptr<TOVA::BinClip> ProjectClipAccess::makeBin(QString const& name)
{
    return boost::shared_ptr<TOVA::BinClip>(new TOVA::BinClip(name));
}

unsigned long ProjectClipAccess::audioMask(TOVA::Clip const& clip)
{
    boost::shared_ptr<ClipBaseAudio> const audio = clip.getBaseAudio();
    return audio ? audio->getPlaybackAudioChannelMask() : 0;
}

void ProjectClipAccess::setAudioMask(TOVA::Clip& clip, unsigned long mask)
{
    // A sound clip plays and draws the channels it answers, not only those its audio holds.
    if (auto* const sound = dynamic_cast<TOVA::AudioClip*>(&clip)) {
        sound->set_audio_channel_mask(mask);
        // A sound clip takes the mask through its own setter alone; the code below serves the
        // other kinds, and does nothing for a clip without audio.
        return;
    }
    if (boost::shared_ptr<ClipBaseAudio> const audio = clip.getBaseAudio())
        audio->setPlaybackAudioChannelMask(mask);
}

} // namespace ZarnProject
