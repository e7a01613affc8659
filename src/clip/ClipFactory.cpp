/*
 * Turns a path, a pseudo path or existing clips into a clip object of the matching kind. Path
 * requests run through three stages: dispatch picks the class, announce emits clipLoaded and
 * settles autosave, and withVmk reads the sidecar and emits vmkLoaded. An empty pointer passes
 * through the last two stages untouched and without a signal, so the stages chain without checks
 * in between. Bin clips and sequences over a timeline skip these stages. The two signals and the
 * registered sequence maker are the state shared across calls.
 */
#include "clip/ClipFactory.h"

#include "clip/AutoSaveVmkManager.h"
#include "clip/ClipPath.h"
#include "clip/ClipZarnInfo.h"
#include "clip/kinds/AudioClip.h"
#include "clip/kinds/BinClip.h"
#include "clip/kinds/Clip3d.h"
#include "clip/kinds/FolderClip.h"
#include "clip/kinds/GenericFileClip.h"
#include "clip/kinds/ImportSourceClip.h"
#include "clip/kinds/K7QClip.h"
#include "clip/kinds/ProjectClip.h"
#include "clip/kinds/StillClip.h"
#include "clip/kinds/StillSequenceClip.h"
#include "clip/kinds/TranscodeBinClip.h"
#include "decode/sdk/Clip.h"
#include "decode/sdk/Metadata.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

using TOVA::Clip;

ClipFactory::ClipSignal ClipFactory::clipLoaded;
ClipFactory::ClipSignal ClipFactory::vmkLoaded;

namespace {

// Made on first use, so that a maker registered while statics start up finds it.
ClipFactory::SequenceClipMaker& sequenceClipMaker()
{
    static ClipFactory::SequenceClipMaker maker;
    return maker;
}

boost::shared_ptr<TOVA::K7QClip> makeRawClip(QString const& path, int colorVersion)
{
    return boost::shared_ptr<TOVA::K7QClip>(new TOVA::K7QClip(path, true, colorVersion, __FILE__, __LINE__));
}

// An unloaded clip, a missing SDK object or absent metadata counts as not still mode, so the
// caller keeps the plain raw clip in those cases.
bool recordedInStillMode(TOVA::K7QClip const& clip)
{
    K7QSDK::Clip const* sdk = clip.getClip();
    return clip.is_loaded() && sdk && sdk->MetadataExists(K7QSDK::VMK_RECORD_MODE) &&
           sdk->MetadataItemAsInt(K7QSDK::VMK_RECORD_MODE) == 1;
}

// A relative path is resolved against the folder of the clip that recorded it, not the working
// directory: "B.K7Q" recorded in "/m/A.K7Q" gives "/m/B.K7Q".
QString absoluteBeside(QString const& recorded, QString const& path)
{
    if (!QFileInfo(recorded).isRelative())
        return recorded;
    return QFileInfo(path).absolutePath() + QLatin1Char('/') + recorded;
}

} // namespace

// With autosave off, the clip is handed to the sidecar manager to watch instead; when no manager
// instance exists, that step is skipped.
ClipFactory::ClipPtr ClipFactory::announce(ClipPtr const& clip, Autosave autosave)
{
    if (!clip)
        return clip;
    clipLoaded(clip);
    if (autosave == Autosave::On)
        clip->setAutoSaveEnabled(true);
    else if (AutoSaveVmkManager* const manager = AutoSaveVmkManager::Instance())
        manager->watchSidecarsOf(clip);
    return clip;
}

// The result of loadVmk is not examined: vmkLoaded is emitted and the clip returned even when no
// sidecar could be read, so slots must not take the signal as proof of a successful read.
ClipFactory::ClipPtr ClipFactory::withVmk(ClipPtr const& clip)
{
    if (!clip)
        return clip;
    clip->loadVmk();
    vmkLoaded(clip);
    return clip;
}

