/*
 * Writes a clip's looks as XML in two parallel sections: looks, for those that are not Qlm2, or
 * one Qlm2 look when there are no others, and looks2, for looks of both kinds. Control runs from
 * writeLooks through writeLookList and writeLook to writeLookModules, which writes a base module
 * and then the effect modules. The looks2 flag travels down this path and selects the wider
 * property set. Members steer the lower steps: clip decides HDR and LUT handling, and
 * unreadCreativeLut must be set for each look before its properties are written. The small
 * property writers also serve the edit, marker and audio sections.
 */
#include "sidecar/VmkSaverPrivate.h"

#include "clip/kinds/StillSequenceClipLookSettings.h"
#include "core/Logger.h"
#include "core/RegularFile.h"
#include "core/ZarnUuid.h"
#include "decode/sdk/LutFunctions.h"
#include "effects/ZarnImageEffect.h"
#include "effects/ZarnImageEffectStack.h"
#include "look/ClipLookSettings.h"
#include "look/K7QClipLookConversions.h"
#include "sidecar/VmkSettingsCodes.h"
#include "sidecar/VmkXml.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QXmlStreamReader>

namespace {

QString const hdrEffectClassId = QStringLiteral("com.zarn.hdr");

// Every look written carries an id; a missing one is made on the live look.
QString lookIdOf(boost::shared_ptr<ClipLookSettings> const& look)
{
    // The new id is stored on the look, so later calls for the same object return the same one.
    // Primary references and look elements agree because of that.
    if (look->Id().get().isEmpty())
        look->Id().set(ZarnUuid::generateUuid());
    return look->Id().get();
}

bool isQlm2Look(boost::shared_ptr<ClipLookSettings> const& look)
{
    return look->ColorVersion().get() == ClipLookTypes::ColorVersionQlm2;
}

// Fixed notation with five decimals and a point as separator whatever the locale: 0.18 becomes
// 0.18000. Finer differences are lost, so 0.000004 is written as 0.00000.
QString vmkFixed5(float value)
{
    return QString::number(double(value), 'f', 5);
}

// Whether the two paths hold the same bytes (the same file, or a whole copy of it). Every save of a clip
// graded with a library LUT asks again of the same two files, which a 65-point cube makes megabytes: an
// answer is kept while neither file changes.
bool sameContents(QString const& a, QString const& b)
{
    QFileInfo const first(a), second(b);
    // A missing file on either side counts as different, even when both are missing.
    if (!first.exists() || !second.exists())
        return false;
    // Canonical paths resolve symbolic links, so a link and its target match without being read.
    if (first.canonicalFilePath() == second.canonicalFilePath())
        return true;
    if (first.size() != second.size())
        return false;
    // The stamp joins the canonical path, the size and the modification time in milliseconds. A
    // changed size or time gives a new key, so the old answer is simply not found any more.
    auto const stamp = [](QFileInfo const& file) {
        return file.canonicalFilePath() + QLatin1Char('|') + QString::number(file.size()) + QLatin1Char('|') +
               QString::number(file.lastModified().toMSecsSinceEpoch());
    };
    QString const key = stamp(first) + QLatin1Char('\n') + stamp(second);
    static QMutex mutex;
    static QHash<QString, bool> answers;
    {
        // The lock covers only the lookup and is released before the files are read, so a long
        // comparison does not hold up other threads. Two threads may then compare the same pair,
        // and both store an answer under the same key.
        QMutexLocker const lock(&mutex);
        auto const known = answers.constFind(key);
        if (known != answers.constEnd())
            return known.value();
    }
    QFile one(a), two(b);
    // Both files are read whole into memory. A file that cannot be opened gives false, which makes
    // writeCreative3DLUTProperty keep the LUT's original path.
    bool const same =
        one.open(QIODevice::ReadOnly) && two.open(QIODevice::ReadOnly) && one.readAll() == two.readAll();
    QMutexLocker const lock(&mutex);
    // Outdated keys are not removed one by one, so the table is emptied as a whole: it can reach
    // 257 entries, and the next insert then clears it first.
    if (answers.size() > 256)
        answers.clear();
    answers.insert(key, same);
    return same;
}

// An effect's session bytes go into the document unescaped, so they must be a well-formed fragment.
bool isWellFormedFragment(QByteArray const& bytes)
{
    // A fragment may have several top-level elements, bare text or nothing at all, which a
    // document may not. Inside the extra root element all of these parse, so empty session data
    // passes too.
    QByteArray wrapped = QByteArrayLiteral("<a>") + bytes + QByteArrayLiteral("</a>");
    QBuffer buffer(&wrapped);
    buffer.open(QIODevice::ReadOnly);
    QXmlStreamReader reader(&buffer);
    // atEnd also becomes true after a parse error, so the loop stops on bad input and hasError
    // tells the two endings apart.
    while (!reader.atEnd())
        VmkXml::readNext(reader);
    return !reader.hasError();
}

} // namespace

