/*
 * Turns the frames of a run into output paths, keeps runs going on at once from taking each
 * other's names, and holds the run's error. preProcessing clears the naming state of the run
 * before, and setInAndOut has to come before the first frame is named for the range to count. For
 * each frame the MediaFrame overload of constructFilename works out the run's range, expands
 * tokens and calls the settings overload, which picks a path by the file creation mode. The read
 * sequences and the error's path and reason are guarded by mutexes; the naming state has no lock.
 */
#include "export/jobs/ZarnImageProcessor.h"

#include "clip/Clip.h"
#include "clip/ClipMetadataStore.h"
#include "clip/kinds/Clip3d.h"
#include "clip/kinds/StillSequenceClip.h"
#include "core/Logger.h"
#include "core/NameClaim.h"
#include "export/formats/ExportOutputOptions.h"
#include "export/jobs/ExportJob.h"
#include "export/jobs/MediaFrame.h"
#include "frames/TovaZarnImage.h"
#include "time/TimeCode.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <QThread>

#include <algorithm>

namespace {

// The format must hold exactly one %s. The converted bytes are a temporary that lives until the
// log call returns, so the pointer must not be kept.
void logPath(int level, char const* format, QString const& path)
{
    Logger::Instance().log(level, format, path.toLocal8Bit().constData());
}

// How the line that ends a run names a frame's pixels.
QString pixelTypeName(ZarnImage::PixelType type)
{
    // Indexed by the numeric value of the pixel type, so the order has to follow the enumeration;
    // a value past the end is shown by its number.
    static char const* const names[] = {"RGB16",  "planar RGB16", "BGRA8",          "RGB10",          "r210",
                                        "ARGB16", "ARGB16",       "half-float RGB", "half-float RGB", "BGR8",
                                        "v210",   "Y'CbCr 4:2:2", "Y'CbCr 4:2:0",   "ProRes",         "DNx",
                                        "BGR8",   "RGBV"};
    int const index = int(type);
    return index >= 0 && index < int(std::size(names)) ? QString::fromLatin1(names[index])
                                                       : QStringLiteral("type %1").arg(index);
}

// Gives 0 without a metadata store, and also when the stored value does not convert to a number.
float metadataFloat(SettingsGroup const& group, int key)
{
    return group.clipMetadata ? group.clipMetadata->getItem(ClipMetadata::Key(key)).value.toFloat() : 0.0f;
}

QString metadataText(SettingsGroup const& group, int key)
{
    return group.clipMetadata ? group.clipMetadata->getItem(ClipMetadata::Key(key)).value.toString()
                              : QString();
}

// The dot belongs to the number part: 42 at width 6 gives ".000042", and at width 0 it gives
// ".42".
QString padded(std::int64_t value, int width)
{
    return QStringLiteral(".%1").arg(value, width, 10, QChar('0'));
}

// Three digits is the least width: k = 3 gives "Shot_S003" and k = 1000 gives "Shot_S1000".
// constructFilename reads the number back by skipping the two characters "_S", so the two must
// change together.
QString uniqueCandidate(QString const& name, int k)
{
    return QStringLiteral("%1_S%2").arg(name).arg(k, 3, 10, QChar('0'));
}

// Whether the file lies in the folder or below it, after "." and ".." are resolved.
bool isInside(QString const& file, QString const& folder)
{
    // The closing slash keeps "/out2/a" from counting as inside "/out". A root that already ends
    // in a slash, such as "/", gets no second one.
    QString const root = QDir::cleanPath(QDir(folder).absolutePath());
    QString const path = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    return path.startsWith(root.endsWith('/') ? root : root + '/');
}

// The frame-number part of a name at that width, for the numberings that give a number.
QString frameNumberText(ExportOutputOptions const& options, SettingsGroup const& group, std::int64_t frame,
                        int width)
{
    if (!options.renumberEnabled)
        return padded(frame, width);
    switch (options.renumberOffset) {
    case -1:
    case -2: {
        // Offsets -1 and -2 choose which start timecode is added to the frame: a start that counts
        // as frame 86400 makes frame 10 ".86410".
        float const rate = metadataFloat(group, ClipMetadata::Framerate);
        TimeCode start;
        start.parse(rate,
                    metadataText(group, options.renumberOffset == -1 ? ClipMetadata::AbsoluteTimecodeStart
                                                                     : ClipMetadata::EdgeTimecodeStart),
                    true);
        return padded(frame + start.getFrameNum(rate), width);
    }
    default: {
        // Here the offset is the number the clip's in frame gets: with clipIn 100 and offset 1,
        // frame 100 becomes 1 and frame 110 becomes 11.
        auto const number = std::uint64_t(frame + options.renumberOffset - std::int64_t(options.clipIn));
        return QStringLiteral(".%1").arg(qulonglong(number), width, 10, QChar('0'));
    }
    }
}

} // namespace

