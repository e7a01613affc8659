#include "project/legacy/AudioClipXml.h"

#include "audio/AudioClipData.h"
#include "audio/ClipBaseAudio.h"
#include "clip/Clip.h"
#include "project/legacy/TypedValueXml.h"
#include "project/legacy/XmlHelpers.h"

#include <QDomDocument>

namespace AudioClipXml {

void load(QDomElement const& clipEntry, boost::shared_ptr<TOVA::Clip> const& clip)
{
    const boost::shared_ptr<ClipBaseAudio> audio =
        clip ? clip->getBaseAudio() : boost::shared_ptr<ClipBaseAudio>();
    if (!audio)
        return;
    const QDomElement block = XmlHelpers::firstElementOf(clipEntry, QStringLiteral("audioclips"));
    const QDomElement list = XmlHelpers::firstElementOf(block, QStringLiteral("audiocliplist"));
    audio->initAudioData();
    if (!list.isNull()) {
        for (QDomElement const& item :
             XmlHelpers::toElements(list.elementsByTagName(QStringLiteral("audioclip")))) {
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
            audio->setExternalAudioFile(path, item.attribute(QStringLiteral("id")), slatePosition, offset, 0);
        }
    }
    audio->setVideoSlateFrame(TypedValueXml::readInt(
        XmlHelpers::firstElementOf(clipEntry, QStringLiteral("video_slate_position"))));
}

void save(QDomDocument& document, QDomElement& clipEntry, int videoSlateFrame,
          boost::shared_ptr<AudioClipData> const& current,
          QList<boost::shared_ptr<AudioClipData>> const& files)
{
    if (videoSlateFrame > 0)
        clipEntry.appendChild(TypedValueXml::createElement(document, QStringLiteral("video_slate_position"),
                                                           QStringLiteral("int"),
                                                           QString::number(videoSlateFrame)));
    if (!current)
        return;
    QDomElement block = document.createElement(QStringLiteral("audioclips"));
    block.appendChild(TypedValueXml::createElement(document, QStringLiteral("primary"),
                                                   QStringLiteral("guid"), current->GetId()));
    QDomElement list = document.createElement(QStringLiteral("audiocliplist"));
    for (auto const& file : files) {
        if (!file)
            continue;
        QDomElement item = document.createElement(QStringLiteral("audioclip"));
        item.setAttribute(QStringLiteral("id"), file->GetId());
        item.appendChild(TypedValueXml::createElement(document, QStringLiteral("file"),
                                                      QStringLiteral("string"), file->GetFileName()));
        item.appendChild(TypedValueXml::createElement(document, QStringLiteral("offset"),
                                                      QStringLiteral("int"),
                                                      QString::number(qint64(file->GetOffset()))));
        item.appendChild(TypedValueXml::createElement(document, QStringLiteral("slate_position"),
                                                      QStringLiteral("int"),
                                                      QString::number(qint64(file->GetSlatePosition()))));
        list.appendChild(item);
    }
    block.appendChild(list);
    clipEntry.appendChild(block);
}

} // namespace AudioClipXml