// Sorts the looks into listA for the looks section and listB for looks2, chooses a primary id for
// each, and only then starts writing. Both lists have to be complete first, since listA may borrow
// from listB. Without a clip, the looks section is still written, with no primary and an empty
// list.
void VmkSaver::Private::writeLooks()
{
    QList<boost::shared_ptr<ClipLookSettings>> listA;
    QList<boost::shared_ptr<ClipLookSettings>> listB;
    QString idA;
    QString idB;
    int colorVersionAttribute = 2;
    if (!clip) {
        Logger::Instance().log(4, "VmkSaver: Clip has no primary look");
    } else {
        // An audio clip gets no look section at all, unlike a missing clip.
        if (clip->getClipType() == VmkClip::AudioClip)
            return;
        // The active look goes in first and gives its section's primary id, so the loop below
        // cannot choose another primary for that section.
        boost::shared_ptr<ClipLookSettings> const active = clip->getLookSettings();
        if (!active) {
            Logger::Instance().log(4, "VmkSaver: Clip has no primary look");
        } else if (isQlm2Look(active)) {
            listB.append(active);
            idB = lookIdOf(active);
        } else {
            listA.append(active);
            idA = lookIdOf(active);
        }
        // Example: the active look P is nameless and not Qlm2, and the clip's looks are P and a
        // named Qlm2 look Q. P is already in listA, so it is added only to listB and becomes its
        // primary; Q goes to listB alone. The result is looks with P, and looks2 with P and Q,
        // primary P and colorversion 3.
        for (auto const& look : clip->getLooks()) {
            QString const name = look->Name().get();
            QString const id = lookIdOf(look);
            if (!isQlm2Look(look)) {
                // Keeps the look chosen as primary from being listed twice when it is also among
                // the clip's looks.
                if (id != idA)
                    listA.append(look);
                // A look without a name becomes the primary when none is set yet; the first such
                // look wins.
                if (idA.isEmpty() && name.isEmpty())
                    idA = id;
            } else {
                // One Qlm2 look in this list is enough to raise the attribute for the whole looks2
                // section.
                colorVersionAttribute = 3;
            }
            if (id != idB)
                listB.append(look);
            if (idB.isEmpty() && name.isEmpty())
                idB = id;
        }
        if (!listB.isEmpty()) {
            if (idB.isEmpty())
                idB = lookIdOf(listB.first());
            // With only Qlm2 looks, the first one is also written to the looks section, so that
            // section is not left empty. There it is written with the narrower property set.
            if (listA.isEmpty()) {
                listA.append(listB.first());
                idA = idB;
            }
        }
        // No active and no nameless look was found, so the first in the list serves as primary.
        if (!listA.isEmpty() && idA.isEmpty())
            idA = lookIdOf(listA.first());
    }
    writer.writeStartElement(QStringLiteral("looks"));
    writer.writeEmptyElement(QStringLiteral("QLM2_VMK_REQUIRES_PELLIX_50_OR_ABOVE"));
    if (!idA.isEmpty())
        writePrimary(idA);
    writeLookList(listA, false);
    writer.writeEndElement();
    // looks2 is left out entirely when there is nothing to put in it, while looks is written even
    // when empty.
    if (listB.isEmpty())
        return;
    writer.writeStartElement(QStringLiteral("looks2"));
    writer.writeAttribute(QStringLiteral("colorversion"), QString::number(colorVersionAttribute));
    if (!idB.isEmpty())
        writePrimary(idB);
    writeLookList(listB, true);
    writer.writeEndElement();
}

