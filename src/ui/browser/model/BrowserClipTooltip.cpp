// The item tooltips of the browser and the bins.
#include "ui/browser/model/BrowserClipThumbnailHandler.h"

#include "audio/ClipBaseAudio.h"
#include "clip/ClipMetadataStore.h"
#include "clip/ClipPath.h"
#include "clip/kinds/BinClip.h"
#include "clip/kinds/LazyClip.h"
#include "clip/kinds/StillClip.h"
#include "timeline/SequenceClip.h"
#include "timeline/TimeLine_Core.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>

namespace {

// These values are compared with what getClipType() returns, so each number must stay equal to the
// clip classes' own. A type with no entry here, such as 9, falls to the default branches: full
// clip text, with "Unknown" as its type.
enum ClipKind
{
    RawClip = 2,
    Clip3dKind = 3,
    AudioClipKind = 4,
    BinKind = 5,
    FolderKind = 7,
    SequenceKind = 8,
    StillSequenceKind = 10,
    StillKind = 13,
    GenericFileKind = 14
};

// Free functions have no QObject::tr, so this looks strings up under the handler's class name.
// Inside the handler's member functions below, tr means the class's own static one, which uses the
// same context.
QString tr(char const* text)
{
    return QCoreApplication::translate("BrowserClipThumbnailHandler", text);
}

// A clip without a metadata store and a key without a value both give an empty string, so callers
// need only test isEmpty().
QString metadataText(TOVA::Clip const& clip, ClipMetadata::Key key)
{
    boost::shared_ptr<ClipMetadataStore> const store = clip.getMetadata();
    return store ? store->getItem(key).value.toString() : QString();
}

// The audio of an audio clip, when a file stands behind it.
boost::shared_ptr<ClipBaseAudio> audioData(TOVA::Clip const& clip)
{
    if (clip.getClipType() != AudioClipKind)
        return {};
    boost::shared_ptr<ClipBaseAudio> const audio = clip.getBaseAudio();
    return audio && audio->audioDataExists() ? audio : boost::shared_ptr<ClipBaseAudio>();
}

// Bit 3 is linear PCM; bits 0 to 2 the MPEG layers I to III.
QString audioEncodingText(unsigned short encoding)
{
    // Bit 3 wins over the layer bits: 10 (8 + 2) gives "LPCM", while 6 (4 + 2) gives "MPEG L2 L3
    // ". With none of the four bits set the text is empty.
    if (encoding & 8)
        return QStringLiteral("LPCM");
    QString layers;
    if (encoding & 1)
        layers += QStringLiteral("L1 ");
    if (encoding & 2)
        layers += QStringLiteral("L2 ");
    if (encoding & 4)
        layers += QStringLiteral("L3 ");
    return layers.isEmpty() ? layers : QStringLiteral("MPEG ") + layers;
}

QString getFileType(TOVA::Clip const& clip)
{
    switch (clip.getClipType()) {
    case RawClip: {
        // The stored value is preferred; the fixed name stands in when the store or the value is
        // missing.
        QString const codec = metadataText(clip, ClipMetadata::Ostrel);
        return codec.isEmpty() ? QStringLiteral("K7Q") : codec;
    }
    case Clip3dKind:
        return QStringLiteral("3D Clip");
    case AudioClipKind:
        // audioData() returns null when no audio data exists, so such a clip is named by its file
        // suffix, just like one that is not BWF: "take.wav" gives "WAV".
        if (boost::shared_ptr<ClipBaseAudio> const audio = audioData(clip); audio && audio->isBWF())
            return QStringLiteral("BWF");
        return QFileInfo(clip.path()).suffix().toUpper();
    case StillSequenceKind:
        return QFileInfo(clip.path()).suffix().toUpper();
    case BinKind:
        return QStringLiteral("Bin");
    case FolderKind:
        return QStringLiteral("Folder");
    case SequenceKind:
        return QStringLiteral("Sequence");
    case StillKind: {
        QString text = metadataText(clip, ClipMetadata::Ostrel);
        // The pointer form of the cast gives null instead of throwing, so a clip of this kind but
        // another class still gets the plain " Still" ending.
        if (auto const* still = dynamic_cast<TOVA::StillClip const*>(&clip)) {
            switch (still->getStillKind()) {
            case TOVA::StillClip::SidecarStill:
                text += QStringLiteral(" VMK");
                break;
            case TOVA::StillClip::VirtualStill:
                text += QStringLiteral(" Virtual");
                break;
            case TOVA::StillClip::CameraStill:
                text += QStringLiteral(" Camera");
                break;
            }
        }
        return text + QStringLiteral(" Still");
    }
    case GenericFileKind:
        return QStringLiteral("File");
    default:
        return QStringLiteral("Unknown");
    }
}

// The size line: every file of the clip, a still counting its raw clip.
QString fileSizeText(TOVA::Clip const& clip)
{
    QStringList const files = TOVA::LazyClip::getPaths(clip.path());
    qint64 bytes = 0;
    for (QString file : files) {
        if (file.endsWith(QLatin1String(".still"), Qt::CaseInsensitive))
            file = TOVA::ClipPath::getStillPathK7qPath(file);
        // QFileInfo reports size 0 for a file that does not exist, so a missing segment adds
        // nothing to the sum.
        bytes += QFileInfo(file).size();
    }
    // Integer division drops the fraction: 3,500,000 bytes show as 3 MB, and anything below
    // 1,048,576 as 0 MB. %L2 writes the number with the locale's digit grouping.
    QString text = QStringLiteral("\n%1%L2 MB").arg(tr("File Size: ")).arg(bytes / 1048576);
    if (files.size() > 1)
        text += QStringLiteral("%1%2%3").arg(tr(" in ")).arg(files.size()).arg(tr(" segments"));
    return text;
}

// The text ends at one of three points: audio clips with data stop after the channel count and
// size, stills after the color science, and all others run on to the frame count, audio and size.
QString getClipMetadataText(TOVA::Clip const& clip)
{
    int const kind = clip.getClipType();
    bool const isStill = kind == StillKind;
    // Both strings go in through one arg() call, which replaces them in a single pass. With
    // chained calls, a clip name containing "%1" or "%2" would be taken for a placeholder.
    QString text = QStringLiteral("%1%2").arg(tr("Name: "), clip.name());
    text += QStringLiteral("\n%1%2").arg(tr("Type: "), getFileType(clip));
    if (boost::shared_ptr<ClipBaseAudio> const audio = audioData(clip)) {
        text += QStringLiteral("\n%1%2").arg(tr("Encoding: "), audioEncodingText(audio->getAudioEncoding()));
        text += QStringLiteral("\n%1%2 kHz").arg(tr("Frequency: ")).arg(audio->audio_sample_rate() / 1000);
        text += QStringLiteral("\n%1%2").arg(tr("Channels: ")).arg(audio->audio_channel_count());
        return text + fileSizeText(clip);
    }
    QString detail;
    if (kind == RawClip || kind == Clip3dKind || isStill) {
        detail = metadataText(clip, ClipMetadata::SensorName);
        if (!detail.isEmpty())
            detail = QStringLiteral("(") + detail + QStringLiteral(")");
    }
    QSize const size = clip.source_size();
    // The sensor name is filled in last, so a percent sign in it is not replaced by a later
    // argument.
    text += QStringLiteral("\n%1%2 x %3 %4")
                .arg(tr("Resolution: "))
                .arg(size.width())
                .arg(size.height())
                .arg(detail);
    // 3 and above read as "QLM2", exactly 2 as "Legacy", and everything lower, 0 included, as
    // "Pre-Legacy".
    int const colorVersion = clip.getOrigColorVersion();
    text += QStringLiteral("\n%1%2").arg(tr("Color Science: "), colorVersion >= 3   ? tr("QLM2")
                                                                : colorVersion == 2 ? tr("Legacy")
                                                                                    : tr("Pre-Legacy"));
    if (isStill)
        return text;
    text += QStringLiteral("\n%1%2").arg(tr("Frame Count: ")).arg(clip.frame_count());
    // Six significant digits without trailing zeros: 24.0 shows as 24 and 23.976024 as 23.976.
    text += QStringLiteral("\n%1%2 fps").arg(tr("Project Time Base: ")).arg(clip.frame_rate().fps, 0, 'g', 6);
    // The line is left out for a clip without audio channels. Converting to double before dividing
    // keeps the fraction: 44100 shows as 44.1 kHz, 48000 as 48.0 kHz.
    if (clip.audio_channel_count() > 0)
        text += QStringLiteral("\n%1%2%3%4 kHz")
                    .arg(tr("Audio: "))
                    .arg(clip.audio_channel_count())
                    .arg(tr(" channel "))
                    .arg(double(clip.audio_sample_rate()) / 1000.0, 0, 'f', 1);
    return text + fileSizeText(clip);
}

} // namespace

