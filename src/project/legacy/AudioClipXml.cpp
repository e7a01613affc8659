/*
 * Translates between one clip entry's "audioclips" block and the audio object of that clip.
 * Loading turns each "audioclip" item into a path, an id, an offset and a slate position and hands
 * them to the clip's base audio in document order. Saving builds the same items from values the
 * caller has already read, so it needs no clip itself. Both directions spell out the tags
 * separately, so a tag changed in one has to change in the other.
 */
#include "project/legacy/AudioClipXml.h"

#include "audio/AudioClipData.h"
#include "audio/ClipBaseAudio.h"
#include "audio/ClipExternalAudio.h"
#include "clip/Clip.h"
#include "project/legacy/TypedValueXml.h"
#include "project/legacy/XmlHelpers.h"

#include <QDomDocument>

namespace AudioClipXml {

void load(QDomElement const& clipEntry, boost::shared_ptr<TOVA::Clip> const& clip)
{
    // A null clip and a clip without base audio end the same way: nothing is changed, not even the
    // slate frame.
    const boost::shared_ptr<ClipBaseAudio> audio =
        clip ? clip->getBaseAudio() : boost::shared_ptr<ClipBaseAudio>();
    if (!audio)
        return;
    const QDomElement block = XmlHelpers::firstElementOf(clipEntry, QStringLiteral("audioclips"));
    const QDomElement list = XmlHelpers::firstElementOf(block, QStringLiteral("audiocliplist"));
    // Stands before the list check, so it runs for an entry without an audio block too, and before
    // the first file is attached.
    audio->initAudioData();
    if (!list.isNull()) {
        for (QDomElement const& item :
             XmlHelpers::toElements(list.elementsByTagName(QStringLiteral("audioclip")))) {
            // Declared inside the loop, so an item that lacks a child gets an empty path or 0 and
            // not the value of the item before it.
            QString path;
            int offset = 0;
            int slatePosition = 0;
            for (QDomElement const& child : XmlHelpers::toElements(item.childNodes())) {
                const QString tag = child.tagName();
                if (tag == QLatin1String("file"))
                    path = TypedValueXml::readString(child);
                else if (tag == QLatin1String("offset"))
                    offset = TypedValueXml::readInt(child);
                else if (tag == QLatin1String("slate_position"))
                    slatePosition = TypedValueXml::readInt(child);
            }
            QString const id = item.attribute(QStringLiteral("id"));
            // The slate position goes before the offset here, the reverse of audioClipElement().
            // Both are integers, so a swap would still compile.
            if (auto const external = boost::dynamic_pointer_cast<ClipExternalAudio>(audio))
                external->attachOrKeepOffline({path, id, slatePosition, offset, 0});
            else
                audio->setExternalAudioFile(path, id, slatePosition, offset, 0);
        }
    }
    audio->setVideoSlateFrame(TypedValueXml::readInt(
        XmlHelpers::firstElementOf(clipEntry, QStringLiteral("video_slate_position"))));
}

namespace {

QDomElement audioClipElement(QDomDocument& document, QString const& id, QString const& path, qint64 offset,
                             qint64 slatePosition)
{
    QDomElement item = document.createElement(QStringLiteral("audioclip"));
    item.setAttribute(QStringLiteral("id"), id);
    item.appendChild(
        TypedValueXml::createElement(document, QStringLiteral("file"), QStringLiteral("string"), path));
    item.appendChild(TypedValueXml::createElement(document, QStringLiteral("offset"), QStringLiteral("int"),
                                                  QString::number(offset)));
    item.appendChild(TypedValueXml::createElement(document, QStringLiteral("slate_position"),
                                                  QStringLiteral("int"), QString::number(slatePosition)));
    return item;
}

} // namespace

void save(QDomDocument& document, QDomElement& clipEntry, int videoSlateFrame,
          boost::shared_ptr<AudioClipData> const& current,
          QList<boost::shared_ptr<AudioClipData>> const& files,
          std::optional<ClipExternalAudio::OfflineFile> const& offline)
{
    // Written ahead of the early return below, so a clip with slate frame 12 but no current or
    // offline file still keeps its 12.
    if (videoSlateFrame > 0)
        clipEntry.appendChild(TypedValueXml::createElement(document, QStringLiteral("video_slate_position"),
                                                           QStringLiteral("int"),
                                                           QString::number(videoSlateFrame)));
    if (!current && !offline)
        return;
    QDomElement block = document.createElement(QStringLiteral("audioclips"));
    // The return above guarantees that offline holds a value whenever current is null, so it can
    // be dereferenced here.
    block.appendChild(TypedValueXml::createElement(document, QStringLiteral("primary"),
                                                   QStringLiteral("guid"),
                                                   current ? current->GetId() : offline->id));
    QDomElement list = document.createElement(QStringLiteral("audiocliplist"));
    // First, so that with every file back the load makes the same one current.
    if (offline)
        list.appendChild(
            audioClipElement(document, offline->id, offline->path, offline->offset, offline->slatePosition));
    for (auto const& file : files) {
        if (file)
            list.appendChild(audioClipElement(document, file->GetId(), file->GetFileName(),
                                              qint64(file->GetOffset()), qint64(file->GetSlatePosition())));
    }
    block.appendChild(list);
    clipEntry.appendChild(block);
}

} // namespace AudioClipXml
