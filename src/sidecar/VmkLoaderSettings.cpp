/*
 * Turns the settings of a look into image-processing settings. One reader walks the children of a
 * module element and hands each known one to a reader for its kind: number, switch, code, colour
 * triple, curve, CDL or creative LUT. The small value readers, which framing and user information
 * use too, check the text first, then move the shared reader past the element and give out the
 * value; on damage they raise an error on it instead. The creative LUT also depends on the clip,
 * the path of the sidecar and the preset mode, and one that cannot be read is noted in
 * unreadCreativeLut. Bounds are checked once, at the end.
 */
#include "sidecar/VmkLoaderPrivate.h"

#include "clip/LookLutProblems.h"
#include "core/Logger.h"
#include "decode/sdk/LutFunctions.h"
#include "effects/ZarnXML.h"
#include "look/ClipLookSettings.h"
#include "sidecar/VmkSettingsCodes.h"
#include "sidecar/VmkXml.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// A LUT bigger than this is not a LUT.
constexpr std::uintmax_t maxLutFileSize = 64u * 1024u * 1024u;

// The numbers run with gaps: 7, 10 and 14 are refused, as is all above 18. The value 101 is turned
// into 6 by readColorSpace before it gets here.
bool isValidColorSpace(int value)
{
    return (value >= 0 && value <= 6) || value == 8 || value == 9 || value == 11 || value == 12 ||
           value == 13 || value == 15 || value == 16 || value == 17 || value == 18;
}

// Here the gaps are 13 and 17, and 21 is the highest.
bool isValidGamma(int value)
{
    return (value >= 0 && value <= 12) || value == 14 || value == 15 || value == 16 ||
           (value >= 18 && value <= 21);
}

// Why, as the LUT readers tell it: the render that cannot apply the look names it again.
void logUnreadLut(QString const& path)
{
    // Held in a variable so that its bytes live through the log call; with an empty reason the
    // separating colon is left out too.
    QByteArray const why = TOVA::lutFileReason(path).toLocal8Bit();
    Logger::Instance().log(4, "Creative LUT %s is not a readable LUT file%s%s.",
                           path.toLocal8Bit().constData(), why.isEmpty() ? "" : ": ", why.constData());
}

} // namespace

// For callers that need no answer: after a failure the value is as it was, and the error on the
// reader tells of it.
void VmkLoader::Private::readFloat(float& value)
{
    readFiniteFloat(value);
}

// The message takes the element's name from the reader, so call this before the reader goes on to
// another element.
void VmkLoader::Private::raiseUnreadValue(QString const& value, QString const& kind)
{
    reader.raiseError(
        QStringLiteral("The value \"%1\" of %2 is not %3").arg(value, reader.name().toString(), kind));
}

// The number goes into value after all checks, so a failure leaves the caller's own in place. "3"
// is stored, while "3.0", an empty text and "3000000000", which is beyond 32 bits, raise the
// error.
bool VmkLoader::Private::readWholeNumber(int& value)
{
    QString const text = reader.attributes().value(QLatin1String("value")).toString();
    bool ok = false;
    int const parsed = text.toInt(&ok, 10);
    if (!ok) {
        raiseUnreadValue(text, QStringLiteral("a whole number"));
        return false;
    }
    // The text was copied before this, as skipping leaves the start element and its attributes
    // behind.
    skipCurrentElement();
    value = parsed;
    return true;
}

// The number is cast as it stands, without a look at whether E has such a code; readEnumOf is for
// settings where that matters. After a failed read the setting is left alone.
template <typename E> void VmkLoader::Private::readEnum(E& value)
{
    int parsed = 0;
    if (readWholeNumber(parsed))
        value = E(parsed);
}

