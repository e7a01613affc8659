/*
 * Reads the clip-level sections of a sidecar (edits, still-sequence commands, markers, stills and
 * audio clips) from one shared stream reader into the clip. The section readers nest as the
 * elements do: each starts with the reader on its own start element, takes that element's
 * attributes first, then loops over the children. Still-sequence commands and audio records are
 * gathered before they are applied, because their effect depends on values that may stand later in
 * the document. Damage that must fail the load is raised as an error on the reader, while a
 * command refused for another reason is logged and costs only the command list.
 */
#include "sidecar/VmkLoaderPrivate.h"

#include "clip/K7QMarker.h"
#include "core/Logger.h"
#include "decode/ClipFramingSettings.h"
#include "sidecar/VmkXml.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdint>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace {

// A command's number that does not read: the whole sidecar is named as damaged, not the commands left out.
struct UnreadNumber : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Reads a base-10 int and tells a missing attribute from a bad one: missing gives 0, while a value
// that is present but empty, fractional or beyond the int range throws. So order="12" gives 12,
// and order="" or order="1.5" throws UnreadNumber.
int intAttribute(QXmlStreamAttributes const& attributes, char const* name)
{
    // A missing one is the commands' own rule (0, or the command refused).
    if (!attributes.hasAttribute(QLatin1String(name)))
        return 0;
    QString const text = attributes.value(QLatin1String(name)).toString();
    bool ok = false;
    int const value = text.toInt(&ok, 10);
    if (!ok)
        throw UnreadNumber(QStringLiteral("The value \"%1\" of %2 in a still-sequence command is not a whole "
                                          "number")
                               .arg(text, QLatin1String(name))
                               .toStdString());
    return value;
}

// Checks presence only. An attribute that is there but empty passes here and is refused later by
// intAttribute.
bool hasAttributes(QXmlStreamAttributes const& attributes, std::initializer_list<char const*> names)
{
    for (char const* name : names)
        if (!attributes.hasAttribute(QLatin1String(name)))
            return false;
    return true;
}

// A frame path from a sidecar must name a file by an absolute path; with a base path, the file is a bare
// name inside it, so no component can climb out of the folder.
QString commandFramePath(QString const& basePath, bool hasBasePath, QString const& file)
{
    // With base path "/a/b" and file "f1.dng" the result is "/a/b/f1.dng". Without a base path the
    // file itself has to be the full path.
    QString path = file;
    if (hasBasePath) {
        if (file.isEmpty() || file.contains(QLatin1Char('/')) || file == QLatin1String(".") ||
            file == QLatin1String(".."))
            throw std::runtime_error("Command frame file is not a file name.");
        path = basePath + QLatin1Char('/') + file;
    }
    // A path is refused rather than tidied: "/a/../b/f1.dng" differs from its cleaned form
    // "/b/f1.dng" and throws, and so does the doubled slash left by a base path written as
    // "/a/b/". Relocation compares folders as text and relies on this single spelling.
    if (!QDir::isAbsolutePath(path) || QDir::cleanPath(path) != path)
        throw std::runtime_error("Command frame path is not a clean absolute path.");
    return path;
}

} // namespace

// Moves a frame path from the folder the sequence was written in to the one it stands in now. With
// written "/old/seq" and current "/new/seq", "/old/seq/f1.dng" becomes "/new/seq/f1.dng".
QString VmkLoader::Private::CommandFolders::relocated(QString const& path) const
{
    // Empty folders are the state readStillSequenceCommands leaves when no usable folder was
    // given, and mean that paths stay as they are.
    if (written.isEmpty() || current.isEmpty() || written == current)
        return path;
    // The part before the last slash must equal the written folder exactly, so a file in a
    // subfolder such as "/old/seq/sub/f1.dng" is left alone. The later mid(slash) keeps the slash,
    // which therefore is not added again.
    int const slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 || path.left(slash) != written)
        return path;
    // The root folder ends in its separator already.
    return (current == QLatin1String("/") ? QString() : current) + path.mid(slash);
}

