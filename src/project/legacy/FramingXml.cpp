/*
 * Converts framings between the project document and ClipFramingSettings objects. Loading runs
 * through a table from tag name to setter, so the order of the child elements does not matter
 * unless a tag repeats. Saving writes the same tags by hand in framingElement, so a new setting
 * needs an entry in both places. The small create functions at the end fix the type name and the
 * text form of a value, and other sections can use them too.
 */
#include "project/legacy/FramingXml.h"

#include "decode/ClipFramingSettings.h"
#include "decode/ZarnImage.h"
#include "project/legacy/TypedValueXml.h"
#include "project/legacy/XmlHelpers.h"

#include <QDomDocument>
#include <QHash>

#include <functional>

namespace {

using TypedValueXml::readBool;
using TypedValueXml::readFloat;
using TypedValueXml::readInt;
using TypedValueXml::readString;

// Names outside the eight settings read as numbers; a number past the last setting would leave the crop
// in a state no one handles, so it reads as no crop.
ClipFramingSettings::CropSetting readCropSetting(QDomElement const& element)
{
    const ClipFramingSettings::CropSetting setting = ClipFramingSettings::toCropSetting(readString(element));
    // The range test relies on NoCrop being the lowest setting and FrameGuide the highest. A
    // setting added after FrameGuide would read as no crop until the upper bound is moved.
    return setting >= ClipFramingSettings::NoCrop && setting <= ClipFramingSettings::FrameGuide
               ? setting
               : ClipFramingSettings::NoCrop;
}

using FramingReader = std::function<void(ClipFramingSettings&, QDomElement const&)>;

// The table is built on the first call and then shared by later loads. Its keys are matched
// exactly, including case.
QHash<QString, FramingReader> const& framingReaders()
{
    static const QHash<QString, FramingReader> readers{
        {QStringLiteral("CropOriginX"), [](auto& f, auto const& e) { f.setCropOriginX(readInt(e)); }},
        {QStringLiteral("CropOriginY"), [](auto& f, auto const& e) { f.setCropOriginY(readInt(e)); }},
        {QStringLiteral("CropSourceWidth"), [](auto& f, auto const& e) { f.setCropSourceWidth(readInt(e)); }},
        {QStringLiteral("CropSourceHeight"),
         [](auto& f, auto const& e) { f.setCropSourceHeight(readInt(e)); }},
        {QStringLiteral("UseClipSource"),
         [](auto& f, auto const& e) { f.setUseClipSourceSize(readBool(e)); }},
        {QStringLiteral("CropWidth"), [](auto& f, auto const& e) { f.setCropWidth(readInt(e)); }},
        {QStringLiteral("CropHeight"), [](auto& f, auto const& e) { f.setCropHeight(readInt(e)); }},
        {QStringLiteral("CropSetting"), [](auto& f, auto const& e) { f.setCropSetting(readCropSetting(e)); }},
        {QStringLiteral("CropEnabled"), [](auto& f, auto const& e) { f.setCropEnabled(readBool(e)); }},
        {QStringLiteral("FitType"),
         [](auto& f, auto const& e) { f.setFitType(ZarnImage::StringToFitType(readString(e))); }},
        {QStringLiteral("Name"), [](auto& f, auto const& e) { f.setName(readString(e)); }},
        {QStringLiteral("FlipVertical"), [](auto& f, auto const& e) { f.setFlipVertically(readBool(e)); }},
        {QStringLiteral("FlipHorizontal"),
         [](auto& f, auto const& e) { f.setFlipHorizontally(readBool(e)); }},
        {QStringLiteral("Rotation"), [](auto& f, auto const& e) { f.setRotation(readFloat(e)); }},
    };
    return readers;
}

// Builds one "Framing" element without attaching it; save puts it into the section. The name
// passed in is the document id that clips refer to, which is separate from the framing's own name
// written further down.
QDomElement framingElement(QDomDocument& document, ClipFramingSettings const& framing, QString const& name)
{
    using namespace FramingXml;
    QDomElement element = document.createElement(QStringLiteral("Framing"));
    element.setAttribute(QStringLiteral("name"), name);
    // Crop values are written only while cropping is on. A framing saved with cropping off
    // therefore loses them: after loading, its origin, sizes and crop setting are whatever a new
    // ClipFramingSettings starts with.
    if (framing.isCropEnabled()) {
        element.appendChild(
            createIntElement(document, QStringLiteral("CropOriginX"), framing.getCropOriginX()));
        element.appendChild(
            createIntElement(document, QStringLiteral("CropOriginY"), framing.getCropOriginY()));
        element.appendChild(
            createIntElement(document, QStringLiteral("CropSourceWidth"), framing.getCropSourceWidth()));
        element.appendChild(
            createIntElement(document, QStringLiteral("CropSourceHeight"), framing.getCropSourceHeight()));
        element.appendChild(
            createBoolElement(document, QStringLiteral("UseClipSource"), framing.getUseClipSourceSize()));
        element.appendChild(createIntElement(document, QStringLiteral("CropWidth"), framing.getCropWidth()));
        element.appendChild(
            createIntElement(document, QStringLiteral("CropHeight"), framing.getCropHeight()));
        element.appendChild(createStringElement(document, QStringLiteral("CropSetting"),
                                                ClipFramingSettings::toString(framing.getCropSetting())));
    }
    // Written in both cases, so that a loaded framing gets its crop state from the document and
    // not from the constructor's default.
    element.appendChild(createBoolElement(document, QStringLiteral("CropEnabled"), framing.isCropEnabled()));
    // The fit type travels as text, and the "FitType" reader turns it back with StringToFitType,
    // so the two conversions must know the same names.
    element.appendChild(
        createStringElement(document, QStringLiteral("FitType"),
                            ZarnImage::FitTypeToString(ZarnImage::FitType(framing.getFitType()))));
    // An empty name gets no element, which leaves the name of a newly constructed framing
    // untouched on loading.
    if (!framing.getName().isEmpty())
        element.appendChild(createStringElement(document, QStringLiteral("Name"), framing.getName()));
    element.appendChild(
        createBoolElement(document, QStringLiteral("FlipVertical"), framing.getFlipVertically()));
    element.appendChild(
        createBoolElement(document, QStringLiteral("FlipHorizontal"), framing.getFlipHorizontally()));
    element.appendChild(
        TypedValueXml::createFloatElement(document, QStringLiteral("Rotation"), framing.getRotation()));
    return element;
}

} // namespace

