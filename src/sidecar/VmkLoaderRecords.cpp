/*
 * Takes in the parts of a sidecar that describe the clip beside its look settings: pixel masks,
 * framing, colour match data, HDR pairing and user information. The section readers pull start
 * elements from the shared reader until their own end element, and hand what they find to the clip
 * or to the framing object they were given. A damaged value raises an error on that reader, while
 * a negative crop is mended with a log line. User information is followed down from the clip's
 * block through its list to one named entry, which swaps the clip's markers for the file's and
 * puts them back if the reading fails.
 */
#include "sidecar/VmkLoaderPrivate.h"

#include "effects/ZarnXML.h"

#include "clip/ClipLabel.h"
#include "clip/K7QMarker.h"
#include "core/Logger.h"
#include "decode/ClipFramingSettings.h"
#include "sidecar/VmkFramingCodes.h"
#include "sidecar/VmkXml.h"

#include <QBuffer>

namespace {

// The attribute as a whole number, 0 when it is missing; one there that does not read raises the reader's
// error naming where it is, since a pixel at 0 is another pixel.
int vmkAttributeAsInt(QXmlStreamReader& reader, char const* name, char const* place = "the pixel masks")
{
    // A missing attribute and an empty one both give an empty text that toInt refuses, so
    // hasAttribute tells them apart: x="12" gives 12, no x gives 0 without a word, and x="" or
    // x="1.5" raises the error. An error already on the reader is kept, as it names the first
    // damage met.
    QString const text = reader.attributes().value(QLatin1String(name)).toString();
    bool ok = false;
    int const value = text.toInt(&ok, 10);
    if (!ok && reader.attributes().hasAttribute(QLatin1String(name)) && !reader.hasError())
        reader.raiseError(QStringLiteral("The value \"%1\" of %2 in %3 is not a whole number")
                              .arg(text, QLatin1String(name), QLatin1String(place)));
    return ok ? value : 0;
}

// A rate's numerator or denominator: a whole number above 0. Our saver writes no other; a 0 or a
// negative would play and render the clip at a rate neither it nor the file has.
int vmkRatePart(QXmlStreamReader& reader, char const* name)
{
    // Unlike vmkAttributeAsInt, a missing attribute is an error here too. "24000" gives 24000,
    // while "0", "-25", "23.976" or nothing raise the error and give 0, so the caller has to look
    // at hasError before it divides by the result.
    QString const text = reader.attributes().value(QLatin1String(name)).toString();
    bool ok = false;
    int const value = text.toInt(&ok, 10);
    if ((!ok || value <= 0) && !reader.hasError())
        reader.raiseError(
            QStringLiteral("The value \"%1\" of %2 in frame_rate_override is not a whole number above 0")
                .arg(text, QLatin1String(name)));
    return ok && value > 0 ? value : 0;
}

// Negative crop values are replaced by 0 with their log line.
int nonNegativeCrop(int value, char const* message)
{
    // A negative crop does not fail the load, unlike a value that is no number: -8 becomes 0 and
    // the framing is read on.
    if (value >= 0)
        return value;
    Logger::Instance().log(4, "%s", message);
    return 0;
}

} // namespace