namespace {

// A paired audio file larger than a RIFF file can be is not an audio file.
constexpr std::uintmax_t maxAudioFileSize = std::uintmax_t(4) * 1024u * 1024u * 1024u;

// The next child start element of the element the reader is in; false at that element's end.
bool readNextChild(QXmlStreamReader& reader)
{
    // Any end element met here is taken for the parent's. A caller must therefore have passed over
    // the previous child completely before asking for the next, or that child's end would stop the
    // walk early.
    while (!reader.atEnd()) {
        QXmlStreamReader::TokenType const token = VmkXml::readNext(reader);
        if (token == QXmlStreamReader::StartElement)
            return true;
        if (token == QXmlStreamReader::EndElement)
            return false;
    }
    // The input ran out or broke before the parent's end; callers treat this like a parent without
    // further children.
    return false;
}

// Enters the first child element of that name, passing over the others.
bool enterFirstChild(QXmlStreamReader& reader, QLatin1String name)
{
    // On success the reader stands on the start of the child found, so the next call searches
    // inside it. This lets calls be chained to walk down a path. On failure the parent has been
    // read to its end.
    while (readNextChild(reader)) {
        if (reader.name() == name)
            return true;
        VmkXml::skipCurrentElement(reader);
    }
    return false;
}

// The frame range of an embedded still document: the `in` and `out` children of the first edit of its
// root, 0 when missing. Markers and stills further on carry `in` and `out` of their own, which must not
// move the range.
std::pair<long, long> stillRange(QByteArray const& document)
{
    // The range starts as 0, 0 and is what comes back when any step of the path is missing.
    std::pair<long, long> range(0, 0);
    QXmlStreamReader reader(document);
    // The first step enters the root whatever its name; the others go down through edits, editlist
    // and edit. The || stops at the first step that fails.
    if (!readNextChild(reader) || !enterFirstChild(reader, QLatin1String("edits")) ||
        !enterFirstChild(reader, QLatin1String("editlist")) ||
        !enterFirstChild(reader, QLatin1String("edit")))
        return range;
    while (readNextChild(reader)) {
        // The value is taken before the skip below moves the reader off the element. A missing or
        // unreadable number gives 0, unlike in the commands, where an unreadable one fails the
        // load.
        int const value = reader.attributes().value(QLatin1String("value")).toInt();
        if (reader.name() == QLatin1String("in"))
            range.first = value;
        else if (reader.name() == QLatin1String("out"))
            range.second = value;
        // Skipping the whole child keeps the loop at the level of the edit's direct children, so
        // an `in` nested deeper is not seen.
        VmkXml::skipCurrentElement(reader);
    }
    return range;
}

} // namespace

// Reads both children in whatever order they come and compares them only after the loop, as
// primary may stand before or after the list it refers to.
void VmkLoader::Private::readEdits()
{
    QSet<QString> held;
    QString primary;
    // The clip holds one edit: its id, empty when it has none a primary could name.
    QString id;
    // Kept apart from the id because an edit may be there without one; an empty id alone could not
    // tell that from no edit at all.
    bool sawEdit = false;
    while (readNextStartElementUntil(QStringLiteral("edits"))) {
        QStringRef const name = reader.name();
        if ((name == QLatin1String("primary") || name == QLatin1String("editlist")) &&
            !heldOnce(held, QStringLiteral("<%1>").arg(name.toString()), QStringLiteral("The <edits>")))
            return;
        if (name == QLatin1String("primary"))
            primary = readValueAsString();
        else if (name == QLatin1String("editlist"))
            readEditList(id, sawEdit);
        else
            raiseUnexpectedElementWarning(QStringLiteral("edits"));
    }
    // The primary names the edit the file holds; one that names none is no edit of this file.
    if (!reader.hasError() && !primary.isEmpty() && sawEdit && !id.isEmpty() && primary != id)
        reader.raiseError(
            QStringLiteral("The primary edit \"%1\" of edits names no edit the file holds").arg(primary));
}

