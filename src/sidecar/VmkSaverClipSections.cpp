/*
 * Writes the clip-level parts of the sidecar XML: the edit with its in and out points,
 * still-sequence commands, markers, embedded stills and an external audio clip. writeEdits and
 * writeAudioClips each generate an id, keep it in a member and pass control down through a list to
 * a single item that repeats it, so the primary reference and the item match. Still-sequence
 * commands go through a variant visitor that turns each one into an element. The methods share one
 * stream writer, so each start needs its end, and attributes must be written before child
 * elements.
 */
#include "sidecar/VmkSaverPrivate.h"

#include "clip/K7QMarker.h"
#include "core/ZarnUuid.h"
#include "decode/ClipFramingSettings.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// Works on the text alone, without touching the disk: "/shots/a/f1.dpx" gives "/shots/a", and a
// bare "f1.dpx" gives an empty string. Only forward slashes count as separators.
QString folderOf(QString const& path)
{
    int const slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

} // namespace

// Writes one command element per visit; `order` is the command's index in the clip's list.
class VmkSaver::Private::CmdWriter : public boost::static_visitor<void>
{
public:
    CmdWriter(QXmlStreamWriter& writer, int order) : m_writer(writer), m_order(order) {}

    // insertion_point has to be added before writeFrames, which writes the child elements and also
    // closes this one.
    void operator()(TOVA::InsertCmd const& cmd) const
    {
        start("insert");
        m_writer.writeAttribute(QStringLiteral("insertion_point"), QString::number(cmd.position));
        writeFrames(cmd.files);
    }
    void operator()(TOVA::ReplaceCmd const& cmd) const
    {
        start("replace");
        m_writer.writeAttribute(QStringLiteral("begin"), QString::number(cmd.position));
        writeFrames(cmd.files);
    }
    void operator()(TOVA::MoveCmd const& cmd) const
    {
        start("move");
        attribute("src_begin", cmd.first);
        attribute("src_end", cmd.last);
        attribute("dest", cmd.dest);
        m_writer.writeEndElement();
    }
    void operator()(TOVA::DeleteCmd const& cmd) const { writeRange("delete", cmd.first, cmd.last); }
    void operator()(TOVA::ReverseCmd const& cmd) const { writeRange("reverse", cmd.first, cmd.last); }

    // The folder all files share, or none.
    static boost::optional<QString> getBasePath(std::vector<TOVA::StillSequenceFile> const& files)
    {
        // front() on an empty vector is undefined, so a command without files has to leave here.
        if (files.empty())
            return boost::none;
        QString const folder = folderOf(files.front().fullPath);
        // The folders must match exactly: /s/a/1.dpx and /s/a/2.dpx share /s/a, but a third file
        // in /s/a/sub makes the result none.
        for (TOVA::StillSequenceFile const& file : files)
            if (folderOf(file.fullPath) != folder)
                return boost::none;
        return folder;
    }

private:
    // Leaves the element open for more attributes, so the caller must see to it that the end
    // element is written.
    void start(char const* name) const
    {
        m_writer.writeStartElement(QLatin1String(name));
        attribute("order", m_order);
    }
    void attribute(char const* name, int value) const
    {
        m_writer.writeAttribute(QLatin1String(name), QString::number(value));
    }
    void writeRange(char const* name, int begin, int end) const
    {
        start(name);
        attribute("begin", begin);
        attribute("end", end);
        m_writer.writeEndElement();
    }
    void writeFrames(std::vector<TOVA::StillSequenceFile> const& files) const
    {
        boost::optional<QString> const base = getBasePath(files);
        // This attribute belongs to the command element. Once the first frame is started, the
        // writer would put it on the frame instead.
        if (base)
            m_writer.writeAttribute(QStringLiteral("base_path"), *base);
        for (std::size_t i = 0; i < files.size(); ++i) {
            m_writer.writeEmptyElement(QStringLiteral("frame"));
            // Frames are numbered from 0 within their command, independently of the command's own
            // order.
            attributeOrder(int(i));
            QString const& fullPath = files[i].fullPath;
            // With base /s/a, the file /s/a/1.dpx is stored as 1.dpx and the two parts together
            // give the path back. Without a common base each frame keeps its full path.
            m_writer.writeAttribute(QStringLiteral("file"), base ? QFileInfo(fullPath).fileName() : fullPath);
        }
        m_writer.writeEndElement();
    }
    void attributeOrder(int order) const { attribute("order", order); }

    // Held by reference, so a visitor must not outlive the writer; writeStillSequenceCommands
    // makes a temporary one for each command.
    QXmlStreamWriter& m_writer;
    int m_order;
};

void VmkSaver::Private::writeEdits()
{
    // A new id on each save. It must be set before writeEditList, because writeEdit reads it from
    // the member.
    editId = ZarnUuid::generateUuid();
    writer.writeStartElement(QStringLiteral("edits"));
    writeProperty(QStringLiteral("primary"), editId, QStringLiteral("guid"));
    writeEditList();
    writer.writeEndElement();
}

void VmkSaver::Private::writeEditList()
{
    writer.writeStartElement(QStringLiteral("editlist"));
    writeEdit();
    writer.writeEndElement();
}