// The camera the masks were made for, as the saver writes it on the mask list.
void VmkLoader::Private::readPixelMaskCamera()
{
    // The reader is not moved here, so this has to run while it stands on the element that carries
    // these attributes; the pixels below it stay unread for readPixelMask.
    QXmlStreamAttributes const attributes = reader.attributes();
    // Written as on and mode 1 by every writer: a switch or a mode that does not read is damage.
    bool on = true;
    // The text is checked for being a switch and its value goes no further: "false" passes as well
    // as "true". A missing attribute passes too, but an empty one is handed to parseFlag like any
    // other text.
    if (QString const enabled = attributes.value(QLatin1String("enabled")).toString();
        attributes.hasAttribute(QLatin1String("enabled")) && !ZarnXML::parseFlag(enabled, on)) {
        reader.raiseError(
            QStringLiteral("The value \"%1\" of enabled in the pixel masks is not true or false")
                .arg(enabled));
        return;
    }
    // Compared as text once the blanks around it are gone, so " 1 " passes while "01" and "2"
    // raise the error.
    if (QString const mode = attributes.value(QLatin1String("mode")).toString();
        attributes.hasAttribute(QLatin1String("mode")) && mode.trimmed() != QLatin1String("1")) {
        reader.raiseError(
            QStringLiteral("The value \"%1\" of mode in the pixel masks is not a mode there is (1)")
                .arg(mode));
        return;
    }
    // A size with one side missing describes no camera; the masks are then read without one, and
    // this is no error.
    if (!attributes.hasAttribute(QLatin1String("clip_width")) ||
        !attributes.hasAttribute(QLatin1String("clip_height")))
        return;
    VmkClip::MaskCamera camera;
    camera.known = true;
    camera.width = vmkAttributeAsInt(reader, "clip_width");
    camera.height = vmkAttributeAsInt(reader, "clip_height");
    camera.sensorVersion = vmkAttributeAsInt(reader, "s");
    // Kept beside the number so that a missing attribute can be told from a written 0, both of
    // which leave firmware at 0.
    camera.hasFirmware = attributes.hasAttribute(QLatin1String("f"));
    camera.firmware = camera.hasFirmware ? vmkAttributeAsInt(reader, "f") : 0;
    // A side that did not read has come back as 0, so this test also keeps a damaged size from the
    // clip: 8192 by 0 is not handed over.
    if (camera.width > 0 && camera.height > 0)
        clip->holdMaskCamera(camera);
}

// Each pixel becomes one mask on the clip, in the order of the file. Its data sits in attributes,
// so the element is skipped once they are read; its children, if there are some, count for
// nothing.
void VmkLoader::Private::readPixelMask()
{
    while (readNextStartElementUntil(QStringLiteral("userpixelmask"))) {
        if (reader.name() != QLatin1String("pixel")) {
            raiseUnexpectedElementWarning(QStringLiteral("userpixelmask"));
            continue;
        }
        VmkPixelMask mask;
        QString const enabled = reader.attributes().value(QLatin1String("enabled")).toString();
        // With the attribute missing or empty the mask keeps the switch it was constructed with.
        if (!enabled.isEmpty() && !ZarnXML::parseFlag(enabled, mask.enabled) && !reader.hasError())
            reader.raiseError(
                QStringLiteral("The value \"%1\" of enabled in the pixel masks is not true or false")
                    .arg(enabled));
        mask.type = vmkAttributeAsInt(reader, "type");
        mask.x = vmkAttributeAsInt(reader, "x");
        mask.y = vmkAttributeAsInt(reader, "y");
        clip->addPixelMask(mask);
        skipCurrentElement();
    }
}