// Both references belong to readEdits, which needs them for its check of the primary once the
// whole section is read.
void VmkLoader::Private::readEditList(QString& id, bool& sawEdit)
{
    while (readNextStartElementUntil(QStringLiteral("editlist"))) {
        if (reader.name() == QLatin1String("edit")) {
            // The clip has one in, one out and one framing: a second edit would win over the first.
            if (sawEdit) {
                reader.raiseError(QStringLiteral("The <editlist> holds <edit> twice"));
                return;
            }
            sawEdit = true;
            // The id has to be taken before readEdit, which moves the reader on past these
            // attributes.
            id = reader.attributes().value(QLatin1String("id")).toString();
            readEdit();
        } else {
            raiseUnexpectedElementWarning(QStringLiteral("editlist"));
        }
    }
}

// The framing is filled in as it is met, but in and out wait until the edit has been read. Leaving
// early at a repeated child therefore skips setting the range.
void VmkLoader::Private::readEdit()
{
    // The framing's name is an attribute of the edit, not of the framing element, so it is saved
    // here before the loop moves on.
    QString const framingName = reader.attributes().value(QLatin1String("name")).toString();
    // -1 stands for a missing value, since frame 0 is a valid in or out.
    long in = -1;
    long out = -1;
    QSet<QString> held;
    while (readNextStartElementUntil(QStringLiteral("edit"))) {
        QStringRef const name = reader.name();
        if ((name == QLatin1String("in") || name == QLatin1String("out") ||
             name == QLatin1String("framing") || name == QLatin1String("commands") ||
             name == QLatin1String("colormatch")) &&
            !heldOnce(held, QStringLiteral("<%1>").arg(name.toString()), QStringLiteral("The edit")))
            return;
        if (name == QLatin1String("in")) {
            in = readValueAsInt();
        } else if (name == QLatin1String("out")) {
            out = readValueAsInt();
        } else if (name == QLatin1String("framing")) {
            // A clip without framing settings has nowhere to put the values, so the element is
            // passed over whole and the rest of the edit is still read.
            boost::shared_ptr<ClipFramingSettings> const framing = clip->getFramingSettings();
            if (!framing) {
                skipCurrentElement();
                continue;
            }
            framing->setName(framingName);
            readFraming(framing);
        } else if (name == QLatin1String("commands")) {
            // On a clip of another kind the reader stays on the start element; its children then show up
            // here as unexpected.
            readStillSequenceCommands();
        } else if (name == QLatin1String("colormatch")) {
            readColorMatch();
        } else {
            raiseUnexpectedElementWarning(QStringLiteral("edit"));
        }
    }
    // The range is set only as a pair: in 0 with out 99 is applied, while in 10 without an out
    // leaves the clip's range untouched.
    if (in >= 0 && out >= 0)
        clip->setInAndOut(in, out);
}