template <typename E, unsigned N> void VmkLoader::Private::readEnumOf(E& value, E const (&codes)[N])
{
    // Kept for the message below, since readWholeNumber moves the reader off the attribute.
    QString const text = reader.attributes().value(QLatin1String("value")).toString();
    int parsed = 0;
    if (!readWholeNumber(parsed))
        return;
    // The number itself was sound here, but the setting has no such code. The message lists the
    // codes there are, and the setting keeps its value.
    if (std::find(std::begin(codes), std::end(codes), E(parsed)) == std::end(codes)) {
        QStringList named;
        for (E const code : codes)
            named << QString::number(int(code));
        std::sort(named.begin(), named.end());
        reader.raiseError(QStringLiteral("The value \"%1\" of %2 is not one of %3")
                              .arg(text, reader.name().toString(), named.join(QStringLiteral(", "))));
        return;
    }
    value = E(parsed);
}

// The type attribute picks the reading. An "int" is on for any number but 0, so 2 is on; a
// "string" takes true, yes, false and no in any case, or digits; any other type, or none, goes to
// parseFlag.
bool VmkLoader::Private::readValueAsBool()
{
    // A switch that reads as neither would turn the setting off, or on, without a word.
    QString const type = reader.attributes().value(QLatin1String("type")).toString();
    QString const value = reader.attributes().value(QLatin1String("value")).toString();
    bool ok = false;
    bool flag = false;
    if (type.compare(QLatin1String("int"), Qt::CaseInsensitive) == 0) {
        // Read with 64 bits, since the size of the number does not matter here, just whether it is
        // 0.
        flag = value.toLongLong(&ok, 10) != 0;
    } else if (type.compare(QLatin1String("string"), Qt::CaseInsensitive) == 0) {
        ok = true;
        if (value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
            value.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0) {
            flag = true;
        } else if (value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 ||
                   value.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0) {
            flag = false;
        } else {
            // Digits only: any but 0 is on.
            ok = !value.isEmpty();
            // Both results build up over the whole text: "000" is off, "010" is on. "1a" sets the
            // flag but fails at the letter, and an empty text failed before the loop, so both end
            // in the error below.
            for (QChar const c : value) {
                ok = ok && c.isDigit();
                flag = flag || c != QLatin1Char('0');
            }
        }
    } else {
        ok = ZarnXML::parseFlag(value, flag);
    }
    // The false returned with the error is no reading of the file; a caller that stores it relies
    // on the error to fail the load.
    if (!ok) {
        raiseUnreadValue(value, QStringLiteral("true or false"));
        return false;
    }
    skipCurrentElement();
    return flag;
}

// Does not move the reader, so the caller can go on to read the element's value or its other
// attributes, and has to skip the element itself.
bool VmkLoader::Private::readSwitchAttribute(QString const& attribute, bool absent)
{
    QXmlStreamAttributes const attributes = reader.attributes();
    if (!attributes.hasAttribute(attribute))
        return absent;
    QString const text = attributes.value(attribute).toString();
    bool flag = absent;
    // An effect's element is a "module" told by its name attribute; a look setting's is its own name.
    QString const module = reader.name() == QLatin1String("module") &&
                                   attributes.hasAttribute(QLatin1String("name"))
                               ? attributes.value(QLatin1String("name")).toString()
                               : reader.name().toString();
    // An error raised earlier is left standing. The caller finds out by hasError, as the returned
    // flag cannot show a failure.
    if (!ZarnXML::parseFlag(text, flag) && !reader.hasError())
        reader.raiseError(QStringLiteral("The value \"%1\" of %2 in the module %3 is not true or false")
                              .arg(text, attribute, module));
    return flag;
}

// Gives 0 after a failure, which looks like a written 0: where the difference counts, ask the
// reader for its error.
int VmkLoader::Private::readValueAsInt()
{
    int value = 0;
    readWholeNumber(value);
    return value;
}

// Takes any text, so it raises no error for the value: a missing attribute reads as an empty
// string.
QString VmkLoader::Private::readValueAsString()
{
    QString const value = reader.attributes().value(QLatin1String("value")).toString();
    skipCurrentElement();
    return value;
}