// The elements may come in any order, and one that is missing leaves the framing's present value
// as it is. Unknown elements draw a warning, damaged values an error.
void VmkLoader::Private::readFraming(boost::shared_ptr<ClipFramingSettings> const& framing)
{
    // The names that may stand once in a framing. An unknown name is not among them, so it can
    // repeat and draws its warning again.
    static QSet<QString> const settings = {
        QStringLiteral("cropenabled"),   QStringLiteral("flipvertical"), QStringLiteral("fliphorizontal"),
        QStringLiteral("useclipsource"), QStringLiteral("aspectlock"),   QStringLiteral("cropsetting"),
        QStringLiteral("fittype"),       QStringLiteral("aspecttype"),   QStringLiteral("croporiginx"),
        QStringLiteral("croporiginy"),   QStringLiteral("cropwidth"),    QStringLiteral("cropheight"),
        QStringLiteral("rotation")};
    QSet<QString> held;
    // A name no setting has would frame the clip with the default in its place.
    auto const code = [this](int value, QString const& text) {
        // The three settings written as names come through here, since their lookups give a
        // negative number for a name they do not know. On success the element is skipped, as the
        // readValueAs readers do for the others; on failure the reader stays on it, and
        // raiseUnreadValue takes the element's name from there.
        if (value < 0)
            raiseUnreadValue(text, QStringLiteral("one the framing has"));
        else
            skipCurrentElement();
        return value;
    };
    while (readNextStartElementUntil(QStringLiteral("framing"))) {
        // A reference into the reader's own buffer, good until the reader moves. The comparisons
        // below all come before the one branch that reads on, so do not use it after that branch.
        QStringRef const name = reader.name();
        if (settings.contains(name.toString()) &&
            !heldOnce(held, QStringLiteral("<%1>").arg(name.toString()), QStringLiteral("The framing")))
            return;
        // Copied out while the reader is still on the start element, because the attributes are
        // gone once it moves on.
        QString const text = reader.attributes().value(QLatin1String("value")).toString();
        if (name == QLatin1String("cropenabled"))
            framing->setCropEnabled(readValueAsBool());
        else if (name == QLatin1String("flipvertical"))
            framing->setFlipVertically(readValueAsBool());
        else if (name == QLatin1String("fliphorizontal"))
            framing->setFlipHorizontally(readValueAsBool());
        else if (name == QLatin1String("useclipsource"))
            framing->setUseClipSourceSize(readValueAsBool());
        else if (name == QLatin1String("aspectlock"))
            framing->setAspectLocked(readValueAsBool());
        else if (name == QLatin1String("cropsetting")) {
            // The test on the value keeps a negative lookup result from being cast to a setting;
            // the framing then keeps what it had.
            if (int const value = code(VmkFramingCodes::toCropSetting(text), text); value >= 0)
                framing->setCropSetting(ClipFramingSettings::CropSetting(value));
        } else if (name == QLatin1String("fittype")) {
            if (int const value = code(VmkFramingCodes::stringToFitType(text), text); value >= 0)
                framing->setFitType(value);
        } else if (name == QLatin1String("aspecttype")) {
            if (int const value = code(VmkFramingCodes::toAspectSetting(text), text); value >= 0)
                framing->setAspectRatio(ClipFramingSettings::FramingAspect(value));
        } else if (name == QLatin1String("croporiginx"))
            framing->setCropOriginX(
                nonNegativeCrop(readValueAsInt(), "VMK: Crop Origin X < 0.  Setting to 0"));
        else if (name == QLatin1String("croporiginy"))
            framing->setCropOriginY(
                nonNegativeCrop(readValueAsInt(), "VMK: Crop Origin Y < 0. Setting to 0"));
        else if (name == QLatin1String("cropwidth"))
            framing->setCropWidth(nonNegativeCrop(readValueAsInt(), "VMK: Crop Width < 0. Setting to 0"));
        else if (name == QLatin1String("cropheight"))
            framing->setCropHeight(nonNegativeCrop(readValueAsInt(), "VMK: Crop Height < 0. Setting to 0"));
        else if (name == QLatin1String("rotation"))
            framing->setRotation(readValueAsFloat());
        else
            raiseUnexpectedElementWarning(QStringLiteral("framing"));
    }
    // Done once after the loop, when the settings are in whatever their order. The return on a
    // repeated setting leaves before it, with the error on the reader.
    framing->recalculate();
}

void VmkLoader::Private::readColorMatch()
{
    while (readNextStartElementUntil(QStringLiteral("colormatch"))) {
        if (reader.name() != QLatin1String("sdk_blob")) {
            raiseUnexpectedElementWarning(QStringLiteral("colormatch"));
            continue;
        }
        // Longer records are cut to 16 bytes, shorter ones padded with zeros.
        QByteArray record = QByteArray::fromBase64(readValueAsString().toLatin1()).left(16);
        // The cut comes first, so the count of zeros cannot fall below 0: a record of 20 bytes is
        // down to 16 and gets none, one of 11 bytes gets 5.
        record.append(QByteArray(16 - record.size(), '\0'));
        // For a clip that is not raw the record is dropped, but it was still read above, as that
        // is what moves the reader past the element.
        if (clip->isRawClip())
            clip->takeClipMatchData(record);
    }
}