// Gathers all commands first and applies them afterwards in their order number. A command that
// throws while being read therefore leaves the clip's sequence unchanged by this list.
void VmkLoader::Private::readStillSequenceCommands()
{
    if (!clip->isStillSequence()) {
        Logger::Instance().log(
            4, "%s",
            "VmkLoader::readStillSequenceCommands: Error. Attempting to read still sequence "
            "commands into a non-StillSequence clip.");
        return;
    }
    // Frames named from the folder the sequence stood in when the file was written are read from the one it
    // stands in now; frames of other folders keep their paths.
    QString const written = reader.attributes().value(QLatin1String("folder")).toString();
    QString const current = QDir::cleanPath(QFileInfo(clip->path()).absolutePath());
    // Cleared first, so that folders from an earlier command list cannot redirect the frames of
    // this one.
    commandFolders = {};
    // The written folder counts only if it is absolute and already in clean form, because it is
    // matched as text against frame paths. A folder given as "/old/seq/" is ignored and the frames
    // keep their paths.
    if (QDir::isAbsolutePath(written) && QDir::cleanPath(written) == written && !clip->path().isEmpty())
        commandFolders = {written, current};
    // The key is the command's order number, so the map does the sorting: commands written as 2,
    // 3, 1 are applied as 1, 2, 3.
    std::map<int, TOVA::StillSequenceCmd> commands;
    try {
        while (readNextStartElementUntil(QStringLiteral("commands"))) {
            QStringRef const name = reader.name();
            VmkCommand command;
            if (name == QLatin1String("insert"))
                command = readInsertCommand();
            else if (name == QLatin1String("delete"))
                command = readDeleteCommand();
            else if (name == QLatin1String("move"))
                command = readMoveCommand();
            else if (name == QLatin1String("replace"))
                command = readReplaceCommand();
            else if (name == QLatin1String("reverse"))
                command = readReverseCommand();
            else {
                Logger::Instance().log(
                    4, "%s",
                    "VmkLoader::readStillSequenceCommands: Error. attempting to read undefined command");
                // The element has to be consumed whole, or its children would be taken for
                // commands of the list.
                skipCurrentElement();
                continue;
            }
            // emplace keeps the entry already there: of two commands with the same order number,
            // the one that comes first in the file is used.
            commands.emplace(command.first, command.second);
        }
    } catch (UnreadNumber const& error) {
        // UnreadNumber derives from runtime_error, so its handler must come first; the other one
        // would only log it. The error raised on the reader makes the whole document fail.
        reader.raiseError(QString::fromStdString(error.what()));
        return;
    } catch (std::runtime_error const& error) {
        std::string const text =
            std::string("VmkLoader::readStillSequenceCommands failed: \"") + error.what() + "\".";
        Logger::Instance().log(4, "%s", text.c_str());
        // Missing attributes and refused frame paths end here. The command list is given up, and
        // the reader is moved to its end so that the edit's remaining children can still be read.
        gobbleToEndElement("commands");
        return;
    }
    for (auto const& entry : commands)
        clip->applyStillSequenceCmd(entry.second);
}

// An exception can leave the reader at any depth, for instance on a frame inside an insert. The
// search therefore goes by the name of the end element and not by counting levels.
void VmkLoader::Private::gobbleToEndElement(char const* name)
{
    QLatin1String const endName(name);
    while (!reader.atEnd()) {
        // The current token is tested before reading on, so a reader already standing on the
        // wanted end element stays there.
        if (reader.tokenType() == QXmlStreamReader::EndElement && reader.name() == endName)
            return;
        VmkXml::readNext(reader);
    }
}

// Reads the frames of an insert or replace up to that command's end and returns them sorted by
// their own order number. The reader must still be on the command's start element, because
// base_path is read from there. A command without frames gives an empty list.
std::vector<TOVA::StillSequenceFile> VmkLoader::Private::readCommandFrames(QString const& commandName,
                                                                           char const* frameError)
{
    QXmlStreamAttributes const attributes = reader.attributes();
    // The presence of base_path, not its content, decides whether files must be bare names, so an
    // empty one still forbids a slash in the file.
    bool const hasBasePath = attributes.hasAttribute(QLatin1String("base_path"));
    QString const basePath = attributes.value(QLatin1String("base_path")).toString();
    std::map<int, QString> paths;
    while (readNextStartElementUntil(commandName)) {
        if (reader.name() != QLatin1String("frame")) {
            skipCurrentElement();
            continue;
        }
        QXmlStreamAttributes const frame = reader.attributes();
        if (!hasAttributes(frame, {"order", "file"}))
            throw std::runtime_error(frameError);
        // The path is checked as written and only then relocated. Base path "/old/seq" with file
        // "f1.dng" passes as "/old/seq/f1.dng" and may then become "/new/seq/f1.dng". Of two
        // frames with the same order, the first is kept.
        paths.emplace(intAttribute(frame, "order"),
                      commandFolders.relocated(commandFramePath(
                          basePath, hasBasePath, frame.value(QLatin1String("file")).toString())));
        skipCurrentElement();
    }
    std::vector<TOVA::StillSequenceFile> files;
    files.reserve(paths.size());
    for (auto const& entry : paths)
        files.emplace_back(entry.first, entry.second);
    return files;
}