ZarnImageProcessor::ZarnImageProcessor() = default;
ZarnImageProcessor::~ZarnImageProcessor() = default;

QString ZarnImageProcessor::frameNumToString(SettingsGroup const& group, std::int64_t frame)
{
    ExportOutputOptions const options = group.outputOptions ? *group.outputOptions : ExportOutputOptions();
    if (options.renumberEnabled && options.renumberOffset == -3) {
        TimeCode code;
        code.setFromFrameNum(metadataFloat(group, ClipMetadata::Framerate), std::int32_t(frame));
        return code.toFileCompatibleString();
    }
    // Without a width of its own, every name gets the digits of the last frame's, the run's or its clip's,
    // so that the files sort in frame order, also those that runs over parts of a clip write.
    int width = options.frameNumberWidth;
    // The number is made once without padding and its dot taken off the length: a last frame of
    // 1200 gives ".1200", so width 4, and frame 7 becomes ".0007". mLastNameFrame means something
    // only once mRunNameFrames is set, hence the test.
    if (width <= 0 && mRunNameFrames)
        width = int(frameNumberText(options, group, mLastNameFrame, 0).size()) - 1;
    return frameNumberText(options, group, frame, width);
}

bool ZarnImageProcessor::canExportWithPixelType(unsigned pixelType) const
{
    return pixelType == 1;
}

QByteArray ZarnImageProcessor::getName() const
{
    return QByteArrayLiteral("Image Processor");
}

QByteArray ZarnImageProcessor::getDescription() const
{
    return QByteArrayLiteral("Image Processor Description");
}

// Emptying mClaims lets go of names still held from the last run. The read sequences are kept, so
// clips added before this call still count.
bool ZarnImageProcessor::preProcessing(SettingsGroup&)
{
    mUniqueNames.clear();
    mClaims.clear();
    mSkipClaimed.clear();
    mTakenOver.clear();
    mPassedNames.clear();
    mRunNameFrames.reset();
    return true;
}

bool ZarnImageProcessor::process(MediaFrame const&)
{
    return true;
}

// Stored with forward slashes because constructFilename compares these paths with its candidates
// as plain strings.
void ZarnImageProcessor::passOverName(QString const& path)
{
    mPassedNames.insert(QDir::fromNativeSeparators(path));
}

// Both go together: a key left in mSkipClaimed would make a later frame believe the name is still
// held and not claim it again. The chosen unique names stay.
void ZarnImageProcessor::releaseNameClaims()
{
    mClaims.clear();
    mSkipClaimed.clear();
}

bool ZarnImageProcessor::postProcessing(SettingsGroup&)
{
    return true;
}

// Both ends are inclusive, so equal values mean one frame. mRangeSet tells a given range of 0 to 0
// from the initial zeros.
void ZarnImageProcessor::setInAndOut(std::int32_t in, std::int32_t out)
{
    mInPoint = in;
    mOutPoint = out;
    mRangeSet = true;
}

// Removes the plain files directly inside and then the folder; subfolders and links are not
// touched, and one left inside makes rmdir fail and the result false. A folder that does not exist
// counts as removed.
bool ZarnImageProcessor::removeDirectory(QString const& path)
{
    QDir dir(path);
    if (!dir.exists())
        return true;
    for (QFileInfo const& entry : dir.entryInfoList(QDir::Files | QDir::NoSymLinks)) {
        if (!QFile::remove(entry.absoluteFilePath()))
            logPath(11, "Error removing file %s", entry.absoluteFilePath());
    }
    if (QDir().rmdir(dir.absolutePath()))
        return true;
    logPath(11, "Error removing directory %s", path);
    return false;
}

