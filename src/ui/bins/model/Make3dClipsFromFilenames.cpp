/*
 * Sorts the existing files by base name, then looks up a right-eye partner for each left-eye name
 * and builds a 3D clip from the two. A candidate that lacks a partner, does not load as a raw clip
 * or is refused by the factory is skipped, and the loop goes on.
 */
#include "ui/bins/model/Make3dClipsFromFilenames.h"

#include "clip/Clip.h"
#include "clip/ClipFactory.h"
#include "clip/kinds/Clip3dMatching.h"
#include "clip/kinds/LazyClip.h"
#include "core/Logger.h"

#include <QFileInfo>
#include <QMap>

namespace {

constexpr int RawClipType = 2;

// A file that does not open still gives a raw clip object; it must not become an eye.
bool isRawClip(boost::shared_ptr<TOVA::Clip> const& clip)
{
    return clip && clip->is_loaded() && clip->getClipType() == RawClipType;
}

} // namespace

QList<boost::shared_ptr<TOVA::Clip>>
Make3dClipsFromFilenames::get3dClips(QList<boost::shared_ptr<TOVA::LazyClip>> const& clips)
{
    Logger& log = Logger::Instance();
    log.log(11, "Make3dClipsFromFilenames::get3dClips()");

    // Keyed by base name, so of two files with the same one the later in the list wins. The sorted
    // keys also set the order of the result.
    QMap<QString, boost::shared_ptr<TOVA::LazyClip>> byName;
    for (boost::shared_ptr<TOVA::LazyClip> const& lazy : clips) {
        if (!lazy)
            continue;
        QFileInfo const file(lazy->getPath());
        if (file.exists())
            byName.insert(file.baseName(), lazy);
    }

    QList<boost::shared_ptr<TOVA::Clip>> made;
    QStringList const names = byName.keys();
    for (QString const& name : names) {
        log.log(11, "Checking %s", name.toLocal8Bit().constData());
        // The length test comes first because at(5) needs at least six characters.
        if (name.size() < 6 || (name.at(5) != QLatin1Char('L') && name.at(5) != QLatin1Char('D')))
            continue;
        // For example, "A001_L003_0102XY" becomes "A001_R003_0102": the eye letter is swapped and
        // the tail after 14 characters dropped, so the two eyes may end differently. A shorter
        // name is used whole.
        QString pattern = name;
        pattern[5] = QLatin1Char('R');
        pattern = pattern.left(14);
        log.log(11, "Found left clip: %s, right pattern: %s", name.toLocal8Bit().constData(),
                pattern.toLocal8Bit().constData());
        boost::shared_ptr<TOVA::Clip> const left = byName.value(name)->getClip();
        if (!isRawClip(left))
            continue;
        // The map is ordered, so the first key from the pattern on is the first name that can start with it.
        auto const candidate = byName.lowerBound(pattern);
        if (candidate == byName.cend() || !candidate.key().startsWith(pattern))
            continue;
        log.log(11, "Found matching right: %s", candidate.key().toLocal8Bit().constData());
        boost::shared_ptr<TOVA::Clip> const right = candidate.value()->getClip();
        if (!isRawClip(right))
            continue;
        int const offset = Clip3dMatching::getOffsetFromTimecodes(left, right);
        if (boost::shared_ptr<TOVA::Clip> const clip = ClipFactory::clip3dWithoutVmk(left, right, offset, 0)) {
            made.append(clip);
            log.log(11, "Created 3d clip");
        }
    }
    return made;
}