// The one command that does not insist on its attributes: a missing insertion_point or order
// counts as 0.
VmkLoader::Private::VmkCommand VmkLoader::Private::readInsertCommand()
{
    // This is a copy, which stays valid while readCommandFrames moves the reader; order is read
    // from it afterwards.
    QXmlStreamAttributes const attributes = reader.attributes();
    TOVA::InsertCmd cmd;
    cmd.position = intAttribute(attributes, "insertion_point");
    cmd.files =
        readCommandFrames(QStringLiteral("insert"), "Insert command is missing required attribute(s).");
    return {intAttribute(attributes, "order"), cmd};
}

VmkLoader::Private::VmkCommand VmkLoader::Private::readReplaceCommand()
{
    QXmlStreamAttributes const attributes = reader.attributes();
    // order is required here because it becomes the key that sorts the commands; without this
    // check a missing one would silently count as 0.
    if (!hasAttributes(attributes, {"order", "begin"}))
        throw std::runtime_error("Replace command is missing required attribute(s).");
    TOVA::ReplaceCmd cmd;
    cmd.position = intAttribute(attributes, "begin");
    cmd.files = readCommandFrames(QStringLiteral("replace"),
                                  "Replace command file element is missing required attribute(s).");
    return {intAttribute(attributes, "order"), cmd};
}

VmkLoader::Private::VmkCommand VmkLoader::Private::readDeleteCommand()
{
    QXmlStreamAttributes const attributes = reader.attributes();
    if (!hasAttributes(attributes, {"order", "begin", "end"}))
        throw std::runtime_error("Delete command is missing required attribute(s).");
    // Consumes the element up to its end, so that the command loop continues with the next
    // sibling. The numbers come from the copied attributes, which the skip does not affect.
    skipCurrentElement();
    return {intAttribute(attributes, "order"),
            TOVA::DeleteCmd{intAttribute(attributes, "begin"), intAttribute(attributes, "end")}};
}

VmkLoader::Private::VmkCommand VmkLoader::Private::readMoveCommand()
{
    QXmlStreamAttributes const attributes = reader.attributes();
    // All four must be present, as a missing src_begin, src_end or dest would otherwise read as
    // frame 0 and move the wrong frames.
    if (!hasAttributes(attributes, {"order", "src_begin", "src_end", "dest"}))
        throw std::runtime_error("Move command is missing required attribute(s).");
    skipCurrentElement();
    return {intAttribute(attributes, "order"),
            TOVA::MoveCmd{intAttribute(attributes, "src_begin"), intAttribute(attributes, "src_end"),
                          intAttribute(attributes, "dest")}};
}

VmkLoader::Private::VmkCommand VmkLoader::Private::readReverseCommand()
{
    QXmlStreamAttributes const attributes = reader.attributes();
    if (!hasAttributes(attributes, {"order", "begin", "end"}))
        throw std::runtime_error("Reverse command is missing required attribute(s).");
    // As with delete and move, the command is complete in its attributes and any children are
    // passed over.
    skipCurrentElement();
    return {intAttribute(attributes, "order"),
            TOVA::ReverseCmd{intAttribute(attributes, "begin"), intAttribute(attributes, "end")}};
}

// Markers are added in the order in which the file holds them.
void VmkLoader::Private::readMarkers()
{
    while (readNextStartElementUntil(QStringLiteral("markers"))) {
        if (reader.name() == QLatin1String("marker"))
            clip->addMarker(readMarker());
        else
            raiseUnexpectedElementWarning(QStringLiteral("markers"));
    }
}