namespace FramingXml {

QMap<QString, boost::shared_ptr<ClipFramingSettings>> load(QDomDocument const& document)
{
    QMap<QString, boost::shared_ptr<ClipFramingSettings>> framings;
    const QDomElement section =
        XmlHelpers::firstElementOf(document.documentElement(), QStringLiteral("Framings"));
    if (section.isNull())
        return framings;
    auto const& readers = framingReaders();
    // elementsByTagName finds "Framing" elements at any depth below the section, while the
    // settings of an entry are taken from its direct children only.
    for (QDomElement const& entry :
         XmlHelpers::toElements(section.elementsByTagName(QStringLiteral("Framing")))) {
        auto framing = boost::shared_ptr<ClipFramingSettings>(new ClipFramingSettings);
        // Children are applied in document order, so if a tag occurs twice the later value wins.
        // Settings without an element keep the value the constructor gave them.
        for (QDomElement const& child : XmlHelpers::toElements(entry.childNodes())) {
            const auto reader = readers.constFind(child.tagName());
            // An unknown tag is passed over without a message, so extra elements do not stop the
            // load.
            if (reader != readers.constEnd())
                (*reader)(*framing, child);
        }
        // Entries with the same name replace each other and the last one stays. An entry without
        // the attribute is stored under an empty name.
        framings.insert(entry.attribute(QStringLiteral("name")), framing);
    }
    return framings;
}

void save(QDomDocument& document, QMap<boost::shared_ptr<ClipFramingSettings>, QString> const& framings)
{
    if (framings.isEmpty())
        return;
    QDomElement section = document.createElement(QStringLiteral("Framings"));
    // The map is sorted by pointer and not by name, so the order of the entries in the document
    // can differ from one run to the next. Loading does not depend on it.
    for (auto it = framings.constBegin(); it != framings.constEnd(); ++it) {
        // A null framing is skipped. If the map holds nothing else, the section is still appended,
        // but empty.
        if (it.key())
            section.appendChild(framingElement(document, *it.key(), it.value()));
    }
    // The document must already have its root element, because appending to a null element adds
    // nothing.
    document.documentElement().appendChild(section);
}

// The number is written in base ten without regard to the locale: 1920 becomes the text "1920"
// with the type "int".
QDomElement createIntElement(QDomDocument& document, QString const& tag, int value)
{
    return TypedValueXml::createElement(document, tag, QStringLiteral("int"), QString::number(value));
}

// The value is spelled out as "true" or "false", not as 1 or 0.
QDomElement createBoolElement(QDomDocument& document, QString const& tag, bool value)
{
    return TypedValueXml::createElement(document, tag, QStringLiteral("bool"),
                                        value ? QStringLiteral("true") : QStringLiteral("false"));
}

QDomElement createStringElement(QDomDocument& document, QString const& tag, QString const& value)
{
    return TypedValueXml::createElement(document, tag, QStringLiteral("string"), value);
}

} // namespace FramingXml