void VmkSaver::Private::writePrimary(QString const& id)
{
    writer.writeEmptyElement(QStringLiteral("primary"));
    writer.writeAttribute(QStringLiteral("type"), QStringLiteral("guid"));
    writer.writeAttribute(QStringLiteral("value"), id);
}

void VmkSaver::Private::writeLookList(QList<boost::shared_ptr<ClipLookSettings>> const& looks, bool looks2)
{
    writer.writeStartElement(QStringLiteral("looklist"));
    for (auto const& look : looks) {
        // Called for its side effect: writeLook reads the id directly and would write an empty
        // attribute for a look without one.
        lookIdOf(look);
        writeLook(look, looks2);
    }
    writer.writeEndElement();
}

void VmkSaver::Private::writeLook(boost::shared_ptr<ClipLookSettings> const& look, bool looks2)
{
    writer.writeStartElement(QStringLiteral("look"));
    writer.writeAttribute(QStringLiteral("id"), look->Id().get());
    writer.writeAttribute(QStringLiteral("name"), look->Name().get());
    writeLookModules(look, looks2);
    writer.writeEndElement();
}

// The base module has order 0 and the effects follow from 1. A still-sequence look gets a small
// module with its color space and gamma curve; any other look is first converted to a settings
// block.
void VmkSaver::Private::writeLookModules(boost::shared_ptr<ClipLookSettings> const& look, bool looks2)
{
    writer.writeStartElement(QStringLiteral("lookmodules"));
    if (auto const still = boost::dynamic_pointer_cast<StillSequenceClipLookSettings>(look)) {
        writeLookModuleStillSequence(still);
    } else {
        K7QSDK::ImageProcessingSettings block;
        K7QClipLookConversions::setIps(block, look);
        // Set after setIps, so the look's own value holds whatever the conversion put there. It
        // decides the bypass property and, for ColorVersion3, also the color space and gamma space
        // that are written.
        block.BypassOutputTransform = look->Qlm2Advanced().get();
        auto const raw = boost::dynamic_pointer_cast<K7QClipLookSettings>(look);
        // Replaced for each look, with an empty value when the look is of another type. Otherwise
        // the LUT reference of the previous look would be written for this one.
        // writeCreative3DLUTProperty reads it, so this must come before the module is written.
        unreadCreativeLut = raw ? raw->unreadCreativeLut() : K7QClipLookSettings::UnreadCreativeLut();
        writeLookModuleK7QIPS(block, looks2);
    }
    // Built-in effects come before those of the look's own stack, and the order numbers follow
    // this sequence.
    ZarnImageEffectStack::EffectList effects;
    if (auto const builtIn = look->getBuiltInEffectStack())
        effects += builtIn->getEffects();
    if (auto const stack = look->getEffectStack())
        effects += stack->getEffects();
    int order = 1;
    // The number advances only when a module was really written, so the sequence has no gaps: with
    // the second of three effects skipped, the other two get orders 1 and 2.
    for (auto const& effect : effects)
        if (effect && effect->isImplemented() && writeLookModule(effect, order))
            ++order;
    writer.writeEndElement();
}

