/*
 * Reads the look lists of a sidecar XML stream and hands the resulting looks to the clip. Control
 * follows the nesting of the document: readLooks takes a list, readLookList finds or adds a look
 * per entry, readLook takes its name and id, and readLookModules turns the modules into image
 * settings, still-sequence settings and effects. These levels pull from one shared reader, so each
 * has to leave it at the end of its own element, and an error raised on it is seen by the levels
 * above. setQLM1CDLIPS scans the device on its own and leaves its result in hasLegacyCdl and
 * legacyCdlSettings, so it has to run before the modules that use them are read.
 */
#include "sidecar/VmkLoaderPrivate.h"

#include "clip/kinds/StillSequenceClipLookSettings.h"
#include "core/Logger.h"
#include "core/ZarnUuid.h"
#include "effects/PreloadedEffects.h"
#include "effects/ZarnImageEffectFactory.h"
#include "effects/ZarnImageEffectStack.h"
#include "effects/ZarnXML.h"
#include "look/ClipLookSettings.h"
#include "look/K7QClipLookConversions.h"
#include "sidecar/VmkXml.h"

#include <QHash>
#include <QIODevice>

#include <algorithm>

namespace {

QString const hdrModuleClassId = QStringLiteral("com.zarn.hdr");
QString const qlm2MarkerElement = QStringLiteral("QLM2_VMK_REQUIRES_PELLIX_50_OR_ABOVE");
// Compared with getEffectId() in setQLM1CDLIPS to tell which module carries the legacy CDL values.
constexpr int legacyCdlEffectId = 16;

// Fills in an id only where there is none, so an id from the file is kept. readLook overwrites the
// id, with an empty one when the attribute is absent, so this has to be called after it.
void ensureLookId(boost::shared_ptr<ClipLookSettings> const& look)
{
    if (look->Id().get().isEmpty())
        look->Id().set(ZarnUuid::generateUuid());
}

} // namespace

// With findByPath, name is a path such as ".sidecar.looks.": the reader is moved there first and
// the device is put back afterwards. Without it the reader must already stand inside the element.
// The incoming primary is kept unless the list has its own primary element, or it is empty and
// readLookList fills it with the id of the first look.
void VmkLoader::Private::readLooks(VmkLookList& looks, bool looks2, QString name,
                                   ClipLookTypes::ColorVersionType version, QString& primary, bool findByPath)
{
    qint64 position = 0;
    if (findByPath) {
        position = device->pos();
        bool const found = seekToNode(name, 0, true);
        QString trimmed = name;
        // The last segment of the path is the element name: ".sidecar.looks." loses its final dot
        // and section() then gives "looks". With the dot left on, the last section would be empty
        // and the loop below would wait for the end of an element without a name.
        if (trimmed.endsWith(QLatin1Char('.')))
            trimmed.chop(1);
        name = trimmed.section(QLatin1Char('.'), -1);
        // A list that is not there leaves looks and primary as they came in. setDevice resets the
        // reader, so the caller goes on from the saved position without any state of the search.
        if (!found || reader.hasError()) {
            device->seek(position);
            reader.setDevice(device);
            return;
        }
    }
    QSet<QString> held;
    QString const holder = QStringLiteral("The <%1>").arg(name);
    // Holds only a primary written in this list. primary itself may come from the caller or be
    // filled by readLookList, so the check after the loop cannot use it.
    QString named;
    // The looks this list reads, and whether one has no id a primary could name.
    QSet<QString> ids;
    bool anonymous = false;
    while (readNextStartElementUntil(name)) {
        QStringRef const element = reader.name();
        // Only these two elements are limited to one per list; other elements do not reach
        // heldOnce and so do not end the loop here.
        if ((element == QLatin1String("primary") || element == QLatin1String("looklist")) &&
            !heldOnce(held, QStringLiteral("<%1>").arg(element.toString()), holder))
            break;
        if (element == QLatin1String("primary")) {
            named = readValueAsString();
            primary = named;
        } else if (element == QLatin1String("looklist")) {
            // This may set primary to the first look's id, but a primary element that follows the
            // list still overwrites it, so the two can stand in either order.
            readLookList(looks, looks2, version, primary, ids, anonymous);
        } else if (element == qlm2MarkerElement && version == ClipLookTypes::ColorVersionLegacy2) {
            skipCurrentElement();
        } else {
            raiseUnexpectedElementWarning(name);
        }
    }
    // A primary that names no look of the list would show another look as the clip's.
    if (!reader.hasError() && !named.isEmpty() && !anonymous &&
        !ids.contains(QStringLiteral("the look %1").arg(named)))
        reader.raiseError(
            QStringLiteral("The primary look \"%1\" of %2 names no look the file holds").arg(named, name));
    if (findByPath) {
        // A reader error found while reading by path ends the load like any other.
        QString const error = reader.hasError() ? reader.errorString() : QString();
        device->seek(position);
        // setDevice clears the reader's error along with its state, which is why the text was
        // copied out first and is raised again afterwards.
        reader.setDevice(device);
        if (!error.isEmpty())
            reader.raiseError(error);
    }
}