QString BrowserClipThumbnailHandler::getMetadataText(boost::shared_ptr<TOVA::Clip> const& clip)
{
    // metadataTextOf() dereferences the clip without a check of its own, so null has to be turned
    // away here.
    if (!clip || !clip->is_loaded())
        return {};
    // What is wrong with a clip that opened anyway (a damaged recording) comes first.
    QString const warning = clip->getWarningText();
    if (!warning.isEmpty())
        return warning + QLatin1Char('\n') + metadataTextOf(clip);
    return metadataTextOf(clip);
}

// Needs a non-null clip. Bins, folders, sequences and generic files are answered here; other kinds
// go to getClipMetadataText().
QString BrowserClipThumbnailHandler::metadataTextOf(boost::shared_ptr<TOVA::Clip> const& clip)
{
    switch (clip->getClipType()) {
    case BinKind: {
        auto const bin = boost::dynamic_pointer_cast<TOVA::BinClip>(clip);
        QString text = QStringLiteral("%1%2").arg(tr("Name: "), clip->name());
        text += QStringLiteral("\n%1%2").arg(tr("Type: "), QStringLiteral("Bin"));
        return text + QStringLiteral("\n%1%2%3")
                          .arg(tr("Contents: "))
                          .arg(bin ? bin->getContentCount() : 0)
                          .arg(tr(" item(s)"));
    }
    case FolderKind:
        return clip->path();
    case SequenceKind: {
        QString text = QStringLiteral("%1%2").arg(tr("Name: "), clip->name());
        text += QStringLiteral("\n%1%2").arg(tr("Type: "), QStringLiteral("Sequence"));
        auto const sequence = boost::dynamic_pointer_cast<TOVA::SequenceClip>(clip);
        // Without a timeline, or if the cast fails, the tooltip keeps just its name and type
        // lines.
        if (boost::shared_ptr<TIMELINE::TimeLine_Core> const timeline =
                sequence ? sequence->getSequence() : boost::shared_ptr<TIMELINE::TimeLine_Core>()) {
            text += QStringLiteral("\n%1%2").arg(tr("Tracks: ")).arg(timeline->getTracks().size());
            text += QStringLiteral("\n%1%2 FPS")
                        .arg(tr("Frame Rate: "))
                        .arg(double(timeline->getFrameRate()), 0, 'g', 6);
        }
        return text;
    }
    case GenericFileKind:
        // An empty text means there is nothing to show for a generic file.
        return {};
    default:
        return getClipMetadataText(*clip);
    }
}

// Unlike getMetadataText(), this does not ask for a loaded clip, so a clip that failed to open can
// still be described.
QString BrowserClipThumbnailHandler::getErrorText(boost::shared_ptr<TOVA::Clip> const& clip)
{
    if (!clip)
        return {};
    return QStringLiteral("%1%2").arg(tr("Filename: "), QFileInfo(clip->path()).fileName()) +
           QStringLiteral("\n%1").arg(clip->error_text());
}