// The tests run in order and the first match decides. Pseudo suffixes are compared
// case-sensitively, the audio ones not. An empty result means that a 3D path was incomplete, an
// eye could not be made or no sequence maker is registered.
ClipFactory::ClipPtr ClipFactory::dispatch(QString const& path, int colorVersion)
{
    if (path.endsWith(QLatin1String(".still"))) {
        const QString stillId = TOVA::ClipPath::getStillPathStillId(path);
        // toUInt yields 0 for text that is not a number, so a malformed frame field becomes frame
        // 0 instead of an error.
        const long start = long(TOVA::ClipPath::getStillPathStartFrame(path).toUInt());
        const long end = long(TOVA::ClipPath::getStillPathEndFrame(path).toUInt());
        boost::shared_ptr<TOVA::K7QClip> raw =
            makeRawClip(TOVA::ClipPath::getStillPathK7qPath(path), colorVersion);
        // The raw clip is only the source inside the still clip. It is not announced itself; the
        // caller announces the still clip wrapped around it.
        raw->setAutoSaveEnabled(false);
        return ClipPtr(new TOVA::StillClip(raw, start, end, stillId, QByteArray()));
    }
    if (path.endsWith(QLatin1String(".clip3d"))) {
        const QStringList fields = TOVA::ClipPath::parse3dPath(path.chopped(7));
        if (fields.size() < 3)
            return ClipPtr();
        // Each eye goes back through the whole creation path, so clipLoaded fires for the left
        // eye, then the right, and later for the 3D clip. That also switches their autosave on,
        // hence the two calls below that turn it off.
        ClipPtr left = clipWithoutVmk(fields.at(0), colorVersion);
        ClipPtr right = clipWithoutVmk(fields.at(1), colorVersion);
        if (!left || !right)
            return ClipPtr();
        left->setAutoSaveEnabled(false);
        right->setAutoSaveEnabled(false);
        return ClipPtr(new TOVA::Clip3d(left, right, fields.at(2).toInt()));
    }
    if (path.endsWith(QLatin1String(".binclip")))
        return ClipPtr(new TOVA::BinClip(TOVA::ClipPath::parseFileName(path)));
    if (path.endsWith(QLatin1String(".folder")))
        return ClipPtr(new TOVA::FolderClip(path.chopped(7)));
    if (path.endsWith(QLatin1String(".file")))
        return ClipPtr(new TOVA::GenericFileClip(path.chopped(5)));
    if (path.endsWith(QLatin1String(".sequence")))
        return sequenceClipMaker().fromPath ? sequenceClipMaker().fromPath(path) : ClipPtr();
    if (path.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive) ||
        path.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive))
        return ClipPtr(new TOVA::AudioClip(path, 24000, 1001, nullptr));
    if (TOVA::ProjectClip::isProjectClipPath(path))
        return ClipPtr(new TOVA::ProjectClip(path));
    if (TOVA::ImportSourceClip::isImportSourceClipPath(path))
        return ClipPtr(new TOVA::ImportSourceClip(path));
    if (TOVA::StillSequenceClip::isStillSequencePath(path))
        return ClipPtr(new TOVA::StillSequenceClip(path));

    // Whatever matched nothing above is tried as a raw clip. The result is not empty even if the
    // file fails to load, so callers have to ask is_loaded or error_text.
    boost::shared_ptr<TOVA::K7QClip> raw = makeRawClip(path, colorVersion);
    if (!recordedInStillMode(*raw))
        return raw;
    raw->setAutoSaveEnabled(false);
    // The still covers the whole recording with an inclusive end: 48 frames give the range 0 to
    // 47.
    return ClipPtr(new TOVA::StillClip(raw, 0, raw->frame_count() - 1, QStringLiteral("0"), QByteArray()));
}

ClipFactory::ClipPtr ClipFactory::clipWithoutVmk(QString const& path, int colorVersion, Autosave autosave)
{
    return announce(dispatch(path, colorVersion), autosave);
}

ClipFactory::ClipPtr ClipFactory::clip(QString const& path, int colorVersion, Autosave autosave)
{
    return withVmk(clipWithoutVmk(path, colorVersion, autosave));
}

ClipFactory::ClipPtr ClipFactory::stillClipWithoutVmk(QString const& k7qPath, long const& start,
                                                      long const& end, QString const& stillId,
                                                      int colorVersion)
{
    ClipPtr raw = makeRawClip(k7qPath, colorVersion);
    return announce(ClipPtr(new TOVA::StillClip(raw, start, end, stillId, QByteArray())));
}

ClipFactory::ClipPtr ClipFactory::stillClip(QString const& k7qPath, long const& start, long const& end,
                                            QString const& stillId, int colorVersion)
{
    return withVmk(stillClipWithoutVmk(k7qPath, start, end, stillId, colorVersion));
}

ClipFactory::ClipPtr ClipFactory::audioclipWithoutVmk(QString const& path, unsigned long rateNumerator,
                                                      unsigned long rateDenominator, Autosave autosave)
{
    return announce(ClipPtr(new TOVA::AudioClip(path, rateNumerator, rateDenominator, nullptr)), autosave);
}

ClipFactory::ClipPtr ClipFactory::audioclip(QString const& path)
{
    // The rate is passed as a fraction, 24000/1001, about 23.976 frames per second, the same one
    // dispatch uses for audio paths.
    return withVmk(audioclipWithoutVmk(path, 24000, 1001));
}