// Looks for an entry's id first in looks, then in the clip, and adds a new look only when both
// fail. A second list that names the same id therefore writes into the same object as the first.
// The ids and anonymous results go back to readLooks, which checks the primary against them.
void VmkLoader::Private::readLookList(VmkLookList& looks, bool looks2,
                                      ClipLookTypes::ColorVersionType version, QString& primary,
                                      QSet<QString>& ids, bool& anonymous)
{
    while (readNextStartElementUntil(QStringLiteral("looklist"))) {
        if (reader.name() != QLatin1String("look")) {
            raiseUnexpectedElementWarning(QStringLiteral("looklist"));
            continue;
        }
        QString const id = reader.attributes().value(QLatin1String("id")).toString();
        anonymous = anonymous || id.isEmpty();
        // A look read twice into one would keep the later of the two.
        if (!id.isEmpty() &&
            !heldOnce(ids, QStringLiteral("the look %1").arg(id), QStringLiteral("The look list")))
            return;
        boost::shared_ptr<ClipLookSettings> look;
        // A match here was put in looks by an earlier list, since a repeat within this one has
        // already ended at heldOnce. It is in the list already, so it is not appended again.
        if (!id.isEmpty())
            look = getLookById(looks, id);
        if (!look) {
            if (!id.isEmpty())
                look = clip->getLookById(id);
            // Example: the clip holds A and the file lists A and B, with looks still empty. A is
            // reused from the clip, B is added to it, and both are appended in file order.
            if (!look)
                look = clip->addNewLook(false);
            looks.append(look);
        }
        readLook(look, looks2, version);
        ensureLookId(look);
        // Comes after ensureLookId so that the first look can stand in as the primary even if the
        // file gave it no id.
        if (primary.isEmpty())
            primary = look->Id().get();
    }
}

// The reader must stand on the look's start element, because both attributes are taken before the
// loop moves it on. An absent attribute reads as empty and clears what the look held.
// readLookPresetById calls this directly, without ensureLookId.
void VmkLoader::Private::readLook(boost::shared_ptr<ClipLookSettings> const& look, bool looks2,
                                  ClipLookTypes::ColorVersionType version)
{
    look->Name().set(reader.attributes().value(QLatin1String("name")).toString());
    look->Id().set(reader.attributes().value(QLatin1String("id")).toString());
    QSet<QString> held;
    while (readNextStartElementUntil(QStringLiteral("look"))) {
        if (reader.name() == QLatin1String("lookmodules")) {
            if (!heldOnce(held, QStringLiteral("<lookmodules>"), QStringLiteral("The look")))
                return;
            readLookModules(look, looks2, version);
        } else
            raiseUnexpectedElementWarning(QStringLiteral("look"));
    }
}

