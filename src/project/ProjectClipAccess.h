#pragma once

#include "project/ProjectSettings.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <boost/shared_ptr.hpp>

namespace TOVA {
class BinClip;
class Clip;
class LazyClip;
class SequenceClip;
} // namespace TOVA

namespace ZarnProject {

typedef boost::shared_ptr<TOVA::LazyClip> LazyClipPtr;
typedef boost::shared_ptr<TOVA::Clip> ClipPtr;

// How a bin shows its contents; kept with the bin in the project file.
struct BinViewSettings
{
    QStringList visibleColumns;
    QStringList visibleColumnsRestricted;
    QString viewType;
    bool expanded = false;
};

// What the project saver, loader and relink items ask of lazy clips and bins, in one place. The lazy clip
// and bin clip kinds do not carry a path of their own, held sidecar bytes, view settings or project
// settings yet; until they do, bin entries that were read but not opened and bins read from a project
// are the two small clip types below, which hold those fields.
class ProjectClipAccess
{
public:
    // A bin answers its name and ".binclip" (".transcodebinclip" for a transcode bin), a sequence ends in
    // ".sequence", any other entry answers its clip's path.
    static QString path(TOVA::LazyClip const& lazy);
    static QString id(TOVA::LazyClip const& lazy);
    static QString name(TOVA::LazyClip const& lazy);
    static int colorVersion(TOVA::LazyClip const& lazy);
    static ClipPtr clip(TOVA::LazyClip const& lazy);
    // The sidecar bytes kept from loading for an entry that was never opened.
    static bool heldSidecar(TOVA::LazyClip const& lazy, QByteArray& bytes);
    static boost::shared_ptr<TOVA::BinClip> toBinClip(TOVA::LazyClip const& lazy);
    static boost::shared_ptr<TOVA::SequenceClip> toSequenceClip(TOVA::LazyClip const& lazy);

    // An entry for a clip path that is not opened; it keeps the sidecar bytes for the next save.
    static LazyClipPtr makeEntry(QString const& path, QString const& name, int colorVersion,
                                 QByteArray const& sidecar = QByteArray());
    static LazyClipPtr wrap(ClipPtr const& clip, int colorVersion);
    static void setParent(TOVA::LazyClip& lazy, LazyClipPtr const& parent);
    // Points the entry at another path.
    static void relink(TOVA::LazyClip& lazy, QString const& path);

    static boost::shared_ptr<TOVA::BinClip> makeBin(QString const& name);
    static void appendClip(TOVA::BinClip& bin, LazyClipPtr const& entry);
    static BinViewSettings viewSettings(TOVA::BinClip const& bin);
    static void setViewSettings(TOVA::BinClip& bin, BinViewSettings const& settings);
    static ProjectSettingsPtr projectSettings(TOVA::BinClip const& bin);
    static void setProjectSettings(TOVA::BinClip& bin, ProjectSettingsPtr const& settings);

    static bool isTranscodeBinPath(QString const& path);
    // The playback channel mask of the clip's audio, 0 when it has none.
    static unsigned long audioMask(TOVA::Clip const& clip);
    static void setAudioMask(TOVA::Clip& clip, unsigned long mask);
};

} // namespace ZarnProject