// Returns false when nothing was written, which tells the caller to keep the order number for the
// next effect. Both refusals come before the start element, so a skipped effect leaves no trace in
// the document.
bool VmkSaver::Private::writeLookModule(boost::shared_ptr<ZarnImageEffect> const& effect, int order)
{
    QString const classId = effect->getClassID().toQString();
    // True only with a clip present, so the getHdrMode and getHdrPairing calls below need no check
    // of their own. In a preset, where clip is null, the HDR effect is written like any other.
    bool const hdr = classId == hdrEffectClassId && clip && clip->isRawClip();
    // In mode 0 a raw clip's HDR effect is left out; mode 1 adds the pairing element below, and
    // other modes write the module without it.
    if (hdr && clip->getHdrMode() == 0)
        return false;
    QByteArray const session = effect->getSessionData();
    if (!isWellFormedFragment(session)) {
        Logger::Instance().log(1, "VmkSaver: skipping effect %s whose session data is not well-formed XML",
                               classId.toLocal8Bit().constData());
        return false;
    }
    writer.writeStartElement(QStringLiteral("module"));
    writer.writeAttribute(QStringLiteral("name"), classId);
    writer.writeAttribute(QStringLiteral("enabled"),
                          effect->isEnabled() ? QStringLiteral("true") : QStringLiteral("false"));
    writer.writeAttribute(QStringLiteral("order"), QString::number(order));
    // Content completes the module's start tag, so the attributes must be written before this and
    // the raw session bytes after it.
    writer.writeCharacters(QStringLiteral("\n"));
    writeRaw(session);
    writer.writeCharacters(QStringLiteral("\n"));
    if (hdr && clip->getHdrMode() == 1) {
        VmkHdrPairing const pairing = clip->getHdrPairing();
        writer.writeStartElement(QStringLiteral("pairing"));
        writeIntProperty(QStringLiteral("subclip_track_count"), pairing.subClipTrackCount);
        writeIntProperty(QStringLiteral("subclip_track_index"), pairing.subClipTrackIndex);
        writeBoolProperty(QStringLiteral("inverse_subclip_tracks"), pairing.inverseSubClipTracks);
        writeIntProperty(QStringLiteral("subclip_track_index_offset"), pairing.subClipTrackIndexOffset);
        writer.writeEndElement();
    }
    writer.writeEndElement();
    return true;
}

void VmkSaver::Private::writeLookModuleStillSequence(
    boost::shared_ptr<StillSequenceClipLookSettings> const& look)
{
    writer.writeStartElement(QStringLiteral("module"));
    writer.writeAttribute(QStringLiteral("name"), QStringLiteral("still_sequence"));
    writer.writeAttribute(QStringLiteral("order"), QStringLiteral("0"));
    writeIntProperty(QStringLiteral("imagecolorspace"), int(look->ImageColorSpace().get()));
    writeIntProperty(QStringLiteral("imagegammaspace"), int(look->ImageGammaCurve().get()));
    writer.writeEndElement();
}

void VmkSaver::Private::writeLookModuleK7QIPS(K7QSDK::ImageProcessingSettings& s, bool looks2)
{
    writer.writeStartElement(QStringLiteral("module"));
    writer.writeAttribute(QStringLiteral("name"), QStringLiteral("K7QIPS"));
    writer.writeAttribute(QStringLiteral("order"), QStringLiteral("0"));
    writeLookModuleK7QIPSProperties(s, looks2);
    writer.writeEndElement();
}

