/*
 * Builds the relink items through which the media paths of bin entries, slugs, clips and file
 * records are read and replaced. The clip and slug makers first sort their input into 3D, still or
 * plain, since that decides which part of the path names a file and which item class can rebuild
 * the path. They then check that file on disk and add an item for it when it is absent or when the
 * caller wants all. Sound attached to a picture clip has its own makers, which take no such flag.
 * Input that is null or has a malformed path gives an empty list.
 */
#include "project/RelinkItemFactory.h"

#include "audio/ClipExternalAudio.h"
#include "clip/ClipPath.h"
#include "clip/kinds/LazyClip.h"
#include "core/Logger.h"
#include "core/XmlNesting.h"
#include "project/RelinkItems.h"
#include "timeline/Slug.h"

#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

namespace ZarnProject {

namespace {

// With all set the disk is not touched. An empty path does not exist for QFileInfo, so it counts
// as missing.
bool missing(QString const& path, bool all)
{
    return all || !QFileInfo::exists(path);
}

// The file of the primary "audioclips" attachment a sidecar holds; empty without one.
QString attachedSoundOf(QByteArray const& sidecar)
{
    // A plain byte search spares sidecars without attachments the XML parse.
    if (!sidecar.contains("<audioclips"))
        return QString();
    QXmlStreamReader reader(sidecar);
    QString primary;
    QHash<QString, QString> files;
    QString id;
    // The loop also ends at malformed XML; what was gathered up to there still counts.
    while (!reader.atEnd() && !reader.hasError()) {
        if (XmlNesting::readNext(reader) != QXmlStreamReader::StartElement)
            continue;
        QStringRef const name = reader.name();
        QString const value = reader.attributes().value(QLatin1String("value")).toString();
        if (name == QLatin1String("primary") && reader.attributes().value(QLatin1String("type")) == "guid")
            primary = value;
        else if (name == QLatin1String("audioclip"))
            id = reader.attributes().value(QLatin1String("id")).toString();
        else if (name == QLatin1String("file") && !id.isEmpty() && !files.contains(id))
            files.insert(id, value);
    }
    // Looking up after the loop lets the primary element stand before or after the clips. With
    // primary "b" and files a=x.wav, b=y.wav the result is y.wav; an unknown or absent primary
    // gives an empty string.
    return files.value(primary);
}

} // namespace

RelinkItemList RelinkItemFactory::makeLazyClipRelinkItems(LazyClipPtr const& lazy, bool all)
{
    RelinkItemList items;
    if (!lazy)
        return items;
    QString const path = lazy->getPath();
    Logger::Instance().log(11, "RelinkItemFactory::makeLazyClipRelinkItems(%s)",
                           path.toLocal8Bit().constData());
    if (lazy->is3dClip()) {
        // Fields 0 and 1 are the left and right eye. replace3dEye() refuses fewer than three
        // fields, so an item for a shorter path could never be relinked, and at(1) could run past
        // the end.
        QStringList const fields = TOVA::ClipPath::parse3dPath(path);
        if (fields.size() < 3) {
            Logger::Instance().log(1,
                                   "RelinkItemFactory::makeLazyClipRelinkItems() - 3d clip has invalid path");
            return items;
        }
        // The eyes are checked separately, so one clip can give no, one or two items, the left
        // first.
        if (missing(fields.at(0), all))
            items << boost::shared_ptr<RelinkItem>(new LazyClip3dRelinkItem(lazy, true));
        if (missing(fields.at(1), all))
            items << boost::shared_ptr<RelinkItem>(new LazyClip3dRelinkItem(lazy, false));
    } else if (lazy->isStillClip()) {
        // replaceStillSource() needs the same five fields: "r|1|2|3|4" passes, "r|1|2|3" gives no
        // item.
        if (path.split('|').size() < 5) {
            Logger::Instance().log(
                1, "RelinkItemFactory::makeLazyClipRelinkItems() - still clip has invalid path");
            return items;
        }
        if (missing(TOVA::ClipPath::getStillPathK7qPath(path), all))
            items << boost::shared_ptr<RelinkItem>(new LazyStillClipRelinkItem(lazy));
    } else if (missing(path, all)) {
        items << boost::shared_ptr<RelinkItem>(new LazyClipRelinkItem(lazy));
    }
    return items;
}

// Sorts by the type of the slug's opened clip, where the bin version asks the lazy entry.
RelinkItemList RelinkItemFactory::makeSlugRelinkItems(boost::shared_ptr<TIMELINE::Slug> const& slug,
                                                      QByteArray const& sidecar, bool all)
{
    RelinkItemList items;
    if (!slug)
        return items;
    ClipPtr const clip = slug->getClip();
    if (!clip) {
        // A gap has no path to check, so it is offered only when all is set; SlugRelinkItem can
        // then fill it with a new clip.
        if (all)
            items << boost::shared_ptr<RelinkItem>(new SlugRelinkItem(slug, sidecar));
        return items;
    }
    Logger::Instance().log(11, "RelinkItemFactory::makeSlugRelinkItems()");
    QString const path = clip->path();
    switch (clip->getClipType()) {
    case 3: {
        QStringList const fields = TOVA::ClipPath::parse3dPath(path);
        if (fields.size() < 3) {
            Logger::Instance().log(1, "RelinkItemFactory::makeSlugRelinkItems() - 3d clip has invalid path");
            return items;
        }
        if (missing(fields.at(0), all))
            items << boost::shared_ptr<RelinkItem>(new Slug3dRelinkItem(slug, sidecar, true));
        if (missing(fields.at(1), all))
            items << boost::shared_ptr<RelinkItem>(new Slug3dRelinkItem(slug, sidecar, false));
        break;
    }
    case 13:
        if (path.split('|').size() < 5) {
            Logger::Instance().log(1,
                                   "RelinkItemFactory::makeSlugRelinkItems() - still clip has invalid path");
            return items;
        }
        // The text before the first bar is also what the item's getPath() returns, so the file
        // checked is the file shown to the user.
        if (missing(path.section('|', 0, 0), all))
            items << boost::shared_ptr<RelinkItem>(new SlugStillRelinkItem(slug, sidecar));
        break;
    // Sound clips come through here too; SlugRelinkItem::setPath() treats them apart.
    default:
        if (missing(path, all))
            items << boost::shared_ptr<RelinkItem>(new SlugRelinkItem(slug, sidecar));
    }
    return items;
}

RelinkItemList RelinkItemFactory::makeAttachedSoundRelinkItems(LazyClipPtr const& lazy)
{
    RelinkItemList items;
    if (!lazy || !lazy->isK7qClip())
        return items;
    // The name is read from the sidecar bytes, so the entry's clip need not be opened until the
    // item's path is set.
    QString const sound = attachedSoundOf(lazy->getVmkFile());
    if (!sound.isEmpty() && missing(sound, false))
        items << boost::shared_ptr<RelinkItem>(new AttachedSoundRelinkItem(lazy, sound));
    return items;
}

RelinkItemList RelinkItemFactory::makeAttachedSoundRelinkItems(ClipPtr const& clip)
{
    RelinkItemList items;
    auto const sound = clip ? boost::dynamic_pointer_cast<ClipExternalAudio>(clip->getBaseAudio()) : nullptr;
    // A sound clip's own file is its slug's item.
    if (!sound || clip->getClipType() == 4)
        return items;
    // The disk is asked again because a file the clip holds as offline may exist by now; then no
    // item is made.
    if (std::optional<ClipExternalAudio::OfflineFile> const offline = sound->offlineFile())
        if (!offline->path.isEmpty() && missing(offline->path, false))
            items << boost::shared_ptr<RelinkItem>(new AttachedSoundRelinkItem(clip, offline->path));
    return items;
}

// A null resource is accepted: the item then has an empty path and ignores a new one.
boost::shared_ptr<RelinkItem>
RelinkItemFactory::makeLegacyRelinkItem(boost::shared_ptr<ExternalFileResource> const& resource)
{
    return boost::shared_ptr<RelinkItem>(new LegacyRelinkItem(resource));
}

// Setting this item's path changes only the item, so the caller has to read the result back with
// getPath().
boost::shared_ptr<RelinkItem> RelinkItemFactory::makeSimpleRelinkItem(QString const& path)
{
    return boost::shared_ptr<RelinkItem>(new SimpleRelinkItem(path));
}

RelinkItemList
RelinkItemFactory::makeLegacyRelinkList(QList<boost::shared_ptr<ExternalFileResource>> const& resources)
{
    RelinkItemList items;
    for (boost::shared_ptr<ExternalFileResource> const& resource : resources)
        if (resource && !QFileInfo::exists(resource->getPath()))
            items << makeLegacyRelinkItem(resource);
    return items;
}

} // namespace ZarnProject