// Works depth first and stops at the first entry it cannot remove, so a false result can leave the
// tree partly gone.
bool ZarnImageProcessor::removeDirectoryTree(QString const& path)
{
    QFileInfo const info(path);
    // A link is removed itself; what it points to is not ours.
    if (info.isSymLink())
        return QFile::remove(path);
    // exists() follows links, so the link test has to come first: a dangling link would otherwise
    // count as already gone and stay behind.
    if (!info.exists())
        return true;
    if (!info.isDir())
        return QFile::remove(path);
    QDir dir(path);
    QFileInfoList const entries = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::DirsFirst);
    for (QFileInfo const& entry : entries) {
        // A link to a folder also reports isDir, so without the link test the recursion would be
        // entered for it; it is deleted as a file instead.
        bool const removed = entry.isDir() && !entry.isSymLink()
                                 ? removeDirectoryTree(entry.absoluteFilePath())
                                 : QFile::remove(entry.absoluteFilePath());
        if (!removed)
            return false;
    }
    return QDir().rmdir(dir.absolutePath());
}

// A file that is not there counts as removed.
bool ZarnImageProcessor::removeFile(QString const& path)
{
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        logPath(11, "Error removing file %s", path);
        return false;
    }
    return true;
}

// The base removes nothing and reports success, so the overwriting mode hands back the plain name.
// An override returning false makes constructFilename fail with UnableToSave.
bool ZarnImageProcessor::removeOutputFiles(QString const&, QString const&, QString const&)
{
    return true;
}

// The base must end in a separator, since the name is appended directly. If "Shot" is already a
// folder, "Shot_S000", "Shot_S001" and so on are tried until one is free. An empty result means
// the folder could not be made; usedName is set even then.
QString ZarnImageProcessor::constructFolder(QString const& base, QString const& name, QString& usedName)
{
    usedName = name;
    QString path = base + name;
    if (QFileInfo(path).isDir()) {
        int k = 0;
        usedName = uniqueCandidate(name, k);
        path = base + usedName;
        while (QFileInfo::exists(path)) {
            usedName = uniqueCandidate(name, ++k);
            path = base + usedName;
            logPath(11, "Unique name? %s", path);
        }
    }
    if (!QFileInfo::exists(path) && !QDir().mkpath(path))
        return QString();
    return path;
}