// Writes the properties in a fixed order. Those under looks2 appear only in that section; the
// others appear in both, partly in another form.
void VmkSaver::Private::writeLookModuleK7QIPSProperties(K7QSDK::ImageProcessingSettings& s, bool looks2)
{
    writeIntProperty(QStringLiteral("blacklevel"), int(s.PDLogBlackPoint));
    writeCurveProperty(QStringLiteral("bluecurve"), s.CurveB);
    writeFloatProperty(QStringLiteral("brightness"), s.Brightness);
    if (looks2) {
        writeBoolProperty(QStringLiteral("bypassqlm2outputtransform"), s.BypassOutputTransform);
        writeCdlProperty(QStringLiteral("cdl"), s);
        writeBoolProperty(QStringLiteral("cdlenabled"), s.CdlEnabled);
    }
    writeColorSpaceProperty(QStringLiteral("colorspace"), s);
    if (looks2)
        writeIntProperty(QStringLiteral("colorversion"), int(s.ColorVersion));
    writeFloatProperty(QStringLiteral("contrast"), s.Contrast);
    if (looks2) {
        writeCreative3DLUTProperty(QStringLiteral("creative3dlut"), s);
        // Only look presets carry this switch as a property of its own; in other documents it is
        // found only in the lut_enabled attribute of creative3dlut.
        if (lookPresetMode)
            writeBoolProperty(QStringLiteral("creative3dlutenabled"), s.Creative3DLutEnabled);
        // The same flag has type int with 1 or 0 in looks2, but type bool with true or false in
        // looks.
        writeIntProperty(QStringLiteral("beb"), s.BEB ? 1 : 0);
    } else {
        writeBoolProperty(QStringLiteral("beb"), s.BEB);
    }
    writeIntProperty(QStringLiteral("denoise"), int(s.Denoise));
    writeIntProperty(QStringLiteral("detail"), int(s.Detail));
    writeFloatProperty(QStringLiteral("hlq"), s.HLQ);
    if (looks2)
        writeFloatProperty(QStringLiteral("exposureadjust"), s.ExposureAdjust);
    writeFloatProperty(QStringLiteral("exposurecompensation"), s.ExposureCompensation);
    writeFloatProperty(QStringLiteral("quarn"), s.Quarn);
    writeRgbProperty(QStringLiteral("gain"), s.GainR, s.GainG, s.GainB);
    writeGammaSpaceProperty(QStringLiteral("gammaspace"), s);
    writeCurveProperty(QStringLiteral("greencurve"), s.CurveG);
    writeIntProperty(QStringLiteral("iso"), int(std::uint32_t(s.ISO)));
    if (looks2)
        writeIntProperty(QStringLiteral("highlightrolloff"), int(s.HighlightRollOff));
    writeFloatProperty(QStringLiteral("kelvin"), s.Kelvin);
    writeLiftGammaGainProperty(QStringLiteral("liftgammagain"), s);
    writeCurveProperty(QStringLiteral("lumacurve"), s.UserCurve);
    if (looks2)
        writeIntProperty(QStringLiteral("outputtonemap"), int(s.OutputToneMap));
    writeIntProperty(QStringLiteral("flashingpixeladjust"), int(s.FlashingPixelAdjust));
    writeCurveProperty(QStringLiteral("redcurve"), s.CurveR);
    writeFloatProperty(QStringLiteral("saturation"), s.Saturation);
    writeFloatProperty(QStringLiteral("shadow"), s.Shadow);
    writeIntProperty(QStringLiteral("sharpness"), int(s.OLPFCompensation));
    writeFloatProperty(QStringLiteral("tint"), s.Tint);
    writeFloatProperty(QStringLiteral("tonegamma"), s.PDLogGamma);
    writeIntProperty(QStringLiteral("whitelevel"), int(s.PDLogWhitePoint));
}

// The common form of a property: an empty element with a type and a value. An iso of 800 becomes
// an iso element with type int and value 800. The typed writers below only convert the value and
// choose the type.
void VmkSaver::Private::writeProperty(QString const& name, QString const& value, QString const& type)
{
    writer.writeEmptyElement(name);
    writer.writeAttribute(QStringLiteral("type"), type);
    writer.writeAttribute(QStringLiteral("value"), value);
}

void VmkSaver::Private::writeIntProperty(QString const& name, int value)
{
    writeProperty(name, QString::number(value), QStringLiteral("int"));
}

void VmkSaver::Private::writeFloatProperty(QString const& name, float value)
{
    writeProperty(name, vmkFixed5(value), QStringLiteral("float"));
}

void VmkSaver::Private::writeBoolProperty(QString const& name, bool value)
{
    writeProperty(name, value ? QStringLiteral("true") : QStringLiteral("false"), QStringLiteral("bool"));
}

void VmkSaver::Private::writeStringProperty(QString const& name, QString const& value)
{
    writeProperty(name, value, QStringLiteral("string"));
}

void VmkSaver::Private::writeRgbProperty(QString const& name, float red, float green, float blue)
{
    writer.writeStartElement(name);
    writeFloatProperty(QStringLiteral("red"), red);
    writeFloatProperty(QStringLiteral("green"), green);
    writeFloatProperty(QStringLiteral("blue"), blue);
    writer.writeEndElement();
}