void VmkSaver::Private::writeEdit()
{
    writer.writeStartElement(QStringLiteral("edit"));
    writer.writeAttribute(QStringLiteral("id"), editId);
    boost::shared_ptr<ClipFramingSettings> const framing = clip->getFramingSettings();
    // A clip without framing settings gets an edit without a name attribute; the null pointer is
    // still handed to writeFraming below.
    if (framing)
        writer.writeAttribute(QStringLiteral("name"), framing->getName());
    writeIntProperty(QStringLiteral("in"), int(clip->getIn()));
    writeIntProperty(QStringLiteral("out"), int(clip->getOut()));
    writeColorMatchData();
    writeFraming(framing);
    if (clip->isStillSequence())
        writeStillSequenceCommands(clip->getStillSequenceCmds());
    writer.writeEndElement();
}

void VmkSaver::Private::writeStillSequenceCommands(std::vector<TOVA::StillSequenceCmd> const& commands)
{
    writer.writeStartElement(QStringLiteral("commands"));
    // The sequence's own folder as it is now, beside commands that name files: a reader finds the frames
    // named from it in the folder the sequence stands in then, wherever it was copied or moved.
    bool const namesFiles =
        std::any_of(commands.begin(), commands.end(), [](TOVA::StillSequenceCmd const& c) {
            // The pointer form of boost::get returns null for another command type instead of
            // throwing, so it serves as a type test.
            return boost::get<TOVA::InsertCmd>(&c) || boost::get<TOVA::ReplaceCmd>(&c);
        });
    // Made absolute and cleaned before the cut, so that relative parts do not reach the document:
    // /a/b/../c/f1.dpx becomes /a/c/f1.dpx and gives /a/c.
    QString const own = folderOf(QDir::cleanPath(QFileInfo(clip->path()).absoluteFilePath()));
    if (namesFiles && !clip->path().isEmpty() && !own.isEmpty())
        writer.writeAttribute(QStringLiteral("folder"), own);
    // The list index becomes the order attribute, so the first command has order 0. A type added
    // to the variant needs its own operator() in CmdWriter.
    for (std::size_t i = 0; i < commands.size(); ++i)
        boost::apply_visitor(CmdWriter(writer, int(i)), commands[i]);
    writer.writeEndElement();
}

void VmkSaver::Private::writeMarkers(QList<boost::shared_ptr<K7QMarker>> const& markers)
{
    writer.writeStartElement(QStringLiteral("markers"));
    for (boost::shared_ptr<K7QMarker> const& marker : markers) {
        writer.writeStartElement(QStringLiteral("marker"));
        writer.writeAttribute(QStringLiteral("id"), marker->getId());
        writer.writeAttribute(QStringLiteral("name"), marker->getName());
        // All types of a marker share one attribute, as keys separated by single spaces.
        writer.writeAttribute(QStringLiteral("types"),
                              MarkerConversions::toKeyStrings(marker->getTypes()).join(QLatin1Char(' ')));
        writeStringProperty(QStringLiteral("comment"), marker->getComment());
        writeIntProperty(QStringLiteral("rating"), marker->getRating());
        // A marker stands on a single frame, so in and out carry the same number: a marker on
        // frame 120 is written with in 120 and out 120.
        writeIntProperty(QStringLiteral("in"), int(marker->getFrameNumber()));
        writeIntProperty(QStringLiteral("out"), int(marker->getFrameNumber()));
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

void VmkSaver::Private::writeStills()
{
    // Nothing is written in these cases, not even an empty stills element; a clip with a store but
    // no stills does get the empty element.
    if (clip->getClipType() == VmkClip::AudioClip || !clip->hasStillStore())
        return;
    writer.writeStartElement(QStringLiteral("stills"));
    for (VmkStill const& still : clip->getStills()) {
        writer.writeStartElement(QStringLiteral("still"));
        writer.writeAttribute(QStringLiteral("id"), still.id);
        // QXmlStreamWriter keeps a start tag open for attributes until content follows. The
        // newline completes the tag before the raw bytes are written.
        writer.writeCharacters(QStringLiteral("\n"));
        // The still's own document without its declaration and document type.
        int const root = still.sidecar.indexOf("<sidecar");
        // If the marker text is not found, indexOf gives -1 and the still is written with its id
        // but no document inside.
        if (root >= 0)
            writeRaw(still.sidecar.mid(root));
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

void VmkSaver::Private::writeAudioClips()
{
    VmkAudioClip audio;
    // audio is filled only when the call succeeds, so without an external file no id is made and
    // no section is written.
    if (!clip->getExternalAudioFile(audio))
        return;
    audioClipId = ZarnUuid::generateUuid();
    writer.writeStartElement(QStringLiteral("audioclips"));
    writeProperty(QStringLiteral("primary"), audioClipId, QStringLiteral("guid"));
    writeAudioClipList(audio);
    writer.writeEndElement();
}

void VmkSaver::Private::writeAudioClipList(VmkAudioClip const& audio)
{
    writer.writeStartElement(QStringLiteral("audiocliplist"));
    writeAudioClip(audio);
    writer.writeEndElement();
}

void VmkSaver::Private::writeAudioClip(VmkAudioClip const& audio)
{
    writer.writeStartElement(QStringLiteral("audioclip"));
    writer.writeAttribute(QStringLiteral("id"), audioClipId);
    writeStringProperty(QStringLiteral("file"), audio.file);
    writeIntProperty(QStringLiteral("offset"), audio.offset);
    writeIntProperty(QStringLiteral("slate_position"), audio.slatePosition);
    writeIntProperty(QStringLiteral("audio_tc_frequency_override"), audio.tcFrequencyOverride);
    writer.writeEndElement();
}