boost::shared_ptr<K7QMarker> VmkLoader::Private::readMarker()
{
    // The identifier is not read: a marker from a file gets a new one when first asked.
    boost::shared_ptr<K7QMarker> const marker =
        MarkerFactory::makeMarker(0, 0, QString(), QString(), QString());
    QXmlStreamAttributes const attributes = reader.attributes();
    marker->setName(attributes.value(QLatin1String("name")).toString());
    // Types are keys separated by any run of white space. Empty parts are dropped, so " a  b "
    // gives the two keys "a" and "b", and a missing attribute gives none.
    marker->setTypes(MarkerConversions::fromKeyStrings(
        attributes.value(QLatin1String("types"))
            .toString()
            .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)));
    // The set is new for each marker, so the once-only rule applies within a marker and not across
    // the list.
    QSet<QString> held;
    while (readNextStartElementUntil(QStringLiteral("marker"))) {
        QStringRef const name = reader.name();
        // This leaves the loop and does not return, because the caller adds whatever marker comes
        // back and needs a valid one.
        if ((name == QLatin1String("in") || name == QLatin1String("out") || name == QLatin1String("rating") ||
             name == QLatin1String("comment")) &&
            !heldOnce(held, QStringLiteral("<%1>").arg(name.toString()), QStringLiteral("The marker")))
            break;
        // A marker takes its position from `in` alone. `out` is a known element, so it is passed
        // over without the warning that unknown ones get.
        if (name == QLatin1String("in"))
            marker->setFrameNumber(readValueAsInt());
        else if (name == QLatin1String("out"))
            skipCurrentElement();
        else if (name == QLatin1String("rating"))
            marker->setRating(readValueAsInt());
        else if (name == QLatin1String("comment"))
            marker->setComment(readValueAsString());
        else
            raiseUnexpectedElementWarning(QStringLiteral("marker"));
    }
    return marker;
}

void VmkLoader::Private::readStills()
{
    while (readNextStartElementUntil(QStringLiteral("stills"))) {
        if (reader.name() != QLatin1String("still")) {
            raiseUnexpectedElementWarning(QStringLiteral("stills"));
            continue;
        }
        // Name and id must be saved before the content is read, which moves the reader through the
        // whole still.
        QXmlStreamAttributes const attributes = reader.attributes();
        QString const name = attributes.value(QLatin1String("name")).toString();
        QString const id = attributes.value(QLatin1String("id")).toString();
        // The embedded document is kept as bytes for the still; whatever it nests is never read here.
        QByteArray const content = VmkXml::readXmlUntilEndOfElement(reader, false);
        // Content cut short by an error is not turned into a still; those created before it stay
        // on the clip.
        if (reader.hasError())
            return;
        // The range comes from a second reader over the saved bytes, so the main reader is not
        // disturbed. A still without a range gets 0, 0.
        std::pair<long, long> const range = stillRange(content);
        clip->createStillFromVmk(id, name, range.first, range.second, content);
    }
}

// Collects the records in audioClips, which readAudioClip fills and applyAudioClips searches. The
// choice waits for the end of the section because primary may follow the list.
void VmkLoader::Private::readAudioClips()
{
    QString primary;
    audioClips.clear();
    QSet<QString> held;
    while (readNextStartElementUntil(QStringLiteral("audioclips"))) {
        QStringRef const name = reader.name();
        if ((name == QLatin1String("primary") || name == QLatin1String("audiocliplist")) &&
            !heldOnce(held, QStringLiteral("<%1>").arg(name.toString()), QStringLiteral("The <audioclips>")))
            break;
        if (name == QLatin1String("primary"))
            primary = readValueAsString();
        else if (name == QLatin1String("audiocliplist"))
            readAudioClipList();
        else
            raiseUnexpectedElementWarning(QStringLiteral("audioclips"));
    }
    // After an error nothing is applied, so the clip's present external audio is not reset on the
    // strength of a damaged section.
    if (!reader.hasError())
        applyAudioClips(primary);
    // The records are needed only during this section and are dropped whether or not they were
    // applied.
    audioClips.clear();
}

