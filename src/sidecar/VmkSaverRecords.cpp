/*
 * Writes a clip's pixel mask, framing, colour match and user information through the shared XML
 * writer, and collects the user information of the sidecar being replaced. Each writer adds a
 * complete element, or nothing when there is nothing suitable to write, so the parent element must
 * already be open. The loadToPreserve functions have to run before the writing: they go from
 * clipuserinfo through userinfolist to each userinfo and fill preservedUserInfo. writeUserInfoList
 * later puts those bytes back after a ZARNINFO entry built afresh from the clip.
 */
#include "sidecar/VmkSaverPrivate.h"

#include "decode/ClipFramingSettings.h"
#include "sidecar/VmkFramingCodes.h"
#include "sidecar/VmkXml.h"

#include <QXmlStreamReader>

void VmkSaver::Private::writeUserPixelMask()
{
    // Without a clip, or for an audio clip, the element is left out altogether; a clip that has no
    // masks still gets the element, with no pixel inside.
    if (!clip || clip->getClipType() == VmkClip::AudioClip)
        return;
    writer.writeStartElement(QStringLiteral("userpixelmask"));
    writer.writeAttribute(QStringLiteral("enabled"), QStringLiteral("true"));
    writer.writeAttribute(QStringLiteral("mode"), QStringLiteral("1"));
    VmkClip::MaskCamera const camera = clip->getMaskCamera();
    // These attributes depend on a known camera, and the firmware on being present as well, so a
    // reader has to cope with their absence.
    if (camera.known) {
        writer.writeAttribute(QStringLiteral("clip_width"), QString::number(camera.width));
        writer.writeAttribute(QStringLiteral("clip_height"), QString::number(camera.height));
        writer.writeAttribute(QStringLiteral("s"), QString::number(camera.sensorVersion));
        if (camera.hasFirmware)
            writer.writeAttribute(QStringLiteral("f"), QString::number(camera.firmware));
    }
    for (VmkPixelMask const& mask : clip->getPixelMasks()) {
        writer.writeEmptyElement(QStringLiteral("pixel"));
        writer.writeAttribute(QStringLiteral("enabled"),
                              mask.enabled ? QStringLiteral("true") : QStringLiteral("false"));
        writer.writeAttribute(QStringLiteral("type"), QString::number(mask.type));
        writer.writeAttribute(QStringLiteral("x"), QString::number(mask.x));
        writer.writeAttribute(QStringLiteral("y"), QString::number(mask.y));
    }
    writer.writeEndElement();
}

void VmkSaver::Private::writeFraming(boost::shared_ptr<ClipFramingSettings> const& framing)
{
    // A missing clip is no obstacle here: the settings come in as an argument, and the clip is
    // asked only whether it is audio.
    if (!framing || (clip && clip->getClipType() == VmkClip::AudioClip))
        return;
    writer.writeStartElement(QStringLiteral("framing"));
    writeBoolProperty(QStringLiteral("cropenabled"), framing->isCropEnabled());
    writeStringProperty(QStringLiteral("cropsetting"),
                        VmkFramingCodes::cropSettingToString(framing->getCropSetting()));
    writeIntProperty(QStringLiteral("croporiginx"), framing->getCropOriginX());
    writeIntProperty(QStringLiteral("croporiginy"), framing->getCropOriginY());
    writeIntProperty(QStringLiteral("cropwidth"), framing->getCropWidth());
    writeIntProperty(QStringLiteral("cropheight"), framing->getCropHeight());
    writeBoolProperty(QStringLiteral("useclipsource"), framing->getUseClipSourceSize());
    writeStringProperty(QStringLiteral("fittype"), VmkFramingCodes::fitTypeToString(framing->getFitType()));
    writeBoolProperty(QStringLiteral("flipvertical"), framing->getFlipVertically());
    writeBoolProperty(QStringLiteral("fliphorizontal"), framing->getFlipHorizontally());
    writeFloatProperty(QStringLiteral("rotation"), framing->getRotation());
    writeBoolProperty(QStringLiteral("aspectlock"), framing->getAspectLocked());
    writeStringProperty(QStringLiteral("aspecttype"),
                        VmkFramingCodes::aspectToString(int(framing->getAspectRatio())));
    writer.writeEndElement();
}

void VmkSaver::Private::writeColorMatchData()
{
    if (!clip || !clip->isRawClip())
        return;
    QByteArray const record = clip->getClipMatchData();
    // A raw clip without a match record gets no colormatch element, rather than one with an empty
    // blob.
    if (record.isEmpty())
        return;
    writer.writeStartElement(QStringLiteral("colormatch"));
    // At most the first 16 bytes are stored, which makes 24 Base64 characters; a shorter record is
    // kept whole.
    writeStringProperty(QStringLiteral("sdk_blob"), QString::fromLatin1(record.left(16).toBase64()));
    writer.writeEndElement();
}

