/*
 * Uses an offline clip's own metadata items as the store for what is known of its source, with
 * numbers kept as decimal text. Reads go through text() and writes through put(), which leaves
 * loaded clips alone. toldOf() gathers these values into one Told, taking size, length and
 * channels from the clip itself when it is loaded, and hold() writes a Told back into an offline
 * clip.
 */
#include "clip/OfflineClipSource.h"

#include "clip/Clip.h"
#include "clip/ClipMetadataStore.h"
#include "clip/kinds/ClipInternalAudio.h"
#include "clip/kinds/K7QClip.h"

#include <algorithm>

namespace OfflineClipSource {

namespace {

QString text(TOVA::Clip const& clip, ClipMetadata::Key key)
{
    // Without metadata the text is empty, which the numeric readers turn into 0.
    auto const metadata = clip.getMetadata();
    return metadata ? metadata->getItem(key).value.toString() : QString();
}

void put(TOVA::Clip& clip, ClipMetadata::Key key, QString const& value)
{
    if (clip.is_loaded() || value.isEmpty())
        return;
    if (auto const metadata = clip.getMetadata())
        metadata->items[key].value = value;
}

} // namespace

QSize frameSize(TOVA::Clip const& clip)
{
    if (clip.is_loaded())
        return {};
    const QSize size(text(clip, ClipMetadata::ImageWidth).toInt(),
                     text(clip, ClipMetadata::ImageHeight).toInt());
    // Both sides must be positive: a missing or non-numeric height reads as 0 and makes the whole
    // size invalid.
    return size.width() > 0 && size.height() > 0 ? size : QSize();
}

void holdFrameSize(TOVA::Clip& clip, QSize const& size)
{
    // Writes both sides or neither, so 1920 by 0 leaves a size held earlier untouched.
    if (size.width() <= 0 || size.height() <= 0)
        return;
    put(clip, ClipMetadata::ImageWidth, QString::number(size.width()));
    put(clip, ClipMetadata::ImageHeight, QString::number(size.height()));
}

long long frameCount(TOVA::Clip const& clip)
{
    return clip.is_loaded() ? 0 : std::max(0LL, text(clip, ClipMetadata::VideoFrameCount).toLongLong());
}

unsigned long channelCount(TOVA::Clip const& clip)
{
    return clip.is_loaded() ? 0 : text(clip, ClipMetadata::AudioChannelCount).toULong();
}

QString startTimecode(TOVA::Clip const& clip, bool absolute)
{
    // Unlike the other readers this one also answers for a loaded clip, which toldOf() relies on
    // for the start time codes.
    return text(clip, absolute ? ClipMetadata::AbsoluteTimecodeStart : ClipMetadata::EdgeTimecodeStart);
}

QString listPath(TOVA::Clip const& clip)
{
    return clip.is_loaded() ? QString() : text(clip, ClipMetadata::FilePath);
}

void holdStartTimecode(TOVA::Clip& clip, bool absolute, QString const& start)
{
    put(clip, absolute ? ClipMetadata::AbsoluteTimecodeStart : ClipMetadata::EdgeTimecodeStart, start);
}

void holdListPath(TOVA::Clip& clip, QString const& path)
{
    put(clip, ClipMetadata::FilePath, path);
}

TOVA::Clip const& timeReference(TOVA::Clip const& clip)
{
    auto const internal = boost::dynamic_pointer_cast<ClipInternalAudio>(clip.getBaseAudio());
    boost::shared_ptr<TOVA::K7QClip> const camera = internal ? internal->getAudioClip() : nullptr;
    return camera ? *camera : clip;
}

Told toldOf(TOVA::Clip const& clip)
{
    // Only the starts come from the reference; path, size, length and channels are the clip's own.
    TOVA::Clip const& reference = timeReference(clip);
    Told told{startTimecode(reference, true), startTimecode(reference, false), listPath(clip), frameSize(clip),
              frameCount(clip), channelCount(clip)};
    // For a loaded clip the helpers above gave an invalid size and zeros, so the real values are
    // filled in here.
    if (clip.is_loaded()) {
        const QSize size = clip.source_size();
        if (size.width() > 0 && size.height() > 0)
            told.frameSize = size;
        told.frames = std::max(0L, clip.frame_count());
        told.channels = clip.audio_channel_count();
    }
    return told;
}

void hold(TOVA::Clip& clip, Told const& told)
{
    holdStartTimecode(clip, true, told.absoluteStart);
    holdStartTimecode(clip, false, told.edgeStart);
    holdListPath(clip, told.listPath);
    holdFrameSize(clip, told.frameSize);
    // A zero means not told and is not written, so a count held earlier stays.
    if (told.frames > 0)
        put(clip, ClipMetadata::VideoFrameCount, QString::number(told.frames));
    if (told.channels > 0)
        put(clip, ClipMetadata::AudioChannelCount, QString::number(told.channels));
}

} // namespace OfflineClipSource