void VmkLoader::Private::readHdrExtraData(QByteArray const& content)
{
    // A look preset is read without a clip: it has no pairing to take.
    if (!clip || !clip->isRawClip())
        return;
    // The content is a fragment that may hold several elements side by side, while an XML document
    // needs exactly one root, so a root is put around it. It gets a reader of its own, which
    // leaves the position of the main one alone.
    QByteArray wrapped = QByteArrayLiteral("<a>") + content + QByteArrayLiteral("</a>");
    QBuffer buffer(&wrapped);
    buffer.open(QIODevice::ReadOnly);
    QXmlStreamReader hdrReader(&buffer);
    // Looks for the pairing at any depth, and passes over all other elements without a warning.
    while (!hdrReader.atEnd()) {
        if (VmkXml::readNext(hdrReader) == QXmlStreamReader::StartElement &&
            hdrReader.name() == QLatin1String("pairing"))
            readHdrManualPairing(hdrReader);
    }
    // Damage in this fragment is logged here and not raised on the main reader, so the rest of the
    // sidecar can still load.
    if (hdrReader.hasError())
        Logger::Instance().log(1, "Error parsing HDR pairing: %s",
                               hdrReader.errorString().toLocal8Bit().constData());
}

void VmkLoader::Private::mergeCameraStillMarkers(QList<boost::shared_ptr<K7QMarker>> const& earlierMarkers)
{
    // A file from before the flag existed: the clip's own camera still markers replace the file's.
    QList<boost::shared_ptr<K7QMarker>> const fileMarkers = clip->getMarkers();
    // The file's markers were copied above, since this empties the clip. The file's markers go
    // back first, less the stills, and then the earlier ones. With a still A on the clip before,
    // and a still B and a plain marker C in the file, the clip ends with C and A.
    clip->removeAllMarkers();
    for (boost::shared_ptr<K7QMarker> const& marker : fileMarkers)
        if (marker && !marker->containsType(MarkerK7qStill))
            clip->addMarker(marker);
    // The earlier markers come back whatever their type; they are not filtered as the file's are.
    for (boost::shared_ptr<K7QMarker> const& marker : earlierMarkers)
        clip->addMarker(marker);
}

void VmkLoader::Private::readClipUserInfo()
{
    while (readNextStartElementUntil(QStringLiteral("clipuserinfo"))) {
        if (reader.name() == QLatin1String("userinfolist"))
            readUserInfoList();
        else
            raiseUnexpectedElementWarning(QStringLiteral("clipuserinfo"));
    }
}

void VmkLoader::Private::readUserInfoList()
{
    while (readNextStartElementUntil(QStringLiteral("userinfolist"))) {
        if (reader.name() == QLatin1String("userinfo")) {
            // The name has to match exactly, upper case included.
            if (reader.attributes().value(QLatin1String("name")) == QLatin1String("ZARNINFO"))
                readUserInfoZARNINFO();
            // A foreign user info is entered: each of its children is unexpected here.
            continue;
        }
        raiseUnexpectedElementWarning(QStringLiteral("userinfolist"));
    }
}