bool VmkLoader::Private::readFiniteFloat(float& value)
{
    // A value that is no number (nan, inf, a word, nothing) is damage: a default in its place would be
    // another look.
    QString const name = reader.name().toString();
    // Name and text are copied first, as both belong to the start element that the skip below
    // leaves.
    QString const text = reader.attributes().value(QLatin1String("value")).toString();
    float parsed = 0.0f;
    if (!VmkXml::parseFloat(text, parsed)) {
        reader.raiseError(QStringLiteral("The value \"%1\" of %2 is not a finite number").arg(text, name));
        return false;
    }
    skipCurrentElement();
    // Stored last, so that a refused text leaves the caller's default or earlier value untouched.
    value = parsed;
    return true;
}

// As with readValueAsInt, a failure gives 0 with the error on the reader.
float VmkLoader::Private::readValueAsFloat()
{
    float value = 0.0f;
    readFiniteFloat(value);
    return value;
}

// With rounding, "95.6" is stored as 96; without it the same text is refused, while "800.0" still
// passes as 800. "-1" is refused either way, and so is "3000000000", which lies beyond the limit
// set for decimals.
void VmkLoader::Private::readSizeT(unsigned long& value, bool roundDecimal)
{
    QString const text = reader.attributes().value(QLatin1String("value")).toString();
    bool ok = false;
    // A plain whole number is taken from this parse and not by way of the float, which holds whole
    // numbers exactly just up to 16777216: 16777217 would come out one lower.
    int const parsed = text.toInt(&ok, 10);
    // Some presets, the factory's among them, write these levels as decimals ("95.00000").
    float decimal = 0.0f;
    // A level may be rounded; a count only written so (800.5 is no ISO).
    if (!ok && VmkXml::parseFloat(text, decimal) && decimal >= 0.0f &&
        decimal <= float(std::numeric_limits<int>::max()) && (roundDecimal || decimal == std::floor(decimal)))
        value = static_cast<unsigned long>(std::lround(decimal));
    else if (ok && parsed >= 0)
        value = static_cast<unsigned long>(parsed);
    else {
        // A count below 0 would wrap to the highest the setting takes.
        raiseUnreadValue(text, QStringLiteral("a whole number of 0 or more"));
        // The setting keeps its value, and the reader stays on the element for the error's sake.
        return;
    }
    skipCurrentElement();
}

// Fills the channels that are there, in any order; one that is missing keeps the value it came
// with. The name has to be a string of the caller's own, as it is compared with the end element
// long after the reader has moved on.
void VmkLoader::Private::readRgb(QString const& name, float& red, float& green, float& blue,
                                 QXmlStreamReader& rgbReader)
{
    (void)rgbReader;
    QSet<QString> held;
    while (readNextStartElementUntil(name)) {
        QStringRef const child = reader.name();
        bool const known = child == QLatin1String("red") || child == QLatin1String("green") ||
                           child == QLatin1String("blue");
        if (known && !heldOnce(held, QStringLiteral("<%1>").arg(child.toString()),
                               QStringLiteral("The <%1>").arg(name)))
            return;
        if (child == QLatin1String("red"))
            readFloat(red);
        else if (child == QLatin1String("green"))
            readFloat(green);
        else if (child == QLatin1String("blue"))
            readFloat(blue);
        else
            raiseUnexpectedElementWarning(name);
    }
}

// A curve is five points held as x and y in turn, so point p has its x at 2p and its y at 2p + 1:
// midx is entry 4, whitey entry 9. Entries the file leaves out keep what the array held before.
void VmkLoader::Private::readCurve(QString const& name, float* curve)
{
    static char const* const names[10] = {"blackx", "blacky", "toex",  "toey",   "midx",
                                          "midy",   "kneex",  "kneey", "whitex", "whitey"};
    QSet<QString> held;
    while (readNextStartElementUntil(name)) {
        // The place of the name in the table is the place of its value in the curve; 10 means that
        // the name is not known.
        int index = 0;
        while (index < 10 && reader.name() != QLatin1String(names[index]))
            ++index;
        if (index < 10 && !heldOnce(held, QStringLiteral("<%1>").arg(QLatin1String(names[index])),
                                    QStringLiteral("The <%1>").arg(name)))
            return;
        if (index < 10)
            readFloat(curve[index]);
        else
            raiseUnexpectedElementWarning(name);
    }
    bool increasing = true;
    // The clamp to 0 to 1 has to come before the order test, because it can make two points equal:
    // a kneex of 1.1 and a whitex of 1.2 rise as written, yet both become 1.0 and the curve is
    // refused below.
    for (int i = 0; i < 10; ++i)
        curve[i] = std::min(1.0f, std::max(0.0f, curve[i]));
    // Looks at the x values alone, and they must strictly rise; y may go either way. The x values
    // 0, 0.25, 0.25, 0.75 and 1 fail at the third point.
    for (int point = 1; point < 5; ++point)
        increasing = increasing && curve[2 * point] > curve[2 * (point - 1)];
    // One point out of order replaces the whole curve by the identity, good points included. This
    // is no error, and the load goes on.
    if (!increasing) {
        float const identity[10] = K7QSDK_IDENTITY_CURVE;
        std::copy(identity, identity + 10, curve);
    }
}