// Mode 1 overwrites, mode 2 skips existing output, and other values look for a unique name. An
// empty result has three meanings: skipped is true for output already there, heldName() is set
// when another run holds the name, and otherwise the call failed.
QString ZarnImageProcessor::constructFilename(SettingsGroup const& group, QString folder, QString const& name,
                                              QString const& subFolder, bool& skipped, std::int64_t frame,
                                              bool noFrameNumber)
{
    skipped = false;
    mHeldName.clear();
    ExportOutputOptions const options = group.outputOptions ? *group.outputOptions : ExportOutputOptions();
    // The closing slash matters: constructRawFilename joins folder and name without a separator,
    // so in the other modes the folder must arrive with its own.
    if (options.outputFolderSelMode == 1 && options.subFolderCreationMode != 0)
        folder = folder + "/" + cleanedFileName(subFolder) + "/";
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        logPath(11, "Invalid output directory. Failed to create %s.", folder);
        return QString();
    }
    QString const file = constructRawFilename(group, folder, name, frame, noFrameNumber);
    // A name or token that climbs out of the folder would write where the user did not choose.
    if (!isInside(file, folder)) {
        logPath(11, "Invalid output path %s", file);
        return QString();
    }
    logPath(11, "Constructed filename: %s", file);
    if (options.fileCreationMode == 1) {
        if (removeOutputFiles(folder, name, getOutputFileSuffix()))
            return file;
        setLastError(UnableToSave);
        return QString();
    }
    if (options.fileCreationMode == 2) {
        // A run still writing the name may yet remove what it wrote: its files are not skipped before it
        // ends.
        if (mSkipWaitsForHolder) {
            // The null character parts folder and name, so that "a" with "bc" and "ab" with "c"
            // make different keys.
            QString const key = folder + QChar(0) + name;
            // One claim serves the run: once the key is in the set, later frames go straight to
            // the test for existing output.
            if (!mSkipClaimed.contains(key)) {
                if (!holdName(runNameTarget(group, folder, name, frame, noFrameNumber))) {
                    // skipped stays false here, so the caller can tell a name to wait for from a
                    // frame that is done with.
                    mHeldName = file;
                    return QString();
                }
                mSkipClaimed.insert(key);
            }
        }
        if (outputPresent(file)) {
            skipped = true;
            return QString();
        }
        return file;
    }
    // The suffix chosen at the first frame names the whole run, so a sequence keeps one name.
    QString const key = folder + QChar(0) + name;
    // Only the first frame for a folder and name searches and claims; later ones reuse the stored
    // choice.
    auto const kept = mUniqueNames.constFind(key);
    bool takenOver = false;
    QString keptName = kept == mUniqueNames.constEnd()
                           ? claimFreeName(group, folder, name, frame, noFrameNumber, takenOver)
                           : kept.value();
    // Kept for the run, because takenOver is set only by the frame that made the claim, while the
    // frames after it must also be allowed to write over old files.
    if (takenOver)
        mTakenOver.insert(key);
    QString candidate = constructRawFilename(group, folder, keptName, frame, noFrameNumber);
    auto const inUse = [this](QString const& path) {
        return mPassedNames.contains(path) || QFileInfo::exists(path) || outputElsewhere(path);
    };
    // Only a file made while the run goes on is in the way here; what an ended run left under a name this
    // run took over is its to write again.
    if (mPassedNames.contains(candidate) || (!mTakenOver.contains(key) && QFileInfo::exists(candidate)) ||
        outputElsewhere(candidate)) {
        int k = 0;
        // Goes on after the suffix in use: "Shot_S004" for "Shot" yields "004", so the search
        // starts at 5. A name still without a suffix starts at 0.
        if (keptName != name)
            k = keptName.mid(name.size() + 2).toInt() + 1;
        bool first = true;
        // The kept name is in the way, so a new one is tried at least once before anything is
        // tested. Unlike the test above, inUse counts existing files even for a name taken over,
        // because a new suffix was not part of that takeover.
        do {
            keptName = uniqueCandidate(name, k++);
            candidate = constructRawFilename(group, folder, keptName, frame, noFrameNumber);
            if (!first)
                logPath(11, "Unique name? %s", candidate);
            first = false;
        } while (inUse(candidate));
        logPath(11, "Constructed unique filename: %s", candidate);
    }
    // Stored again for each frame, so a suffix changed in the middle of a run holds for the frames
    // that follow; files already written keep the earlier name.
    mUniqueNames.insert(key, keptName);
    return candidate;
}

// Checks the whole range once it is known, so that a sequence does not start under a name whose
// later frames are already there. Without a range, a frame number or a frame, it checks just the
// one file.
bool ZarnImageProcessor::framesPresent(SettingsGroup const& group, QString const& folder,
                                       QString const& candidate, std::int64_t frame, bool noFrameNumber)
{
    std::int64_t first = frame, last = frame;
    // The frame itself is included even if it lies outside the range.
    if (mRunNameFrames && !noFrameNumber && frame >= 0) {
        first = std::min(frame, mRunNameFrames->first);
        last = std::max(frame, mRunNameFrames->second);
    }
    // One listing of the folder for a run of any length.
    QStringList const listed = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    QSet<QString> const present(listed.begin(), listed.end());
    for (std::int64_t f = first; f <= last; ++f)
        if (present.contains(
                QFileInfo(constructRawFilename(group, folder, candidate, f, noFrameNumber)).fileName()))
            return true;
    return false;
}

QString ZarnImageProcessor::runNameTarget(SettingsGroup const& group, QString const& folder,
                                          QString const& name, std::int64_t frame, bool noFrameNumber)
{
    // One claim for the whole run: the name without a frame number, and a sequence's range of frames,
    // so that chunks of one sequence rendered at once on a farm share its name.
    QString target = constructRawFilename(group, folder, name, -1, true);
    // For "/out/", "Shot" and ".dpx" the chunks 1-50 and 51-100 claim "/out/Shot.dpx.1-50" and
    // "/out/Shot.dpx.51-100". The targets differ, so neither chunk pushes the other to a suffix.
    if (mRunNameFrames && !noFrameNumber && frame >= 0)
        target += QStringLiteral(".%1-%2").arg(mRunNameFrames->first).arg(mRunNameFrames->second);
    return target;
}