// K7QIPS goes to the image settings, still_sequence to its own reader, and any other module is
// handled as an effect. Built-in effects are changed in place, while the rest gather in created
// and reach the user's stack only after the loop ends without a reader error. An error therefore
// leaves that stack as it was, but settings and built-in effects from earlier modules are already
// written.
void VmkLoader::Private::readLookModules(boost::shared_ptr<ClipLookSettings> const& look, bool looks2,
                                         ClipLookTypes::ColorVersionType version)
{
    (void)looks2;
    ZarnImageEffectStack::EffectList created;
    // The raw pointers used as keys stay valid because created holds a shared pointer to each of
    // these effects.
    QHash<ZarnImageEffect const*, int> orders;
    // The look's settings and the effects it holds one of; the user's stack may hold an effect kind twice.
    QSet<QString> held;
    while (readNextStartElementUntil(QStringLiteral("lookmodules"))) {
        if (reader.name() != QLatin1String("module")) {
            raiseUnexpectedElementWarning(QStringLiteral("lookmodules"));
            continue;
        }
        QString const name = reader.attributes().value(QLatin1String("name")).toString();
        bool const builtIn =
            look->getBuiltInEffectStack() && look->getBuiltInEffectStack()->getEffectWithClassId(name);
        if ((builtIn || name == QLatin1String("K7QIPS") || name == QLatin1String("still_sequence")) &&
            !heldOnce(held, QStringLiteral("the module %1").arg(name), QStringLiteral("The look")))
            return;
        if (name == QLatin1String("K7QIPS")) {
            K7QSDK::ImageProcessingSettings block;
            // The block is filled from the look, passed through the module reader and then written
            // back to the look, so the order of these calls matters.
            K7QClipLookConversions::setIps(block, look);
            // Carries Qlm2Advanced through the block; it is copied back by hand after
            // setClipLookSettings.
            block.BypassOutputTransform = look->Qlm2Advanced().get();
            block.ColorVersion = K7QClipLookConversions::toColorVersion(version);
            // This member outlives the call, so it is cleared for each module; otherwise a LUT
            // kept from one look would be handed to the next.
            unreadCreativeLut = {};
            readLookModuleK7QIPS(block);
            // For color versions other than ColorVersion3 the CDL saturation is derived from
            // Saturation. With Saturation 1.2 and a legacy CDL saturation of 0.5 it becomes 0.6;
            // without a legacy CDL it is 1.2. The legacy values come from one scan of the document
            // and apply to each look read here.
            if (block.ColorVersion != K7QSDK::ColorVersion3) {
                if (hasLegacyCdl) {
                    block.SlopeR = legacyCdlSettings.SlopeR;
                    block.SlopeG = legacyCdlSettings.SlopeG;
                    block.SlopeB = legacyCdlSettings.SlopeB;
                    block.OffsetR = legacyCdlSettings.OffsetR;
                    block.OffsetG = legacyCdlSettings.OffsetG;
                    block.OffsetB = legacyCdlSettings.OffsetB;
                    block.PowerR = legacyCdlSettings.PowerR;
                    block.PowerG = legacyCdlSettings.PowerG;
                    block.PowerB = legacyCdlSettings.PowerB;
                    // The legacy CDL effect's own saturation scales the look's.
                    block.CdlSaturation = block.Saturation * legacyCdlSettings.CdlSaturation;
                } else {
                    block.CdlSaturation = block.Saturation;
                }
            }
            K7QClipLookConversions::setClipLookSettings(look, block);
            look->Qlm2Advanced().set(block.BypassOutputTransform);
            if (auto const raw = boost::dynamic_pointer_cast<K7QClipLookSettings>(look))
                raw->setUnreadCreativeLut(unreadCreativeLut);
            continue;
        }
        if (name == QLatin1String("still_sequence")) {
            if (auto const still = boost::dynamic_pointer_cast<StillSequenceClipLookSettings>(look)) {
                readLookModuleStillSequence(still);
            } else {
                Logger::Instance().log(4, "VmkLoader::readLookModules: Attempting to read a still_sequence "
                                          "module look for a non-still-sequence. Is the VMK mistached with "
                                          "the clip type?");
                // The module still has to be consumed, or its children would be met as if they
                // stood directly in lookmodules.
                skipCurrentElement();
            }
            continue;
        }
        // Both enabled and order have to be read before readXmlUntilEndOfElement moves the reader
        // off the start element that carries them. A missing enabled counts as true.
        bool const enabled = readSwitchAttribute(QStringLiteral("enabled"), true);
        if (reader.hasError())
            return;
        // The place of the effect in the look: a word or one below 0 would move it unsaid.
        bool orderOk = true;
        int order = 0;
        if (reader.attributes().hasAttribute(QLatin1String("order")))
            order = reader.attributes().value(QLatin1String("order")).toInt(&orderOk, 10);
        // "2" passes, while "first", "1.5", "-1" and an empty value are refused. A missing
        // attribute keeps order at 0.
        if (!orderOk || order < 0) {
            reader.raiseError(
                QStringLiteral(
                    "The value \"%1\" of order in the module %2 is not a whole number of 0 or more")
                    .arg(reader.attributes().value(QLatin1String("order")).toString(), name));
            return;
        }
        // The content is taken out whole even if no effect turns out to use it, which also moves
        // the reader past the module. The checks below run on this copy before an effect receives
        // it.
        QByteArray const content = VmkXml::readXmlUntilEndOfElement(reader, false);
        if (reader.hasError())
            return;
        // An effect value that is no number would render as the effect's default, or not at all.
        QString badValue;
        QString badName;
        if (VmkXml::findNonFiniteValue(content, badValue, badName)) {
            reader.raiseError(QStringLiteral("The value \"%1\" of %2 in the module %3 is not a finite number")
                                  .arg(badValue, badName, name));
            return;
        }
        // A built-in effect takes precedence over a newly created one. It is not added to created,
        // so its order value has no influence.
        boost::shared_ptr<ZarnImageEffect> effect =
            look->getBuiltInEffectStack() ? look->getBuiltInEffectStack()->getEffectWithClassId(name)
                                          : boost::shared_ptr<ZarnImageEffect>();
        if (!effect) {
            effect = ZarnImageEffectFactory::createImageEffect(name);
            // An effect that is not implemented stays out of the stack but still goes through the
            // value check below, so an unreadable value in it ends the load. A name the factory
            // does not know gives no effect, and its module is passed over.
            if (effect && effect->isImplemented()) {
                created.append(effect);
                orders.insert(effect.get(), order);
            }
        }
        // A word where the effect reads a number or a switch would render it with 0, off or a default.
        if (QString const unread = effect ? effect->unreadableValue(content) : QString(); !unread.isEmpty()) {
            reader.raiseError(QStringLiteral("In the module %1, %2").arg(name, unread));
            return;
        }
        if (effect) {
            effect->setEnabled(enabled);
            effect->setSessionData(content);
        }
        // Depends on the module name alone, so the extra data is read whether or not an effect was
        // made.
        if (name == hdrModuleClassId)
            readHdrExtraData(content);
    }
    if (reader.hasError())
        return;
    boost::shared_ptr<ZarnImageEffectStack> const stack = look->getEffectStack();
    if (!stack)
        return;
    // A look read from a sidecar or a look file is the whole look: one without effect modules has none,
    // whatever the clip held before. A preset applied to a clip adds its effects only.
    if (!created.isEmpty() || !lookPresetMode) {
        // Effects of equal order keep their file order, which a plain sort would not promise:
        // orders 2, 0, 0 give the second, the third, then the first.
        std::stable_sort(created.begin(), created.end(),
                         [&orders](boost::shared_ptr<ZarnImageEffect> const& a,
                                   boost::shared_ptr<ZarnImageEffect> const& b) {
                             return orders.value(a.get(), 0) < orders.value(b.get(), 0);
                         });
        stack->setEffects(created);
    }
    // Follows setEffects so that it works on the new list, and also runs when a preset left the
    // stack as it was.
    PreloadedEffects::addTo(*stack, version == ClipLookTypes::ColorVersionQlm2);
}