// The gain inside this element goes to the LGGain fields; the module's own gain element has fields
// apart from these.
void VmkLoader::Private::readLiftGammaGain(K7QSDK::ImageProcessingSettings& s)
{
    QSet<QString> held;
    while (readNextStartElementUntil(QStringLiteral("liftgammagain"))) {
        // A copy and not a reference into the reader, as it is handed to readRgb, which needs it
        // until the end element of that name.
        QString const child = reader.name().toString();
        bool const known = child == QLatin1String("lift") || child == QLatin1String("gamma") ||
                           child == QLatin1String("gain");
        if (known &&
            !heldOnce(held, QStringLiteral("<%1>").arg(child), QStringLiteral("The <liftgammagain>")))
            return;
        if (child == QLatin1String("lift"))
            readRgb(child, s.LiftR, s.LiftG, s.LiftB, reader);
        else if (child == QLatin1String("gamma"))
            readRgb(child, s.GammaR, s.GammaG, s.GammaB, reader);
        else if (child == QLatin1String("gain"))
            readRgb(child, s.LGGainR, s.LGGainG, s.LGGainB, reader);
        else
            raiseUnexpectedElementWarning(QStringLiteral("liftgammagain"));
    }
}

void VmkLoader::Private::readSlopeOffsetPowerSaturation(K7QSDK::ImageProcessingSettings& s,
                                                        QXmlStreamReader& cdlReader)
{
    // One row for an element that holds numbers: its name, the fields they go to, and whether it
    // was met. The pointers lead into the caller's settings, and the count of them is also the
    // count of numbers expected.
    struct Element
    {
        char const* name;
        std::vector<float*> values;
        bool seen;
    };
    Element elements[] = {{"Slope", {&s.SlopeR, &s.SlopeG, &s.SlopeB}, false},
                          {"Offset", {&s.OffsetR, &s.OffsetG, &s.OffsetB}, false},
                          {"Power", {&s.PowerR, &s.PowerG, &s.PowerB}, false},
                          {"Saturation", {&s.CdlSaturation}, false}};
    // A SOPNode commits the file to all three of its elements. The closing test picks them by
    // their three values, so a missing Saturation is accepted, and so is a CDL that has nothing
    // but a SATNode.
    bool sawSop = false;
    while (!cdlReader.atEnd()) {
        QXmlStreamReader::TokenType const token = VmkXml::readNext(cdlReader);
        if (token == QXmlStreamReader::EndElement && cdlReader.name() == QLatin1String("cdl"))
            break;
        if (token != QXmlStreamReader::StartElement)
            continue;
        QStringRef const name = cdlReader.name();
        if (name == QLatin1String("SOPNode"))
            sawSop = true;
        // These are mere wrappers. Going on without a skip lets the next turns of the loop meet
        // their children; skipping would lose the numbers.
        if (name == QLatin1String("ColorCorrection") || name == QLatin1String("SOPNode") ||
            name == QLatin1String("SATNode"))
            continue;
        Element* const element = std::find_if(std::begin(elements), std::end(elements),
                                              [&](Element const& e) { return name == QLatin1String(e.name); });
        if (element == std::end(elements)) {
            // The whole subtree is passed over, so that a Slope nested in a foreign element is not
            // taken for the CDL's own.
            raiseUnexpectedWarning(
                QStringLiteral("Unexpected element %1 within the element cdl").arg(name.toString()));
            VmkXml::skipCurrentElement(cdlReader);
            continue;
        }
        // A second would win over the first without a word.
        if (element->seen) {
            if (!reader.hasError())
                reader.raiseError(
                    QStringLiteral("The CDL holds <%1> twice").arg(QLatin1String(element->name)));
            return;
        }
        // Marked before the numbers are read, so one that turns out damaged counts as met and is
        // not also reported as missing.
        element->seen = true;
        // The name comes from the table here, because the reference taken from the reader does not
        // outlast the reading of the text.
        readCdlValues(QString::fromLatin1(element->name),
                      cdlReader.readElementText(QXmlStreamReader::SkipChildElements), element->values);
    }
    // A slope-offset-power node holds all three; one missing would be taken as its default.
    for (Element const& element : elements)
        if (sawSop && element.values.size() == 3 && !element.seen && !reader.hasError())
            reader.raiseError(QStringLiteral("The CDL holds no %1").arg(QLatin1String(element.name)));
}