QString ZarnImageProcessor::claimFreeName(SettingsGroup const& group, QString const& folder,
                                          QString const& name, std::int64_t frame, bool noFrameNumber,
                                          bool& takenOver)
{
    takenOver = false;
    // k = -1 stands for the plain name; the suffixes start at "_S000".
    for (int k = -1;; ++k) {
        QString const candidate = k < 0 ? name : uniqueCandidate(name, k);
        if (k >= 0)
            logPath(11, "Unique name? %s",
                    constructRawFilename(group, folder, candidate, frame, noFrameNumber));
        NameClaim::Outcome outcome = NameClaim::Outcome::Failed;
        // The claim comes before the look for files. The other way round, another run could take
        // the name and begin writing between the two steps. A candidate turned down further on
        // drops its claim with this pointer at the end of the turn.
        std::unique_ptr<NameClaim> claim =
            NameClaim::take(runNameTarget(group, folder, candidate, frame, noFrameNumber), outcome);
        if (outcome == NameClaim::Outcome::Held)
            continue;
        bool const taken = outcome == NameClaim::Outcome::TakenOver;
        // Files under a name taken over are expected leftovers of the ended run, so they do not
        // rule the name out.
        if (!taken && framesPresent(group, folder, candidate, frame, noFrameNumber))
            continue;
        // A killed run's claim says nothing of media a finished run moved elsewhere.
        if (outputElsewhere(constructRawFilename(group, folder, candidate, frame, noFrameNumber)))
            continue;
        takenOver = taken;
        // No claim is no reason to fail: the name is returned all the same, and files already
        // there are then what rules names out.
        if (claim)
            mClaims.push_back(std::move(claim));
        if (k >= 0)
            logPath(11, "Constructed unique filename: %s",
                    constructRawFilename(group, folder, candidate, frame, noFrameNumber));
        return candidate;
    }
}

bool ZarnImageProcessor::stopAsked() const
{
    return isCancelled() || (exportJob() && exportJob()->shouldAbort());
}

// Sleeps in steps of 20 ms within a slice of 200 ms, so a stop is noticed quickly. True means only
// that the slice passed, not that the name is free: the caller has to ask for the name again.
bool ZarnImageProcessor::waitForOtherWriter()
{
    QDeadlineTimer const slice(200);
    while (!slice.hasExpired()) {
        if (stopAsked())
            return false;
        QThread::msleep(20);
    }
    return !stopAsked();
}

// A name taken over from an ended run counts as held by this one, and the claim then lives in
// mClaims until it is released.
bool ZarnImageProcessor::holdName(QString const& path)
{
    NameClaim::Outcome outcome = NameClaim::Outcome::Failed;
    std::unique_ptr<NameClaim> claim = NameClaim::take(path, outcome);
    if (outcome == NameClaim::Outcome::Held)
        return false;
    if (claim)
        mClaims.push_back(std::move(claim));
    return true;
}