void VmkSaver::Private::writeClipUserInfo()
{
    // writeUserInfoZARNINFO, reached through writeUserInfoList, uses the clip without testing it
    // and relies on this check.
    if (!clip)
        return;
    writer.writeStartElement(QStringLiteral("clipuserinfo"));
    writeUserInfoList();
    writer.writeEndElement();
}

void VmkSaver::Private::writeUserInfoList()
{
    writer.writeStartElement(QStringLiteral("userinfolist"));
    // The stream writer holds a start tag open until something follows it; this entry closes the
    // tag before the preserved bytes go past the writer.
    writeUserInfoZARNINFO();
    for (QByteArray const& userInfo : preservedUserInfo)
        writeRaw(userInfo);
    writer.writeEndElement();
}

void VmkSaver::Private::writeUserInfoZARNINFO()
{
    writer.writeStartElement(QStringLiteral("userinfo"));
    writer.writeAttribute(QStringLiteral("name"), QStringLiteral("ZARNINFO"));
    for (QString const& key : clip->getUserInfoKeys()) {
        // The three note keys are left out; every other key keeps both its value and its stored
        // type.
        if (key == QLatin1String("scenenote") || key == QLatin1String("shotnote") ||
            key == QLatin1String("takenote"))
            continue;
        VmkUserInfoValue const entry = clip->getUserInfo(key);
        writeProperty(key, entry.value, entry.type);
    }
    if (clip->hasLabel())
        writeStringProperty(QStringLiteral("label"), clip->getLabelKeyString());
    if (clip->hasBaseAudio())
        writeIntProperty(QStringLiteral("video_slate_position"), int(clip->getVideoSlateFrame()));
    long const poster = clip->getPosterFrame();
    // The cast turns a negative frame into a huge number, so one comparison covers both ends: with
    // 240 frames, 239 is written as it is, while 240 and -1 become 0.
    writeIntProperty(QStringLiteral("poster_frame"),
                     static_cast<unsigned long>(poster) < clip->frameCount() ? int(poster) : 0);
    writeBoolProperty(QStringLiteral("added_k7q_markers"), !clip->getAddK7qMarkers());
    writeMarkers(clip->getMarkers());
    writeStills();
    int numerator = 0;
    int denominator = 0;
    clip->getFrameRate(numerator, denominator);
    // A zero in either half means no override: 24000 and 1001 are written as num and den, 24 and 0
    // write nothing.
    if (numerator != 0 && denominator != 0) {
        writer.writeEmptyElement(QStringLiteral("frame_rate_override"));
        writer.writeAttribute(QStringLiteral("num"), QString::number(numerator));
        writer.writeAttribute(QStringLiteral("den"), QString::number(denominator));
    }
    writer.writeEndElement();
}

namespace {

// Reads up to the end tag of the element it was entered on, handing each start element named childName
// (at any depth) to scan, which consumes it.
template <typename Scan> void scanChildren(QXmlStreamReader& reader, QLatin1String childName, Scan scan)
{
    // The parent's start tag is already read, hence 1. A child with another name raises the depth
    // to 2 and its end tag lowers it again; a matching child leaves it unchanged, because scan
    // also reads that child's end tag.
    int depth = 1;
    // atEnd() is also true after a reader error, so a broken file ends the loop.
    while (depth > 0 && !reader.atEnd()) {
        QXmlStreamReader::TokenType const token = VmkXml::readNext(reader);
        if (token == QXmlStreamReader::StartElement) {
            if (reader.name() == childName)
                scan();
            else
                ++depth;
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
}

} // namespace

void VmkSaver::Private::loadToPreserveClipUserInfo(QXmlStreamReader& reader)
{
    scanChildren(reader, QLatin1String("userinfolist"), [&] { loadToPreserveUserInfoList(reader); });
}

void VmkSaver::Private::loadToPreserveUserInfoList(QXmlStreamReader& reader)
{
    scanChildren(reader, QLatin1String("userinfo"), [&] { loadToPreserveUserInfo(reader); });
}

void VmkSaver::Private::loadToPreserveUserInfo(QXmlStreamReader& reader)
{
    // The clip supplies this entry itself when writing, so keeping the old one would put two
    // ZARNINFO entries in the list.
    if (reader.attributes().value(QLatin1String("name")) == QLatin1String("ZARNINFO")) {
        VmkXml::skipCurrentElement(reader);
        return;
    }
    QByteArray const element = VmkXml::readXmlUntilEndOfElement(reader);
    // After an error the copy may be cut short, and only whole elements may be written back. They
    // stay in file order.
    if (!reader.hasError())
        preservedUserInfo.append(element);
}