// The numbers go into a buffer first and are copied when all of them have read, so a fault in the
// third leaves red and green as they were too.
void VmkLoader::Private::readCdlValues(QString const& name, QString const& text,
                                       std::vector<float*> const& targets)
{
    std::vector<float> read(targets.size());
    // The number of targets is the number of values asked for: three for a text such as "1.0 0.9
    // 1.1", one for the saturation.
    QString const why =
        ZarnXML::readCdlNumbers(text, QStringLiteral("the CDL ") + name, int(read.size()), read.data());
    if (!why.isEmpty()) {
        // The reason starts a sentence in the reader's error, hence the capital letter.
        if (!reader.hasError())
            reader.raiseError(why.left(1).toUpper() + why.mid(1));
        return;
    }
    for (std::size_t i = 0; i < targets.size(); ++i)
        *targets[i] = read[i];
}

// The value may be a code that VmkSettingsCodes knows or a plain number. The code is tried first,
// and one that is found goes in without the check for valid numbers, which is for the second form.
void VmkLoader::Private::readColorSpace(K7QSDK::ImageProcessingSettings& s)
{
    QString const text = reader.attributes().value(QLatin1String("value")).toString();
    int value = 0;
    if (VmkSettingsCodes::colorSpaceFromCode(text, value)) {
        skipCurrentElement();
        s.ColorSpace = K7QSDK::ImageColorSpace(value);
        return;
    }
    if (!readWholeNumber(value))
        return;
    // This has to stand before the check, which does not know 101 and would refuse it.
    if (value == 101)
        value = 6;
    // A space no setting has would leave the one before in its place, and the next save would write it.
    if (!isValidColorSpace(value)) {
        // Names the text as the file has it, not the number after the change above; the settings
        // keep their colour space.
        reader.raiseError(QStringLiteral("The value \"%1\" of colorspace is not a colour space").arg(text));
        return;
    }
    s.ColorSpace = K7QSDK::ImageColorSpace(value);
}

// Works as readColorSpace does, a code first and a number after, but with no number that stands
// for another.
void VmkLoader::Private::readGammaSpace(K7QSDK::ImageProcessingSettings& s)
{
    QString const text = reader.attributes().value(QLatin1String("value")).toString();
    int value = 0;
    if (VmkSettingsCodes::gammaFromCode(text, value)) {
        skipCurrentElement();
        s.GammaCurve = K7QSDK::ImageGammaCurve(value);
        return;
    }
    if (!readWholeNumber(value))
        return;
    // A number such as 13 or 22 reads well but is no curve; it fails the load and leaves the
    // present curve in the settings.
    if (!isValidGamma(value)) {
        reader.raiseError(QStringLiteral("The value \"%1\" of gammaspace is not a gamma curve").arg(text));
        return;
    }
    s.GammaCurve = K7QSDK::ImageGammaCurve(value);
}