// Writes only the values that are present; a setting without an element keeps what the look had.
void VmkLoader::Private::readLookModuleStillSequence(
    boost::shared_ptr<StillSequenceClipLookSettings> const& look)
{
    while (readNextStartElementUntil(QStringLiteral("module"))) {
        QStringRef const name = reader.name();
        // The name refers to the reader's current token, so the choice is stored as a flag before
        // readWholeNumber moves the reader on.
        bool const colorSpace = name == QLatin1String("imagecolorspace");
        if (!colorSpace && name != QLatin1String("imagegammaspace")) {
            skipCurrentElement();
            continue;
        }
        int value = 0;
        if (!readWholeNumber(value))
            return;
        if (colorSpace)
            look->ImageColorSpace().set(ClipLookTypes::ColorSpaceType(value));
        else
            look->ImageGammaCurve().set(ClipLookTypes::GammaCurveType(value));
    }
}

// Returns the first match, or null. An empty id would match a look that has none, so readLookList
// asks only with a filled id.
boost::shared_ptr<ClipLookSettings> VmkLoader::Private::getLookById(VmkLookList& looks, QString const& id)
{
    for (auto const& look : looks)
        if (look->Id().get() == id)
            return look;
    return {};
}

// The marker decides which of the two primary ids counts, and an empty list leaves the clip
// untouched. A single look becomes active whatever the primary says. With several, the one whose
// id matches is set; an empty primary makes the condition hold for each look in turn.
void VmkLoader::Private::applyLookListToClip(VmkLookList& looks, QString const& primaryLooks,
                                             QString const& primaryLooks2, bool hasLooks2, bool noQlm2Marker)
{
    (void)hasLooks2;
    if (looks.isEmpty())
        return;
    clip->setLooks(looks);
    QString const primary = noQlm2Marker ? primaryLooks : primaryLooks2;
    for (auto const& look : looks)
        if (looks.size() == 1 || primary.isEmpty() || look->Id().get() == primary)
            clip->setActiveLook(look);
}