void VmkLoader::Private::readAudioClipList()
{
    while (readNextStartElementUntil(QStringLiteral("audiocliplist"))) {
        if (reader.name() == QLatin1String("audioclip"))
            readAudioClip();
        else
            raiseUnexpectedElementWarning(QStringLiteral("audiocliplist"));
    }
}

void VmkLoader::Private::readAudioClip()
{
    // Children that are missing leave the record's own initial values in place.
    VmkAudioClip record;
    record.id = reader.attributes().value(QLatin1String("id")).toString();
    QSet<QString> held;
    while (readNextStartElementUntil(QStringLiteral("audioclip"))) {
        QStringRef const name = reader.name();
        if ((name == QLatin1String("file") || name == QLatin1String("slate_position") ||
             name == QLatin1String("offset") || name == QLatin1String("audio_tc_frequency_override")) &&
            !heldOnce(held, QStringLiteral("<%1>").arg(name.toString()), QStringLiteral("The audio clip")))
            return;
        if (name == QLatin1String("file"))
            record.file = readValueAsString();
        else if (name == QLatin1String("slate_position"))
            record.slatePosition = readValueAsInt();
        else if (name == QLatin1String("offset"))
            record.offset = readValueAsInt();
        else if (name == QLatin1String("audio_tc_frequency_override"))
            record.tcFrequencyOverride = readValueAsInt();
        else
            raiseUnexpectedElementWarning(QStringLiteral("audioclip"));
    }
    // Reached only when the element's loop has finished; a clip left early at a repeated child
    // adds no record.
    audioClips.append(record);
}

// Looks for the first record whose id equals the primary and acts on that one alone. An empty
// primary matches a record without an id. If no record matches, a clip other than an audio clip is
// left with its external audio reset.
void VmkLoader::Private::applyAudioClips(QString const& primary)
{
    // For a clip without base audio the section is read but has no effect.
    if (!clip->hasBaseAudio())
        return;
    bool const audioClip = clip->getClipType() == VmkClip::AudioClip;
    // An audio clip plays its own file; the record says how that file is synced to the picture.
    if (!audioClip)
        clip->resetExternalAudio();
    for (VmkAudioClip const& record : audioClips) {
        if (record.id != primary)
            continue;
        if (audioClip) {
            clip->setExternalAudioSync(record);
            return;
        }
        std::error_code error;
        // This overload reports through the error code and does not throw. A false result with no
        // error means the file is really absent; with an error, its state could not be determined.
        // Both count as away for the message, but only the first lets the attachment be kept
        // below.
        bool const away = !std::filesystem::exists(std::filesystem::path(record.file.toStdString()), error);
        // The size and kind are checked before the file is handed to the clip, so a folder or an
        // oversized file goes to the failure path.
        if (VmkXml::isRegularFileUpTo(record.file, maxAudioFileSize)) {
            clip->setExternalAudioFile(record);
            return;
        }
        Logger::Instance().log(1, "Error loading external audio file %s",
                               record.file.toLocal8Bit().constData());
        // A render then knows what the look lacks.
        clip->noteUnreadExternalAudio(record,
                                      away ? QStringLiteral("the file does not exist")
                                           : QStringLiteral("it is not a regular file of 4 GB or less"));
        // A file moved away keeps its attachment for the save; one that is no audio file (a folder, a
        // pipe) is never opened and drops it.
        if (away && !error && !record.file.isEmpty())
            clip->keepOfflineExternalAudio(record);
        // The primary was found but could not be used; later records with the same id are not
        // tried in its place.
        return;
    }
}