ClipFactory::ClipPtr ClipFactory::clip3dWithoutVmk(ClipPtr const& left, ClipPtr const& right, int offset, int)
{
    if (!left || !right || !TOVA::Clip3d::isUsableEyePath(left->path()) ||
        !TOVA::Clip3d::isUsableEyePath(right->path()))
        return ClipPtr();
    // The 3D clip is built on copies of both eyes, so it does not hold the caller's own clip
    // objects.
    return announce(ClipPtr(new TOVA::Clip3d(left->copy(false, true), right->copy(false, true), offset)));
}

ClipFactory::ClipPtr ClipFactory::clip3d(ClipPtr const& left, ClipPtr const& right, int offset, int unused)
{
    return withVmk(clip3dWithoutVmk(left, right, offset, unused));
}

// The sidecar is read before the metadata is queried. A non-empty clip with an empty rightPath
// means that no right eye is recorded, so callers test both.
ClipFactory::ClipPtr ClipFactory::leftWithRightEyePath(QString const& path, QString& rightPath)
{
    ClipPtr left = clipWithoutVmk(path, 0);
    if (!left)
        return left;
    withVmk(left);
    // The cast to const selects the const overload of getZarnInfo, which may return null.
    ClipZarnInfo const* info = static_cast<Clip const&>(*left).getZarnInfo();
    rightPath = info ? info->getString(QStringLiteral("right_clip_path_3d")) : QString();
    return left;
}

// Yields a 3D clip only if a right eye is recorded, its file exists and both clips can be made; an
// ordinary 2D clip therefore gives an empty pointer. The right eye's own sidecar is not read here,
// unlike the left's.
ClipFactory::ClipPtr ClipFactory::clipCheckFor3d(QString const& path)
{
    QString recorded;
    ClipPtr left = leftWithRightEyePath(path, recorded);
    if (!left || recorded.isEmpty())
        return ClipPtr();
    const QString rightPath = absoluteBeside(recorded, path);
    if (!QFileInfo::exists(rightPath))
        return ClipPtr();
    ClipPtr right = clipWithoutVmk(rightPath, 0);
    if (!right)
        return ClipPtr();
    return clip3d(left, right, 0, 0);
}

// Names the right eye only when it is recorded but its file is missing, the case in which
// clipCheckFor3d gives up. The first match in the recorded path is taken, so
// "A001_C002_0101AB.K7Q" gives "A001_C002_0101AB"; a name of another shape gives an empty string.
QString ClipFactory::clip3dRightEyeBasename(QString const& path)
{
    QString recorded;
    ClipPtr left = leftWithRightEyePath(path, recorded);
    if (!left || recorded.isEmpty() || QFileInfo::exists(absoluteBeside(recorded, path)))
        return QString();
    static const QRegularExpression clipName(QStringLiteral("[0-9A-Z]{4}_[0-9A-Z]{4}_[0-9A-Z]{6}"));
    const QRegularExpressionMatch match = clipName.match(recorded);
    return match.hasMatch() ? match.captured(0).trimmed() : QString();
}

ClipFactory::ClipPtr ClipFactory::transcodeBinClip(QString const& name)
{
    return ClipPtr(new TOVA::TranscodeBinClip(name));
}

ClipFactory::ClipPtr ClipFactory::binClip(QString const& name)
{
    return ClipPtr(new TOVA::BinClip(name));
}

ClipFactory::ClipPtr ClipFactory::sequenceClip(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline)
{
    return sequenceClipMaker().fromTimeline ? sequenceClipMaker().fromTimeline(timeline) : ClipPtr();
}

// Replaces all three functions together. One left empty makes the calls that depend on it return
// an empty pointer.
void ClipFactory::setSequenceClipMaker(SequenceClipMaker maker)
{
    sequenceClipMaker() = std::move(maker);
}

boost::shared_ptr<TOVA::SequenceClip> ClipFactory::asSequenceClip(ClipPtr const& clip)
{
    return clip && sequenceClipMaker().asSequence ? sequenceClipMaker().asSequence(clip)
                                                  : boost::shared_ptr<TOVA::SequenceClip>();
}

// Looks only at the path text, without opening the file. Folder and generic file pseudo paths are
// not in the list, although dispatch accepts them.
bool ClipFactory::validSuffix(QString const& path)
{
    for (char const* suffix : {".K7Q", ".clip3d", ".binclip", ".sequence", ".still", ".wav", ".mp3"}) {
        if (path.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return true;
    }
    return TOVA::StillSequenceClip::isStillSequencePath(path);
}