// Works on a copy of the clip's pairing: values the element does not give stay as they are, and a
// value that fails leaves the clip unchanged. The tokens come from pairingReader, but errors are
// raised on the main reader so that the load itself sees them.
void VmkLoader::Private::readHdrManualPairing(QXmlStreamReader& pairingReader)
{
    VmkHdrPairing pairing = clip->getHdrPairing();
    while (!pairingReader.atEnd()) {
        QXmlStreamReader::TokenType const token = VmkXml::readNext(pairingReader);
        if (token == QXmlStreamReader::EndElement && pairingReader.name() == QLatin1String("pairing"))
            break;
        if (token != QXmlStreamReader::StartElement)
            continue;
        QStringRef const name = pairingReader.name();
        QString const value = pairingReader.attributes().value(QLatin1String("value")).toString();
        // Points at the field of the copy to fill, and is null for the flag and for unknown
        // elements. Unknown elements leave ok true and are passed over.
        int* const number = name == QLatin1String("subclip_track_count")   ? &pairing.subClipTrackCount
                            : name == QLatin1String("subclip_track_index") ? &pairing.subClipTrackIndex
                            : name == QLatin1String("subclip_track_index_offset")
                                ? &pairing.subClipTrackIndexOffset
                                : nullptr;
        bool ok = true;
        if (number)
            *number = value.toInt(&ok, 10);
        else if (name == QLatin1String("inverse_subclip_tracks"))
            ok = ZarnXML::parseFlag(value, pairing.inverseSubClipTracks);
        // The pairing of the eyes read as 0 would show one track as both.
        if (!ok) {
            reader.raiseError(QStringLiteral("The value \"%1\" of %2 in the HDR pairing does not read")
                                  .arg(value, name.toString()));
            return;
        }
    }
    clip->setHdrPairing(pairing);
}

// Looks ahead with a reader of its own for the first enabled module in looks whose effect has the
// legacy CDL id. The scan ends at the first end of a lookmodules element, so later looks are not
// searched. legacyCdlSettings holds values from this scan only when hasLegacyCdl is true.
void VmkLoader::Private::setQLM1CDLIPS()
{
    qint64 const position = device->pos();
    QXmlStreamReader scan(device);
    ++parseCount;
    hasLegacyCdl = false;
    bool inLooks = false;
    while (!scan.atEnd()) {
        QXmlStreamReader::TokenType const token = VmkXml::readNext(scan);
        if (scan.hasError())
            break;
        if (!inLooks) {
            inLooks = token == QXmlStreamReader::StartElement && scan.name() == QLatin1String("looks");
            continue;
        }
        if (token == QXmlStreamReader::EndElement &&
            (scan.name() == QLatin1String("looks") || scan.name() == QLatin1String("lookmodules")))
            break;
        if (token != QXmlStreamReader::StartElement || scan.name() != QLatin1String("module"))
            continue;
        QString const name = scan.attributes().value(QLatin1String("name")).toString();
        if (name == QLatin1String("K7QIPS") || name == QLatin1String("still_sequence"))
            continue;
        // The effect is created just to learn its id from the class name. Here a module counts as
        // disabled only if its attribute is exactly "false"; a missing one counts as enabled.
        boost::shared_ptr<ZarnImageEffect> const effect = ZarnImageEffectFactory::createImageEffect(name);
        if (!effect || scan.attributes().value(QLatin1String("enabled")) == QLatin1String("false") ||
            int(effect->getEffectId()) != legacyCdlEffectId)
            continue;
        // The values count only if cdl is the module's first child. Either way this module ends
        // the scan.
        if (scan.readNextStartElement() && scan.name() == QLatin1String("cdl")) {
            readSlopeOffsetPowerSaturation(legacyCdlSettings, scan);
            hasLegacyCdl = true;
        }
        break;
    }
    // The scan has read ahead on the shared device, so the position is restored for whoever reads
    // next.
    device->seek(position);
}