// The clip's markers are put aside and removed first, so that those read from the file take their
// place. How they end depends on the outcome: put back after an error, merged when the file has no
// marker flag, and otherwise left as the file has them. After that, blank production data is
// filled from the camera.
void VmkLoader::Private::readUserInfoZARNINFO()
{
    QList<boost::shared_ptr<K7QMarker>> const earlierMarkers = clip->getMarkers();
    clip->removeAllMarkers();
    // Whether the flag is there decides on the merge below, not what it says.
    bool sawMarkerFlag = false;
    static QSet<QString> const settings = {QStringLiteral("added_k7q_markers"),
                                           QStringLiteral("label"),
                                           QStringLiteral("poster_frame"),
                                           QStringLiteral("video_slate_position"),
                                           QStringLiteral("frame_rate_override"),
                                           QStringLiteral("markers"),
                                           QStringLiteral("stills")};
    // Covers the names in the set above; other names are free user entries, and repeats among them
    // are not refused.
    QSet<QString> held;
    while (readNextStartElementUntil(QStringLiteral("userinfo"))) {
        QString const name = reader.name().toString();
        // Leaves the loop by break and not by return, as the other failures here do, so that the
        // error path below still puts the earlier markers back.
        if (settings.contains(name) &&
            !heldOnce(held, QStringLiteral("<%1>").arg(name), QStringLiteral("The clip's user information")))
            break;
        if (name == QLatin1String("added_k7q_markers")) {
            // The file says that the markers were added and the clip asks whether to add them,
            // hence the negation: "true" here means they are not to be added again.
            clip->setAddK7qMarkers(!readValueAsBool());
            sawMarkerFlag = true;
        } else if (name == QLatin1String("label")) {
            // A name no label has would clear the clip's label, and the save would write it so.
            QString const text = reader.attributes().value(QLatin1String("value")).toString();
            // fromKeyString gives None for an unknown name as well as for None's own key, so the
            // empty text and that key are let through first. "green" passes, "teal" raises the
            // error.
            if (!text.isEmpty() && text != ClipLabel::toKeyString(ClipLabel::None) &&
                ClipLabel::fromKeyString(text) == ClipLabel::None) {
                raiseUnreadValue(text, QStringLiteral("a label (none, orange, red, blue, purple or green)"));
                break;
            }
            if (clip->hasLabel())
                clip->setLabelFromKeyString(readValueAsString());
            else
                skipCurrentElement();
        } else if (name == QLatin1String("poster_frame")) {
            // The cast turns a negative frame into a huge number, so one comparison covers both
            // ends. In a clip of 100 frames 99 is kept, while 100 and -1 become 0.
            long const frame = readValueAsInt();
            bool const inRange = static_cast<unsigned long>(frame) < clip->frameCount();
            clip->setPosterFrame(inRange ? frame : 0);
        } else if (name == QLatin1String("video_slate_position")) {
            // Without base audio the value goes unused, but the element still has to be skipped to
            // keep the reader in step.
            if (clip->hasBaseAudio())
                clip->setVideoSlateFrame(readValueAsInt());
            else
                skipCurrentElement();
        } else if (name == QLatin1String("frame_rate_override")) {
            int const numerator = vmkRatePart(reader, "num");
            int const denominator = vmkRatePart(reader, "den");
            // Tested after both parts are read and before the division, since a part that failed
            // is 0. A rate of 30000 over 1001 is passed on with its quotient, about 29.97.
            if (reader.hasError())
                break;
            skipCurrentElement();
            clip->setFrameRate(numerator, denominator, double(numerator) / double(denominator));
        } else if (name == QLatin1String("markers")) {
            readMarkers();
        } else if (name == QLatin1String("stills")) {
            if (clip->hasStillStore())
                readStills();
            else
                skipCurrentElement();
        } else {
            // Elements nested in an entry are read as further entries.
            clip->setUserInfo(name, reader.attributes().value(QLatin1String("value")).toString(),
                              reader.attributes().value(QLatin1String("type")).toString());
        }
    }
    // The markers alone are rolled back; a label, a poster frame or a user entry set before the
    // error stays on the clip.
    if (reader.hasError()) {
        // A broken file takes no markers from the clip.
        clip->removeAllMarkers();
        for (boost::shared_ptr<K7QMarker> const& marker : earlierMarkers)
            clip->addMarker(marker);
        return;
    }
    if (!sawMarkerFlag)
        mergeCameraStillMarkers(earlierMarkers);
    // The fill below needs the camera's data; without it the blank entries stay blank.
    if (!clip->hasCameraInfo())
        return;
    VmkCameraInfo const camera = clip->getCameraInfo();
    static char const* const filledKeys[] = {"take",
                                             "scene",
                                             "shot",
                                             "unit",
                                             "production_name",
                                             "location",
                                             "director_of_photography",
                                             "director",
                                             "copyright",
                                             "camera_operator",
                                             "aperture",
                                             "focal_length",
                                             "focus_distance"};
    for (char const* key : filledKeys) {
        QString const name = QLatin1String(key);
        // What the file or the clip already holds wins over the camera. An entry that is blank is
        // set in any case, even when the text found for it is empty as well.
        if (!clip->getUserInfo(name).value.isEmpty())
            continue;
        QString text = camera.items.value(name);
        // An unnamed take goes by the camera's clip id; the other keys have no such stand-by.
        if (name == QLatin1String("take") && text.isEmpty())
            text = camera.clipId;
        clip->setUserInfo(name, text, QStringLiteral("string"));
    }
}