// The order matters: the range is set before any name is built, because the padding and the claim
// depend on it, and the frame's clip is registered before the path is checked against the
// sequences being read.
QString ZarnImageProcessor::constructFilename(MediaFrame const& frame, QString folder, QString name,
                                              bool& skipped, std::int64_t clipFrame)
{
    // The frames of the run are named from the same offset as this one.
    if (clipFrame >= 0 && frame.exportFrameIndex >= 0) {
        // With clipFrame 105 and exportFrameIndex 5 the offset is 100, so a run from 0 to 47 is
        // named 100 to 147.
        std::int64_t const offset = clipFrame - frame.exportFrameIndex;
        mRunNameFrames = std::make_pair(std::int64_t(mInPoint) + offset, std::int64_t(mOutPoint) + offset);
        // The clip's last frame counts too: runs over 0-9 and 10-119 of a clip ending at 119 both
        // get three digits.
        mLastNameFrame =
            std::max(mRunNameFrames->second, frame.clip ? std::int64_t(frame.clip->getLastFrame()) : 0);
    }
    // One frame written to a file the user named keeps that name; names made from the clip keep the frame.
    bool noFrameNumber = mRangeSet && mInPoint == mOutPoint && frame.settings.outputOptions &&
                         frame.settings.outputOptions->outputFolderSelMode == 2 &&
                         frame.settings.outputOptions->typedName;
    if (mFilenameProvider.tokenInFilename(name)) {
        // Asked before the expansion, which replaces the tokens it looks for.
        noFrameNumber = noFrameNumber || mFilenameProvider.hasUniqueToken(name);
        name = mFilenameProvider.expandFilename(name, frame.clip, (unsigned long)clipFrame);
    }
    if (mFilenameProvider.tokenInFilename(folder))
        folder = mFilenameProvider.expandFilename(folder, frame.clip, (unsigned long)clipFrame);
    QString subFolder;
    if (frame.clip) {
        subFolder = frame.clip->base_name();
        // A stereo clip gives its subfolder the name of the left eye's clip, when there is one.
        if (frame.clip->getClipType() == 3) {
            auto const* stereo = dynamic_cast<TOVA::Clip3d const*>(frame.clip.get());
            if (stereo && stereo->getLeftClip())
                subFolder = stereo->getLeftClip()->base_name();
        }
    }
    addReadClip(frame.clip);
    QString const path =
        constructFilename(frame.settings, folder, name, subFolder, skipped, clipFrame, noFrameNumber);
    // A frame written where a sequence the run reads would take it changes that sequence's frames.
    if (QString const taken = path.isEmpty() ? QString() : sequenceTaking(path); !taken.isEmpty()) {
        Logger::Instance().log(4, "%s", taken.toLocal8Bit().constData());
        setLastError(InvalidOutputPath);
        setLastErrorPath(path);
        setLastErrorReason(taken);
        // The caller must see a failure here, not a frame passed over because its output exists.
        skipped = false;
        return QString();
    }
    return path;
}

void ZarnImageProcessor::addReadClips(QList<boost::shared_ptr<TOVA::Clip>> const& clips)
{
    for (boost::shared_ptr<TOVA::Clip> const& clip : clips)
        addReadClip(clip);
}

// Called for every frame named, so it has to cope with the same clip again and again. Null clips
// and clips that are not still sequences are ignored.
void ZarnImageProcessor::addReadClip(boost::shared_ptr<TOVA::Clip> const& clip)
{
    if (!clip)
        return;
    if (auto const* stereo =
            clip->getClipType() == 3 ? dynamic_cast<TOVA::Clip3d const*>(clip.get()) : nullptr) {
        // A stereo clip is entered as its two eyes, either of which may be a sequence or missing.
        addReadClip(stereo->getLeftClip());
        addReadClip(stereo->getRightClip());
        return;
    }
    auto sequence = boost::dynamic_pointer_cast<TOVA::StillSequenceClip const>(clip);
    if (!sequence)
        return;
    QMutexLocker lock(&mReadSequencesMutex);
    // Another object for the same path counts as known, which keeps the list from growing when a
    // sequence is opened more than once.
    for (auto const& known : mReadSequences)
        if (known == sequence || known->path() == sequence->path())
            return;
    mReadSequences.push_back(std::move(sequence));
}

// Returns the message for the first sequence that would take the path. The lock is held for the
// whole search, since addReadClip may append to the list from another thread.
QString ZarnImageProcessor::sequenceTaking(QString const& path) const
{
    QMutexLocker lock(&mReadSequencesMutex);
    for (auto const& sequence : mReadSequences)
        if (sequence->wouldTake(path))
            return QStringLiteral(
                       "%1 is not written: the still sequence %2 would take it as one of its frames "
                       "(choose another output folder or name)")
                .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(sequence->path()));
    return {};
}

// The claim, the search for existing files and the final path are all built here, so an override
// changes them together. Frame 42 at width 4 gives "/out/" + "Shot" + ".0042" + ".dpx"; a negative
// frame or noFrameNumber leaves the number out.
QString ZarnImageProcessor::constructRawFilename(SettingsGroup const& group, QString const& folder,
                                                 QString name, std::int64_t frame, bool noFrameNumber)
{
    name = cleanedFileName(name);
    if (frame < 0 || noFrameNumber)
        return folder + name + getOutputFileSuffix();
    return folder + name + frameNumToString(group, frame) + getOutputFileSuffix();
}

