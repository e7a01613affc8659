/*
 * Reads and writes the clips of a legacy project. Loading opens the camera file of each raw entry,
 * applies the frame range, audio, looks, HDR blend and framing to the clip, and then joins loaded
 * clips into 3D pairs. Automatic saving stays off for the clips until the whole section is read.
 * Entries refer to looks, blends, framings and files by id, so load() needs those maps filled
 * beforehand, and save() needs the ids already assigned.
 */
#include "project/legacy/ClipXml.h"

#include "audio/ClipExternalAudio.h"
#include "clip/Clip.h"
#include "clip/ClipFactory.h"
#include "clip/kinds/Clip3d.h"
#include "core/Logger.h"
#include "effects/HdrBlendSettings.h"
#include "project/ExternalFileResource.h"
#include "project/legacy/AudioClipXml.h"
#include "project/legacy/LookSettingsConversions.h"
#include "project/legacy/TypedValueXml.h"
#include "project/legacy/XmlHelpers.h"

#include <QDomDocument>
#include <QHash>

#include <utility>

namespace ClipXml {

namespace {

// The two types that load() reads back. typeName() writes the same constants, which keeps both
// directions in step.
const QString kRawType = QStringLiteral("k7qclip");
const QString k3dType = QStringLiteral("clip3d");

// Bundles the lookup tables for loadRawClip(). It holds references to the caller's maps and is
// valid only as long as they are, which is the length of one load() call.
struct Maps
{
    QMap<QString, boost::shared_ptr<LookSettings>> const& looks;
    QMap<QString, boost::shared_ptr<HdrBlendSettings>> const& hdrBlends;
    QMap<QString, boost::shared_ptr<ClipFramingSettings>> const& framings;
    QMap<QString, boost::shared_ptr<ExternalFileResource>> const& files;
};

// The named attribute of each direct child of the entry whose tag is one of `tags`; of a repeated child the
// last one counts.
QHash<QString, QString> childAttributes(QDomElement const& entry, QStringList const& tags,
                                        QString const& attribute)
{
    QHash<QString, QString> values;
    for (QDomElement const& child : XmlHelpers::toElements(entry.childNodes())) {
        if (tags.contains(child.tagName()))
            values.insert(child.tagName(), child.attribute(attribute));
    }
    return values;
}

// Text that is missing, malformed, negative or too large for 32 bits gives 0, so "-5" and
// "4294967296" both read as 0.
unsigned toUnsigned(QString const& text)
{
    return text.toUInt(nullptr, 10);
}

// Accepts negative numbers, which the 3D offset and the convergence values can need; text that
// doesn't parse gives 0.
int toSigned(QString const& text)
{
    return text.toInt(nullptr, 10);
}

// The grade look is copied into the look settings the clip already has, and the other looks are
// added as new ones. With "GradeLook" 3 and a list of 3 and 5, look 3 fills the existing settings
// and only 5 is added. An id that the map doesn't know changes nothing.
void applyLooks(QDomElement const& entry, QString const& gradeLook, ClipPtr const& clip,
                QMap<QString, boost::shared_ptr<LookSettings>> const& looks)
{
    const auto current = looks.constFind(gradeLook);
    if (current != looks.constEnd())
        LookSettingsConversions::setClipLookSettings(*current, clip->getLookSettings());
    const QDomElement list = XmlHelpers::firstElementOf(entry, QStringLiteral("Looks"));
    if (list.isNull())
        return;
    for (QDomElement const& element :
         XmlHelpers::toElements(list.elementsByTagName(QStringLiteral("Look")))) {
        const QString ref = element.attribute(QStringLiteral("ref"));
        const auto look = looks.constFind(ref);
        // The list may name the grade look again; without this test the clip would end up with
        // that look twice.
        if (ref == gradeLook || look == looks.constEnd())
            continue;
        LookSettingsConversions::setClipLookSettings(*look, clip->addNewLook(true));
    }
}

// The values go into the clip's own settings object, which its decode graph holds; a raw clip keeps that
// object in its look rather than taking a new one.
void applyHdrBlend(boost::shared_ptr<HdrBlendSettings> const& blend, TOVA::Clip& clip)
{
    if (const auto own = clip.getHdrBlendSettings()) {
        own->setHdrSetting(blend->getHdrSetting());
        own->setBias(blend->getBias());
    } else {
        clip.setHdrBlendSettings(blend);
    }
}

// One raw entry; the path of a camera file that did not open goes to `unopened`.
void loadRawClip(QDomElement const& entry, Maps const& maps, QMap<QString, ClipPtr>& clips,
                 QStringList& unopened)
{
    // Two lookups are needed because plain values stand in the "value" attribute and references in
    // "ref". Note that "Filename" belongs to the first group although it holds a file id.
    const QHash<QString, QString> values = childAttributes(
        entry, {"Filename", "In", "Out", "HandleInSize", "HandleOutSize"}, QStringLiteral("value"));
    const QHash<QString, QString> refs =
        childAttributes(entry, {"GradeLook", "HdrBlend", "Framing"}, QStringLiteral("ref"));
    const auto file = maps.files.constFind(values.value(QStringLiteral("Filename")));
    // Without a known file there is no path to report, so the entry is dropped without being added
    // to the unopened list.
    if (file == maps.files.constEnd() || !*file)
        return;
    const QString path = (*file)->getPath();
    const ClipPtr clip = ClipFactory::clipWithoutVmk(path, 0);
    // What the file holds is a reading, not an edit: the sidecar follows the clip once it is loaded.
    if (clip)
        clip->setAutoSaveEnabled(false);
    // Covers both failures: no clip object at all, and a clip that exists but did not load. Only
    // the second has an error text. The details go to the verbose log here, and load() puts the
    // collected paths into a single warning.
    if (!clip || !clip->is_loaded()) {
        const QString error = clip ? clip->error_text() : QString();
        Logger::Instance().log(Logger::LevelVerbose, "Clip %s couldn't be loaded: %s",
                               path.toLocal8Bit().constData(), error.toLocal8Bit().constData());
        unopened.append(path);
        return;
    }
    // A number that is absent from the entry arrives as 0 and is set all the same.
    clip->setIn(toUnsigned(values.value(QStringLiteral("In"))));
    clip->setOut(toUnsigned(values.value(QStringLiteral("Out"))));
    clip->setHandleInSize(toUnsigned(values.value(QStringLiteral("HandleInSize"))));
    clip->setHandleOutSize(toUnsigned(values.value(QStringLiteral("HandleOutSize"))));
    AudioClipXml::load(entry, clip);
    // The map shares the clip with the steps below, so settings applied after this line still
    // reach the stored clip. A later entry with the same name replaces this one.
    clips.insert(entry.attribute(QStringLiteral("name")), clip);
    applyLooks(entry, refs.value(QStringLiteral("GradeLook")), clip, maps.looks);
    const auto blend = maps.hdrBlends.constFind(refs.value(QStringLiteral("HdrBlend")));
    // The null check matters because applyHdrBlend() takes the blend's values without testing the
    // pointer.
    if (blend != maps.hdrBlends.constEnd() && *blend)
        applyHdrBlend(*blend, *clip);
    const auto framing = maps.framings.constFind(refs.value(QStringLiteral("Framing")));
    if (framing != maps.framings.constEnd())
        clip->setFramingSettings(*framing);
}

// Builds a pair from two clips already in the map, found by the names under which they were
// stored. A name that isn't there gives a null eye, which goes to the factory as it is. If no
// Clip3d comes back, the entry is left out without a message.
void load3dClip(QDomElement const& entry, QMap<QString, ClipPtr>& clips)
{
    const QHash<QString, QString> values =
        childAttributes(entry,
                        {"Offset3d", "LeftClipName", "RightClipName", "In", "Out", "HandleInSize",
                         "HandleOutSize", "HorizontalConvergence", "VerticalConvergence", "ActiveEye"},
                        QStringLiteral("value"));
    const ClipPtr left = clips.value(values.value(QStringLiteral("LeftClipName")));
    const ClipPtr right = clips.value(values.value(QStringLiteral("RightClipName")));
    const ClipPtr pair =
        ClipFactory::clip3dWithoutVmk(left, right, toSigned(values.value(QStringLiteral("Offset3d"))), 0);
    // Needed for the setters that only a pair has. Both pointers refer to the same object, so the
    // map can store the general one at the end.
    auto clip3d = boost::dynamic_pointer_cast<TOVA::Clip3d>(pair);
    if (!clip3d)
        return;
    clip3d->setAutoSaveEnabled(false);
    // A negative frame would wrap to a huge unsigned one, which the pair takes as a negative in or out.
    clip3d->setIn(static_cast<unsigned long>(qMax(0, toSigned(values.value(QStringLiteral("In"))))));
    clip3d->setOut(static_cast<unsigned long>(qMax(0, toSigned(values.value(QStringLiteral("Out"))))));
    clip3d->setHandleInSize(toUnsigned(values.value(QStringLiteral("HandleInSize"))));
    clip3d->setHandleOutSize(toUnsigned(values.value(QStringLiteral("HandleOutSize"))));
    clip3d->setHorizontalConvergence(toSigned(values.value(QStringLiteral("HorizontalConvergence"))));
    clip3d->setVerticalConvergence(toSigned(values.value(QStringLiteral("VerticalConvergence"))));
    // Anything but "R" selects the left eye, a missing element included. save3dChildren() writes
    // "L" or "R".
    clip3d->setLeftActive(values.value(QStringLiteral("ActiveEye")) != QLatin1String("R"));
    clips.insert(entry.attribute(QStringLiteral("name")), pair);
}

// Maps the number from getClipType() to the type text. Kinds other than 2 and 3 are saved with
// just a type and a name, and load() passes over them.
QString typeName(int kind)
{
    switch (kind) {
    case 2:
        return kRawType;
    case 3:
        return k3dType;
    case 4:
        return QStringLiteral("audio-clip");
    case 13:
        return QStringLiteral("stillclip");
    default:
        return QStringLiteral("unknown");
    }
}

QDomElement intElement(QDomDocument& document, QString const& tag, qint64 value)
{
    return TypedValueXml::createElement(document, tag, QStringLiteral("int"), QString::number(value));
}

// For frame counts, which are written without a sign. A negative value wraps: where long has 64
// bits, -1 becomes 18446744073709551615, which is too large for toUnsigned() and toSigned() and so
// reads back as 0.
QDomElement unsignedElement(QDomDocument& document, QString const& tag, long value)
{
    return TypedValueXml::createElement(document, tag, QStringLiteral("int"),
                                        QString::number(quint64(static_cast<unsigned long>(value))));
}

// False when the raw clip's file is not in the file map: the entry is then left out.
bool saveRawChildren(QDomDocument& document, QDomElement& entry, ClipPtr const& clip,
                     QMap<boost::shared_ptr<ClipLookSettings>, QString> const& looks,
                     QMap<boost::shared_ptr<HdrBlendSettings>, QString> const& hdrBlends,
                     QMap<boost::shared_ptr<ClipFramingSettings>, QString> const& framings,
                     QMap<QString, boost::shared_ptr<ExternalFileResource>> const& filesByPath)
{
    // Looked up by path, while the entry stores the file's id, so the clip's path has to equal the
    // map's key exactly. The test comes before anything is appended to the entry.
    const auto file = filesByPath.constFind(clip->path());
    if (file == filesByPath.constEnd() || !*file)
        return false;
    entry.appendChild(TypedValueXml::createElement(document, QStringLiteral("Filename"),
                                                   QStringLiteral("file_reference"), (*file)->getId()));
    entry.appendChild(unsignedElement(document, QStringLiteral("In"), clip->getIn()));
    entry.appendChild(unsignedElement(document, QStringLiteral("Out"), clip->getOut()));
    entry.appendChild(unsignedElement(document, QStringLiteral("HandleInSize"), clip->getHandleInSize()));
    entry.appendChild(unsignedElement(document, QStringLiteral("HandleOutSize"), clip->getHandleOutSize()));
    entry.appendChild(TypedValueXml::createReferenceElement(document, QStringLiteral("GradeLook"),
                                                            QStringLiteral("look_reference"),
                                                            looks.value(clip->getLookSettings())));
    QDomElement list = document.createElement(QStringLiteral("Looks"));
    // Writes the looks in the clip's own order, which is also the order in which applyLooks() adds
    // them.
    for (auto const& look : clip->getLooks())
        list.appendChild(TypedValueXml::createReferenceElement(
            document, QStringLiteral("Look"), QStringLiteral("look_reference"), looks.value(look)));
    entry.appendChild(list);
    // Settings without an id in the map give an empty text, and the element is then left out. On
    // load the clip simply keeps the settings it has. The framing below follows the same rule.
    const QString blend = hdrBlends.value(clip->getHdrBlendSettings());
    if (!blend.isEmpty())
        entry.appendChild(TypedValueXml::createReferenceElement(document, QStringLiteral("HdrBlend"),
                                                                QStringLiteral("hdrblend_reference"), blend));
    const QString framing = framings.value(clip->getFramingSettings());
    if (!framing.isEmpty())
        entry.appendChild(TypedValueXml::createReferenceElement(
            document, QStringLiteral("Framing"), QStringLiteral("framing_reference"), framing));
    // Other kinds of base audio write nothing here, so their video slate frame isn't stored
    // either.
    if (auto audio = boost::dynamic_pointer_cast<ClipExternalAudio>(clip->getBaseAudio()))
        AudioClipXml::save(document, entry, int(audio->getVideoSlateFrame()), audio->getAudioClip(),
                           audio->getAudioClips(), audio->offlineFile());
    return true;
}

// Returns false when the clip is no Clip3d although its kind says so; save() then drops the entry.
bool save3dChildren(QDomDocument& document, QDomElement& entry, ClipPtr const& clip,
                    QMap<ClipPtr, QString> const& clips)
{
    auto const clip3d = boost::dynamic_pointer_cast<TOVA::Clip3d>(clip);
    if (!clip3d)
        return false;
    auto stringElement = [&](QString const& tag, QString const& value) {
        return TypedValueXml::createElement(document, tag, QStringLiteral("string"), value);
    };
    entry.appendChild(intElement(document, QStringLiteral("Offset3d"), clip3d->getOffsetBetweenEyes()));
    // The eyes are stored by the names they have in the same clip map, so a pair can be rebuilt
    // only if both eyes are saved as well.
    entry.appendChild(stringElement(QStringLiteral("LeftClipName"), clips.value(clip3d->getLeftClip())));
    entry.appendChild(stringElement(QStringLiteral("RightClipName"), clips.value(clip3d->getRightClip())));
    entry.appendChild(unsignedElement(document, QStringLiteral("In"), clip3d->getIn()));
    entry.appendChild(unsignedElement(document, QStringLiteral("Out"), clip3d->getOut()));
    entry.appendChild(unsignedElement(document, QStringLiteral("HandleInSize"), clip3d->getHandleInSize()));
    entry.appendChild(unsignedElement(document, QStringLiteral("HandleOutSize"), clip3d->getHandleOutSize()));
    entry.appendChild(
        intElement(document, QStringLiteral("HorizontalConvergence"), clip3d->getHorizontalConvergence()));
    entry.appendChild(
        intElement(document, QStringLiteral("VerticalConvergence"), clip3d->getVerticalConvergence()));
    entry.appendChild(stringElement(QStringLiteral("ActiveEye"),
                                    clip3d->isLeftActive() ? QStringLiteral("L") : QStringLiteral("R")));
    return true;
}

} // namespace

QMap<QString, ClipPtr> load(QDomDocument const& document,
                            QMap<QString, boost::shared_ptr<LookSettings>> const& looks,
                            QMap<QString, boost::shared_ptr<HdrBlendSettings>> const& hdrBlends,
                            QMap<QString, boost::shared_ptr<ClipFramingSettings>> const& framings,
                            QMap<QString, boost::shared_ptr<ExternalFileResource>> const& files)
{
    QMap<QString, ClipPtr> clips;
    const QDomElement section =
        XmlHelpers::firstElementOf(document.documentElement(), QStringLiteral("Clips"));
    if (section.isNull())
        return clips;
    const Maps maps{looks, hdrBlends, framings, files};
    // Pairs are set aside during the first pass and built when all raw clips are in the map.
    QList<QDomElement> pairs;
    QStringList unopened;
    for (QDomElement const& entry :
         XmlHelpers::toElements(section.elementsByTagName(QStringLiteral("Clip")))) {
        const QString type = entry.attribute(QStringLiteral("type"));
        if (type == kRawType)
            loadRawClip(entry, maps, clips, unopened);
        else if (type == k3dType)
            pairs.append(entry);
    }
    // Pairs come second, so that they find their eyes wherever the eye entries stand.
    for (QDomElement const& entry : pairs)
        load3dClip(entry, clips);
    // Runs after the pairs are built, so that none of the values set during loading counts as an
    // edit. The map holds no null clip, since both loaders insert only after their checks. The
    // const view keeps the loop from detaching the map.
    for (ClipPtr const& clip : std::as_const(clips))
        clip->setAutoSaveEnabled(true);
    if (!unopened.isEmpty())
        Logger::Instance().log(
            Logger::LevelWarning, "Left out %d clip(s) whose camera files could not be opened: %s",
            int(unopened.size()), unopened.join(QStringLiteral(", ")).toLocal8Bit().constData());
    return clips;
}

void save(QDomDocument& document, QMap<ClipPtr, QString> const& clips,
          QMap<boost::shared_ptr<ClipLookSettings>, QString> const& looks,
          QMap<boost::shared_ptr<HdrBlendSettings>, QString> const& hdrBlends,
          QMap<boost::shared_ptr<ClipFramingSettings>, QString> const& framings,
          QMap<QString, boost::shared_ptr<ExternalFileResource>> const& filesByPath)
{
    // No section is written for an empty map, and load() answers a missing section with an empty
    // map.
    if (clips.isEmpty())
        return;
    QDomElement section = document.createElement(QStringLiteral("Clips"));
    // The map is ordered by pointer and not by name, so the order of the entries can differ from
    // one save to the next, and a pair may stand before its eyes.
    for (auto it = clips.constBegin(); it != clips.constEnd(); ++it) {
        const ClipPtr& clip = it.key();
        if (!clip)
            continue;
        const int kind = clip->getClipType();
        QDomElement entry = document.createElement(QStringLiteral("Clip"));
        entry.setAttribute(QStringLiteral("type"), typeName(kind));
        entry.setAttribute(QStringLiteral("name"), it.value());
        // Skipping is enough to discard the entry: it isn't attached to the section yet, so a
        // partly filled element never reaches the document.
        if (kind == 2 && !saveRawChildren(document, entry, clip, looks, hdrBlends, framings, filesByPath))
            continue;
        if (kind == 3 && !save3dChildren(document, entry, clip, clips))
            continue;
        section.appendChild(entry);
    }
    document.documentElement().appendChild(section);
}

} // namespace ClipXml