// The curve must point to at least ten floats, five points stored as x and y in turn: curve[4] is
// written as midx and curve[5] as midy. Empty id and name are left out instead of being written as
// empty attributes.
void VmkSaver::Private::writeCurveProperty(QString const& name, float const* curve, QString const& id,
                                           QString const& curveName)
{
    static char const* const names[10] = {"blackx", "blacky", "toex",  "toey",   "midx",
                                          "midy",   "kneex",  "kneey", "whitex", "whitey"};
    writer.writeStartElement(name);
    if (!id.isEmpty())
        writer.writeAttribute(QStringLiteral("id"), id);
    if (!curveName.isEmpty())
        writer.writeAttribute(QStringLiteral("name"), curveName);
    for (int i = 0; i < 10; ++i)
        writeFloatProperty(QLatin1String(names[i]), curve[i]);
    writer.writeEndElement();
}

void VmkSaver::Private::writeLiftGammaGainProperty(QString const& name, K7QSDK::ImageProcessingSettings& s)
{
    writer.writeStartElement(name);
    writeRgbProperty(QStringLiteral("lift"), s.LiftR, s.LiftG, s.LiftB);
    writeRgbProperty(QStringLiteral("gamma"), s.GammaR, s.GammaG, s.GammaB);
    writeRgbProperty(QStringLiteral("gain"), s.LGGainR, s.LGGainG, s.LGGainB);
    writer.writeEndElement();
}

// Unlike the other properties, the numbers are written as element text and not in value
// attributes. The path and id attributes are left empty because the values themselves are in the
// document.
void VmkSaver::Private::writeCdlProperty(QString const& name, K7QSDK::ImageProcessingSettings& s)
{
    writer.writeStartElement(name);
    writer.writeAttribute(QStringLiteral("cdl_path"), QString());
    writer.writeAttribute(QStringLiteral("ccid"), QString());
    writer.writeStartElement(QStringLiteral("ColorCorrection"));
    writer.writeAttribute(QStringLiteral("id"), QString());
    writeSlopeOffsetPowerProperty(s);
    writer.writeStartElement(QStringLiteral("SATNode"));
    writeFloatElement(QStringLiteral("Saturation"), s.CdlSaturation);
    // Closes SATNode, then ColorCorrection, then the property itself.
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndElement();
}

void VmkSaver::Private::writeSlopeOffsetPowerProperty(K7QSDK::ImageProcessingSettings& s)
{
    writer.writeStartElement(QStringLiteral("SOPNode"));
    write3FloatElement(QStringLiteral("Slope"), s.SlopeR, s.SlopeG, s.SlopeB);
    write3FloatElement(QStringLiteral("Offset"), s.OffsetR, s.OffsetG, s.OffsetB);
    write3FloatElement(QStringLiteral("Power"), s.PowerR, s.PowerG, s.PowerB);
    writer.writeEndElement();
}

void VmkSaver::Private::writeFloatElement(QString const& name, float value)
{
    writer.writeTextElement(name, vmkFixed5(value));
}

void VmkSaver::Private::write3FloatElement(QString const& name, float a, float b, float c)
{
    writer.writeTextElement(name,
                            vmkFixed5(a) + QLatin1Char(' ') + vmkFixed5(b) + QLatin1Char(' ') + vmkFixed5(c));
}

// For ColorVersion3 the settings' own color space is ignored and the output depends only on the
// bypass flag. Otherwise the code from the table is written as a string, and a value without a
// code falls back to its number as an int, so the type attribute varies.
void VmkSaver::Private::writeColorSpaceProperty(QString const& name, K7QSDK::ImageProcessingSettings& s)
{
    if (s.ColorVersion == K7QSDK::ColorVersion3) {
        if (s.BypassOutputTransform)
            writeStringProperty(name, QStringLiteral("0A"));
        else
            writeIntProperty(name, 1);
        return;
    }
    QString const code = VmkSettingsCodes::colorSpaceCode(int(s.ColorSpace));
    if (code.isEmpty())
        writeIntProperty(name, int(s.ColorSpace));
    else
        writeStringProperty(name, code);
}