QString ZarnImageProcessor::cleanedFileName(QString name)
{
    // Bidirectional embeddings, overrides, isolates and marks: "A001\u202eKCOLB.exe" shows as another name.
    auto const turnsText = [](char16_t c) {
        return c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) ||
               (c >= 0x2066 && c <= 0x2069);
    };
    // Replaces one character by one, so the length stays: "A:B" becomes "A_B". Slashes are not
    // replaced, which is why constructFilename still checks that the path lies inside the folder.
    for (QChar& c : name) {
        char16_t const u = c.unicode();
        if (u == '|' || u == ':' || u == '<' || u == '>' || u == '"' ||
            c.category() == QChar::Other_Control || turnsText(u))
            c = QChar('_');
    }
    return name;
}

QString ZarnImageProcessor::notEnoughMemoryText(std::int64_t frame, TOVA::TovaZarnImage const& image,
                                                QString const& why)
{
    QString const text = QStringLiteral("not enough memory for frame %1 (a %2\u00d7%3 %4 image)")
                             .arg(frame)
                             .arg(image.getImageWidth())
                             .arg(image.getImageHeight())
                             .arg(pixelTypeName(image.getPixelType()));
    return why.isEmpty() ? text : text + QStringLiteral(": ") + why;
}

// An error number without a text leaves just the path, and without a path either the result is
// empty.
QString ZarnImageProcessor::errorText(std::int32_t error, QString const& path)
{
    QString const text = getErrorString(error);
    if (path.isEmpty())
        return text;
    return text.isEmpty() ? path : text + QStringLiteral(": ") + QDir::toNativeSeparators(path);
}

// Returns a copy made under the lock, as writer threads may be setting the path meanwhile.
QString ZarnImageProcessor::getLastErrorPath() const
{
    QMutexLocker lock(&mErrorPathMutex);
    return mLastErrorPath;
}

// Test and assignment share one lock, so of two writers failing at once just one path is kept.
void ZarnImageProcessor::setLastErrorPath(QString const& path)
{
    QMutexLocker lock(&mErrorPathMutex);
    if (mLastErrorPath.isEmpty())
        mLastErrorPath = path;
}

void ZarnImageProcessor::setLastErrorReason(QString const& reason)
{
    QMutexLocker lock(&mErrorPathMutex);
    if (mLastErrorReason.isEmpty())
        mLastErrorReason = reason;
}

// Overwrites without the test for empty that the setters make. Path, reason and error change under
// one lock, though getLastError reads the atomic without taking it.
void ZarnImageProcessor::replaceLastError(ProcessingError error, QString const& path, QString const& reason)
{
    QMutexLocker lock(&mErrorPathMutex);
    mLastErrorPath = path;
    mLastErrorReason = reason;
    mLastError.store(error);
}

QString ZarnImageProcessor::getLastErrorText()
{
    {
        // The inner block ends the lock before getLastErrorPath takes the same mutex: QMutex is
        // not recursive, so holding it on would deadlock.
        QMutexLocker lock(&mErrorPathMutex);
        if (!mLastErrorReason.isEmpty())
            return mLastErrorReason;
    }
    return errorText(getLastError(), getLastErrorPath());
}

QString ZarnImageProcessor::getErrorString(std::int32_t error)
{
    // The order follows the values of ProcessingError, from 0 to 16. A new error needs its text
    // here and a higher limit in the test below, or it yields an empty string.
    static char const* const messages[] = {"No Error",
                                           "Generic Error",
                                           "Disk Full",
                                           "Unable to Save",
                                           "Out of Memory",
                                           "Invalid Setting",
                                           "Internal Error",
                                           "Effect not Supported",
                                           "Skipping File",
                                           "Codec not Found",
                                           "Invalid output path",
                                           "H.264 to resolutions greater than 1080p not supported.",
                                           "QuickTime not installed or corrupt.",
                                           "File Bounds error. Check file system format.",
                                           "Invalid channel count.",
                                           "Invalid audio sample rate.",
                                           "Unable to negotiate media type."};
    if (error < 0 || error > 16)
        return QString();
    return QString::fromLatin1(messages[error]);
}