// Reads the attributes, finds the file, then loads it by one of two ways. With a clip, the clip
// loads the table and the settings point to the one in its look; without, as for a preset, the
// table is loaded straight into the settings.
void VmkLoader::Private::readCreative3DLut(K7QSDK::ImageProcessingSettings& s)
{
    QXmlStreamAttributes const attributes = reader.attributes();
    QString const path = attributes.value(QLatin1String("lut_path")).toString();
    QString const edgeText = attributes.value(QLatin1String("edge_length")).toString();
    bool edgeOk = false;
    // Goes into the record of an unread LUT and is not compared with the table loaded. A missing
    // attribute gives 0, while "-1" or a word is an error.
    int const edgeLength = edgeText.toInt(&edgeOk, 10);
    // A size or a switch that does not read would apply another table, or none, unsaid.
    if (attributes.hasAttribute(QLatin1String("edge_length")) && (!edgeOk || edgeLength < 0) &&
        !reader.hasError()) {
        reader.raiseError(
            QStringLiteral(
                "The value \"%1\" of edge_length in the module creative3dlut is not a whole number")
                .arg(edgeText));
        return;
    }
    // The attribute lut_enabled wins where both are there, and with neither the table is off.
    bool const enable = attributes.hasAttribute(QLatin1String("lut_enabled"))
                            ? readSwitchAttribute(QStringLiteral("lut_enabled"), false)
                            : readSwitchAttribute(QStringLiteral("enabled"), false);
    // Up to here the settings are untouched, so damage in the attributes leaves the earlier table
    // and switch as they were.
    if (reader.hasError())
        return;
    skipCurrentElement();
    // For a preset the switch comes from the creative3dlutenabled element, which
    // readLookModuleK7QIPS reads in that mode and skips otherwise. Setting it here as well would
    // let the order of the two elements decide.
    if (!lookPresetMode)
        s.Creative3DLutEnabled = enable;
    // Cleared before the outcome is known, so that a path that is empty or does not load leaves no
    // table of an earlier look behind.
    s.Creative3DLut = nullptr;

    // A bare file name is a LUT the writer copied beside the clip's file.
    QString resolved = path;
    // The folder of the file being read comes first, that of the clip second: with a source of
    // /a/b.vmk, "warm.cube" becomes /a/warm.cube. An absolute path stays as it is, and so does a
    // relative one when neither folder is known.
    if (!path.isEmpty() && QFileInfo(path).isRelative()) {
        if (!sourcePath.isEmpty())
            resolved = QFileInfo(QString::fromUtf8(sourcePath)).dir().filePath(path);
        else if (clip && !clip->path().isEmpty())
            resolved = QFileInfo(clip->path()).dir().filePath(path);
    }
    // A LUT that cannot be read keeps its link, as the sidecar names it, for the next save.
    K7QClipLookSettings::UnreadCreativeLut const unread{resolved, path, edgeLength};
    // Checked before the loader opens it: the path must lead to a regular file within the size
    // limit above. An empty path is not held to this, since it names no LUT.
    if (!path.isEmpty() && !VmkXml::isRegularFileUpTo(resolved, maxLutFileSize)) {
        logUnreadLut(resolved);
        // A LUT moved away: the clip learns which one it is shown without (nothing is read).
        if (clip && !QFileInfo::exists(resolved))
            clip->loadCreativeLut(resolved);
        unreadCreativeLut = unread;
        return;
    }
    if (clip) {
        // An element without a path is a look without a creative LUT, so there is nothing to load
        // and nothing to record.
        if (path.isEmpty())
            return;
        clip->loadCreativeLut(resolved);
        // This is a bare pointer with no share in the table's ownership, so the clip's look has to
        // keep the table for as long as the settings use it. A clip without a look leaves the
        // pointer null.
        if (boost::shared_ptr<ClipLookSettings> const look = clip->getLookSettings())
            s.Creative3DLut = look->CreativeLUT().get();
        // The file was there and of a fair size but gave no table, so it is logged and recorded
        // just like one that failed the check above.
        if (!s.Creative3DLut) {
            logUnreadLut(resolved);
            unreadCreativeLut = unread;
        }
        return;
    }
    if (!sourcePath.isEmpty()) {
        s.Creative3DLut = K7QSDK::Load3DLut(resolved.toUtf8().constData(), nullptr);
    } else if (!path.isEmpty()) {
        // With neither a clip nor a source path nothing was put before the path, so it is used as
        // written.
        s.Creative3DLut = K7QSDK::Load3DLut(path.toUtf8().constData(), nullptr);
        if (!s.Creative3DLut)
            Logger::Instance().log(4, "Failed to load creative LUT without a path.");
    } else {
        Logger::Instance().log(4, "No creative LUT file found and no VMK path specified. Unable to load "
                                  "creative LUT.");
    }
}