// Follows the same scheme as the color space, except that both ColorVersion3 cases are strings.
// The two must be changed together, since both depend on the same bypass flag.
void VmkSaver::Private::writeGammaSpaceProperty(QString const& name, K7QSDK::ImageProcessingSettings& s)
{
    if (s.ColorVersion == K7QSDK::ColorVersion3) {
        writeStringProperty(name, s.BypassOutputTransform ? QStringLiteral("9G10") : QStringLiteral("12BT"));
        return;
    }
    QString const code = VmkSettingsCodes::gammaCode(int(s.GammaCurve));
    if (code.isEmpty())
        writeIntProperty(name, int(s.GammaCurve));
    else
        writeStringProperty(name, code);
}

// Takes the LUT from the loaded handle or, without one, from the reference kept in
// unreadCreativeLut. If both are missing, the element is still written, with an empty path, edge
// length 0 and lut_enabled false.
void VmkSaver::Private::writeCreative3DLUTProperty(QString const& name, K7QSDK::ImageProcessingSettings& s)
{
    QString path;
    int edge = 0;
    bool enabled = false;
    if (s.Creative3DLut) {
        char const* const lutPath = K7QSDK::Get3DLutPath(s.Creative3DLut);
        // Get3DLutPath may give null, which must not be used as text; the path then stays empty
        // and the copy below is skipped.
        path = lutPath ? QString::fromUtf8(lutPath) : QString();
        edge = K7QSDK::Get3DLutEdgeLength(s.Creative3DLut);
        enabled = s.Creative3DLutEnabled;
    }
    // A loaded LUT takes precedence over the kept reference.
    bool const unread = !s.Creative3DLut && !unreadCreativeLut.isEmpty();
    if (unread) {
        // Named as it was read, and nothing copied: there is no file to copy.
        path = unreadCreativeLut.written;
        edge = unreadCreativeLut.edgeLength;
        enabled = s.Creative3DLutEnabled;
    }
    // Only the clip's own sidecar, written beside it, takes a copy: a sidecar elsewhere (a look file, a
    // render's temporary one) or in memory names the LUT where it is, and writes nothing into the clip's
    // folder.
    bool const besideClip =
        clip && !documentPath.isEmpty() &&
        RegularFile::sameFile(QFileInfo(documentPath).path(), QFileInfo(clip->path()).path());
    // baseName ends at the first dot, so a LUT A001.cube for a clip A001.mov is not copied and
    // keeps its full path.
    if (besideClip && !unread && !path.isEmpty() &&
        QFileInfo(path).baseName() != QFileInfo(clip->path()).baseName()) {
        // The LUT travels with the clip: a copy beside the clip's file, named by file name only.
        QString const fileName = QFileInfo(path).fileName();
        QString const beside = QFileInfo(clip->path()).dir().filePath(fileName);
        // Checked before the copy, since afterwards the file would exist either way. Only files
        // created by this save go into lutCopiesMade.
        bool const fresh = !QFileInfo::exists(beside);
        // QFile::copy does not overwrite. With /luts/warm.cube and a clip in /media, the copy is
        // /media/warm.cube and the path becomes warm.cube. If a different warm.cube is already
        // there, it stays untouched and the path remains /luts/warm.cube. For a LUT already beside
        // the clip the copy fails, yet the contents match, so the short name is used.
        if (QFile::copy(path, beside) && fresh)
            lutCopiesMade << beside;
        // Another LUT of that name already beside the clip, or no copy at all, would read back as the wrong
        // table or none: the LUT is then named where it is.
        if (sameContents(path, beside))
            path = fileName;
    }
    writer.writeEmptyElement(name);
    writer.writeAttribute(QStringLiteral("type"), QStringLiteral("path"));
    writer.writeAttribute(QStringLiteral("lut_path"), path);
    writer.writeAttribute(QStringLiteral("edge_length"), QString::number(edge));
    writer.writeAttribute(QStringLiteral("lut_enabled"),
                          enabled ? QStringLiteral("true") : QStringLiteral("false"));
    // Constant, whatever the state of the LUT; the actual switch is lut_enabled.
    writer.writeAttribute(QStringLiteral("enabled"), QStringLiteral("true"));
}