// Walks the module's children once. For each it refuses a repeat, looks at its enabled switch,
// then hands it to the reader for its kind, which leaves the child behind. Settings that the
// module does not name keep the values the caller passed in.
void VmkLoader::Private::readLookModuleK7QIPS(K7QSDK::ImageProcessingSettings& s)
{
    QSet<QString> held;
    while (readNextStartElementUntil(QStringLiteral("module"))) {
        // A copy, because the reader called below moves on while the name is still in use as the
        // end of a curve or a triple.
        QString const name = reader.name().toString();
        // Each setting once: the later of two would win without a word. Both names of the black switch are
        // one setting.
        static QSet<QString> const settings = {QStringLiteral("blacklevel"),
                                               QStringLiteral("whitelevel"),
                                               QStringLiteral("iso"),
                                               QStringLiteral("bluecurve"),
                                               QStringLiteral("greencurve"),
                                               QStringLiteral("redcurve"),
                                               QStringLiteral("lumacurve"),
                                               QStringLiteral("brightness"),
                                               QStringLiteral("contrast"),
                                               QStringLiteral("hlq"),
                                               QStringLiteral("exposureadjust"),
                                               QStringLiteral("exposurecompensation"),
                                               QStringLiteral("quarn"),
                                               QStringLiteral("kelvin"),
                                               QStringLiteral("saturation"),
                                               QStringLiteral("shadow"),
                                               QStringLiteral("tint"),
                                               QStringLiteral("tonegamma"),
                                               QStringLiteral("bypassqlm2outputtransform"),
                                               QStringLiteral("cdlenabled"),
                                               QStringLiteral("beb"),
                                               QStringLiteral("creative3dlutenabled"),
                                               QStringLiteral("cdl"),
                                               QStringLiteral("colorspace"),
                                               QStringLiteral("gammaspace"),
                                               QStringLiteral("colorversion"),
                                               QStringLiteral("creative3dlut"),
                                               QStringLiteral("denoise"),
                                               QStringLiteral("detail"),
                                               QStringLiteral("sharpness"),
                                               QStringLiteral("highlightrolloff"),
                                               QStringLiteral("outputtonemap"),
                                               QStringLiteral("flashingpixeladjust"),
                                               QStringLiteral("gain"),
                                               QStringLiteral("liftgammagain")};
        // Both names count as one in the set of those met, so a beb followed by a pureblacks is
        // refused as a repeat.
        QString const setting = name == QLatin1String("pureblacks") ? QStringLiteral("beb") : name;
        if (settings.contains(setting) &&
            !heldOnce(held, QStringLiteral("<%1>").arg(setting), QStringLiteral("The look")))
            return;
        QXmlStreamAttributes const attributes = reader.attributes();
        // The creative table's own switch is read with the table.
        bool const enabled =
            name == QLatin1String("creative3dlut") && !attributes.hasAttribute(QLatin1String("lut_enabled"))
                ? true
                : readSwitchAttribute(QStringLiteral("enabled"), true);
        if (reader.hasError())
            return;
        // A setting switched off keeps the value it had: a contrast of 0.5 with enabled="false"
        // leaves s.Contrast alone. It was already counted as met, so a second contrast in the same
        // look is still an error.
        if (!enabled) {
            skipCurrentElement();
            continue;
        }
        // The levels may be rounded from decimals, while iso passes false and takes a decimal just
        // when it is whole.
        if (name == QLatin1String("blacklevel"))
            readSizeT(s.PDLogBlackPoint);
        else if (name == QLatin1String("whitelevel"))
            readSizeT(s.PDLogWhitePoint);
        else if (name == QLatin1String("iso"))
            readSizeT(s.ISO, false);
        else if (name == QLatin1String("bluecurve"))
            readCurve(name, s.CurveB);
        else if (name == QLatin1String("greencurve"))
            readCurve(name, s.CurveG);
        else if (name == QLatin1String("redcurve"))
            readCurve(name, s.CurveR);
        else if (name == QLatin1String("lumacurve"))
            readCurve(name, s.UserCurve);
        else if (name == QLatin1String("brightness"))
            readFloat(s.Brightness);
        else if (name == QLatin1String("contrast"))
            readFloat(s.Contrast);
        else if (name == QLatin1String("hlq"))
            readFloat(s.HLQ);
        else if (name == QLatin1String("exposureadjust"))
            readFloat(s.ExposureAdjust);
        else if (name == QLatin1String("exposurecompensation"))
            readFloat(s.ExposureCompensation);
        else if (name == QLatin1String("quarn"))
            readFloat(s.Quarn);
        else if (name == QLatin1String("kelvin"))
            readFloat(s.Kelvin);
        else if (name == QLatin1String("saturation"))
            readFloat(s.Saturation);
        else if (name == QLatin1String("shadow"))
            readFloat(s.Shadow);
        else if (name == QLatin1String("tint"))
            readFloat(s.Tint);
        else if (name == QLatin1String("tonegamma"))
            readFloat(s.PDLogGamma);
        else if (name == QLatin1String("bypassqlm2outputtransform"))
            s.BypassOutputTransform = readValueAsBool();
        else if (name == QLatin1String("cdlenabled"))
            s.CdlEnabled = readValueAsBool();
        else if (name == QLatin1String("beb") || name == QLatin1String("pureblacks"))
            s.BEB = readValueAsBool();
        else if (name == QLatin1String("creative3dlutenabled")) {
            // Outside a preset the creative3dlut element carries the switch, so this one is passed
            // over and cannot overrule it.
            if (lookPresetMode)
                s.Creative3DLutEnabled = readValueAsBool();
            else
                skipCurrentElement();
        } else if (name == QLatin1String("cdl"))
            readSlopeOffsetPowerSaturation(s, reader);
        else if (name == QLatin1String("colorspace"))
            readColorSpace(s);
        else if (name == QLatin1String("gammaspace"))
            readGammaSpace(s);
        else if (name == QLatin1String("colorversion"))
            readEnum(s.ColorVersion);
        else if (name == QLatin1String("creative3dlut"))
            readCreative3DLut(s);
        else if (name == QLatin1String("denoise"))
            readEnum(s.Denoise);
        else if (name == QLatin1String("detail"))
            readEnum(s.Detail);
        else if (name == QLatin1String("sharpness"))
            readEnum(s.OLPFCompensation);
        else if (name == QLatin1String("highlightrolloff"))
            readEnumOf(s.HighlightRollOff, K7QSDK::ImageProcessingLimits::HighlightRollOffMap);
        else if (name == QLatin1String("outputtonemap"))
            readEnumOf(s.OutputToneMap, K7QSDK::ImageProcessingLimits::OutputToneMapMap);
        else if (name == QLatin1String("flashingpixeladjust"))
            readEnum(s.FlashingPixelAdjust);
        else if (name == QLatin1String("gain"))
            readRgb(name, s.GainR, s.GainG, s.GainB, reader);
        else if (name == QLatin1String("liftgammagain"))
            readLiftGammaGain(s);
        else if (name == QLatin1String("blendlite"))
            skipCurrentElement();
        else
            raiseUnexpectedElementWarning(QStringLiteral("module"));
    }
    // Runs after the last child, when the values are in whatever their order was. The returns
    // above leave before it, with an error on the reader.
    s.CheckBounds();
}
