/*
 * Reads and writes look presets as files, converts legacy looks into them and marks preset names
 * by the kind of look inside. The persisters move a preset's XML between memory and disk and check
 * it before use. The converter fills a complete look from the legacy one, has it written as XML,
 * and cuts out the elements the legacy look never set. The decorator strips a name and puts a
 * prefix back, judging either from a live look or from the file's XML. The LookPresetXml helpers
 * do the loading, lookup and saving; the elements they return belong to the document and live no
 * longer than it does.
 */
#include "ui/tools/look/LookPresetFiles.h"

#include "core/AtomicSaveFile.h"
#include "core/Logger.h"
#include "effects/ZarnXML.h"
#include "look/ClipLookSettings.h"
#include "look/DummyClipLookSettings.h"
#include "project/legacy/LookSettings.h"
#include "project/legacy/LookSettingsConversions.h"
#include "sidecar/VmkSaver.h"
#include "ui/presets/PresetTreeModel.h"

#include <QFile>

#include <boost/make_shared.hpp>

#include <tinyxml2.h>

namespace {

// The first is compared with a module's name attribute, the second is looked up as an element
// name.
char const* const ModuleName = "K7QIPS";
char const* const LegacyMarker = "QLM2_VMK_REQUIRES_PELLIX_50_OR_ABOVE";

// Which element of the legacy section a look property writes, and under which parent.
enum class PruneParent
{
    Module,
    Gain,
    LiftGammaGain,
};

// The parent is part of each row because names repeat: "gain" is a section of the module holding
// red, green and blue, and also an element inside the lift, gamma and gain section.
struct PruneRow
{
    ClipLookProperty::Property& (*property)(ClipLookSettings&);
    char const* element;
    PruneParent parent;
};

// The lambda captures nothing, so it converts to the plain function pointer that PruneRow stores.
#define LOOK_PROPERTY(Accessor)                                                                              \
    [](ClipLookSettings& look) -> ClipLookProperty::Property& { return look.Accessor(); }

// The three gain channels have an element each, but lift, gamma and gain under LiftGammaGain are
// single elements, and the red property alone decides whether each one stays.
PruneRow const PruneRows[] = {
    {LOOK_PROPERTY(ColorSpace), "colorspace", PruneParent::Module},
    {LOOK_PROPERTY(GammaCurve), "gammaspace", PruneParent::Module},
    {LOOK_PROPERTY(Kelvin), "kelvin", PruneParent::Module},
    {LOOK_PROPERTY(Tint), "tint", PruneParent::Module},
    {LOOK_PROPERTY(ISO), "iso", PruneParent::Module},
    {LOOK_PROPERTY(Quarn), "quarn", PruneParent::Module},
    {LOOK_PROPERTY(Shadow), "shadow", PruneParent::Module},
    {LOOK_PROPERTY(HLQ), "hlq", PruneParent::Module},
    {LOOK_PROPERTY(Saturation), "saturation", PruneParent::Module},
    {LOOK_PROPERTY(Contrast), "contrast", PruneParent::Module},
    {LOOK_PROPERTY(Brightness), "brightness", PruneParent::Module},
    {LOOK_PROPERTY(ExposureCompensation), "exposurecompensation", PruneParent::Module},
    {LOOK_PROPERTY(GainRed), "red", PruneParent::Gain},
    {LOOK_PROPERTY(GainGreen), "green", PruneParent::Gain},
    {LOOK_PROPERTY(GainBlue), "blue", PruneParent::Gain},
    {LOOK_PROPERTY(OLPFCompensation), "sharpness", PruneParent::Module},
    {LOOK_PROPERTY(Denoise), "denoise", PruneParent::Module},
    {LOOK_PROPERTY(LumaCurve), "lumacurve", PruneParent::Module},
    {LOOK_PROPERTY(RedCurve), "redcurve", PruneParent::Module},
    {LOOK_PROPERTY(GreenCurve), "greencurve", PruneParent::Module},
    {LOOK_PROPERTY(BlueCurve), "bluecurve", PruneParent::Module},
    {LOOK_PROPERTY(LiftRed), "lift", PruneParent::LiftGammaGain},
    {LOOK_PROPERTY(GammaRed), "gamma", PruneParent::LiftGammaGain},
    {LOOK_PROPERTY(LGGainRed), "gain", PruneParent::LiftGammaGain},
    {LOOK_PROPERTY(Qlm2Advanced), "bypassqlm2outputtransform", PruneParent::Module},
};

#undef LOOK_PROPERTY

tinyxml2::XMLElement* firstModuleNamed(tinyxml2::XMLElement* modules, char const* name)
{
    for (auto* module = modules->FirstChildElement("module"); module;
         module = module->NextSiblingElement("module")) {
        // A module without a name attribute is passed over, and the first match in document order
        // wins.
        char const* const value = module->Attribute("name");
        if (value && qstrcmp(value, name) == 0)
            return module;
    }
    return nullptr;
}

void removeChild(tinyxml2::XMLElement* parent, char const* name)
{
    // A section may be missing from the XML, in which case there is nothing to remove.
    if (!parent)
        return;
    // DeleteChild frees the element, so pointers to it must not be used afterwards.
    if (tinyxml2::XMLElement* child = parent->FirstChildElement(name))
        parent->DeleteChild(child);
}

QString stripped(QStringList const& prefixes, QString const& name)
{
    return PresetTreeModel::getUndecoratedName(prefixes, name, true);
}

} // namespace

// --- Element lookups ---------------------------------------------------------------------------------

tinyxml2::XMLElement* LookPresetXml::getPrimaryLookElement(tinyxml2::XMLDocument& document,
                                                           char const* section)
{
    // Goes down sidecar, section, looklist and look, taking the first match at each step. The
    // first three log when they are missing; a list without a look returns null silently.
    tinyxml2::XMLElement* const sidecar = document.FirstChildElement("sidecar");
    if (!sidecar) {
        Logger::Instance().log(1, "Legacy look converter - no sidecar element found");
        return nullptr;
    }
    tinyxml2::XMLElement* const looks = sidecar->FirstChildElement(section);
    if (!looks) {
        Logger::Instance().log(1, "Legacy look converter - no %s element found", section);
        return nullptr;
    }
    tinyxml2::XMLElement* const list = looks->FirstChildElement("looklist");
    if (!list) {
        Logger::Instance().log(1, "Legacy look converter - no looklist element found");
        return nullptr;
    }
    return list->FirstChildElement("look");
}

tinyxml2::XMLElement* LookPresetXml::getElement(tinyxml2::XMLDocument& document, QString const& path)
{
    // Empty parts are skipped, so ".sidecar.looks2." means sidecar, then looks2. A path with no
    // names returns null.
    QStringList const names = path.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    tinyxml2::XMLElement* element = nullptr;
    for (QString const& name : names) {
        QByteArray const utf8 = name.toUtf8();
        // The first name is sought in the document itself, later ones under the element just
        // found. Only the first element of each name is followed, with no return to try its
        // siblings.
        element = element ? element->FirstChildElement(utf8.constData())
                          : document.FirstChildElement(utf8.constData());
        if (!element)
            return nullptr;
    }
    return element;
}

bool LookPresetXml::loadDocument(tinyxml2::XMLDocument& document, QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray const bytes = file.readAll();
    // An empty file counts as a failure, just like one that cannot be opened or parsed.
    return !bytes.isEmpty() &&
           document.Parse(bytes.constData(), size_t(bytes.size())) == tinyxml2::XML_SUCCESS;
}

bool LookPresetXml::saveDocument(tinyxml2::XMLDocument const& document, QString const& path)
{
    QByteArray const bytes = ZarnXML::TiXmlPrinter::print(document);
    return AtomicSaveFile::save(path, bytes);
}

// --- Persisters --------------------------------------------------------------------------------------

LookPresetFileDataPersister::LookPresetFileDataPersister(boost::shared_ptr<ClipLookSettings> const& look)
    : m_preset(look ? boost::make_shared<ClipLookPreset>(look) : ClipLookPresetPtr())
{
}

LookPresetFileDataPersister::LookPresetFileDataPersister(ClipLookPresetPtr const& preset) : m_preset(preset)
{
}

bool LookPresetFileDataPersister::saveData(QString const& dataFile)
{
    if (!m_preset)
        return false;
    QByteArray const xml = m_preset->getXml();
    // Without XML nothing is written, so a file already there stays as it is.
    if (xml.isEmpty())
        return false;
    // A write that stops half-way must not leave a preset the tree would read back as whole.
    return AtomicSaveFile::save(dataFile, xml);
}

bool LookPresetFileDataPersister::loadData(QString const& dataFile)
{
    // The preset is the target of the load, so a persister built from a null look cannot load.
    if (!m_preset)
        return false;
    QFile file(dataFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        m_error = file.errorString();
        return false;
    }
    QByteArray const xml = file.readAll();
    // A preset cut short or not a preset at all is refused whole, before any look sees it.
    m_error = ClipLookPreset::documentError(xml);
    if (!m_error.isEmpty())
        return false;
    // Reached only with m_error empty. A persister built from a preset shares it with the caller,
    // who sees the new XML too.
    m_preset->setXml(xml);
    return true;
}

// --- Legacy conversion -------------------------------------------------------------------------------

bool LegacyLookDataConverter::saveData(QString const& legacyId, QString const& dataFile)
{
    // An unknown id gives a null pointer, not an entry in the map.
    boost::shared_ptr<LookSettings> const legacy = m_looks.value(legacyId);
    if (!legacy) {
        Logger::Instance().log(1, "Legacy look converter - look not found");
        return false;
    }
    auto const look = boost::make_shared<DummyClipLookSettings>();
    // The saver needs a complete look, so the legacy values are first set on a temporary one; what
    // they did not cover is pruned from the XML below.
    LookSettingsConversions::setClipLookSettings(legacy, look);

    QByteArray bytes;
    VmkSaver saver;
    if (!saver.saveVmkLookPreset(bytes, look)) {
        Logger::Instance().log(1, "Legacy look converter - error saving VMK look: %s",
                               saver.getErrorMessage().toLocal8Bit().constData());
        return false;
    }
    tinyxml2::XMLDocument document;
    if (document.Parse(bytes.constData(), size_t(bytes.size())) != tinyxml2::XML_SUCCESS) {
        Logger::Instance().log(1, "Legacy look converter - error saving VMK look: %s", document.ErrorStr());
        return false;
    }
    tinyxml2::XMLElement* const primary = LookPresetXml::getPrimaryLookElement(document, "looks");
    tinyxml2::XMLElement* const modules = primary ? primary->FirstChildElement("lookmodules") : nullptr;
    // No return is needed here: module stays null without the modules, and the next check logs and
    // leaves.
    if (!modules)
        Logger::Instance().log(1, "Legacy look converter - no lookmodules element found");
    tinyxml2::XMLElement* const module = modules ? firstModuleNamed(modules, ModuleName) : nullptr;
    if (!module) {
        Logger::Instance().log(1, "Legacy look converter - no K7QIPS module element found");
        return false;
    }
    // Fetched once, before any pruning. This holds because no row deletes these two sections from
    // the module; a row that did would leave the pointers dangling.
    tinyxml2::XMLElement* const gain = module->FirstChildElement("gain");
    tinyxml2::XMLElement* const liftGammaGain = module->FirstChildElement("liftgammagain");
    for (PruneRow const& row : PruneRows) {
        // A legacy look that holds only the kelvin property keeps "kelvin", while "tint", "iso"
        // and the other listed elements go. Elements not in the table stay whatever the legacy
        // look holds.
        if (legacy->contains(row.property(*look).name().toQString()))
            continue;
        tinyxml2::XMLElement* const parent = row.parent == PruneParent::Module ? module
                                             : row.parent == PruneParent::Gain ? gain
                                                                               : liftGammaGain;
        removeChild(parent, row.element);
    }
    return LookPresetXml::saveDocument(document, dataFile);
}

// --- Names -------------------------------------------------------------------------------------------

QString LookPresetFileNameDecorator::decorateName(PresetTreeModel* model, QString const& name,
                                                  boost::shared_ptr<ClipLookSettings> const& look)
{
    if (!look)
        return name;
    // A model passed in takes precedence over the decorator's own; with neither, the name is used
    // as given.
    PresetTreeModel* const owner = model ? model : m_model;
    // Stripped before a prefix is added, so that a name decorated earlier does not collect a
    // second one.
    QString const bare = owner ? owner->getUndecoratedName(name, true) : name;
    if (look->ColorVersion().get() == ClipLookTypes::ColorVersionQlm2)
        return QStringLiteral("QLM2: ") + bare;
    return bare;
}

QString LookPresetFileNameDecorator::decorateName(QStringList const& prefixes, QString const& name,
                                                  QString const& dataFile)
{
    if (dataFile.isEmpty())
        return name;
    tinyxml2::XMLDocument document;
    // An empty result tells the caller that the file could not be read, unlike a missing path,
    // which returns the name unchanged.
    if (!LookPresetXml::loadDocument(document, dataFile))
        return QString();
    QString const bare = stripped(prefixes, name);
    QString const legacy = QStringLiteral("Legacy: ") + bare;
    // The marker contains no dot, so it stays a single step of the path. A file without it is
    // legacy, whatever else it holds.
    if (!LookPresetXml::getElement(document, QStringLiteral(".sidecar.looks.%1.").arg(LegacyMarker)))
        return legacy;
    tinyxml2::XMLElement* const qlm2 =
        LookPresetXml::getElement(document, QStringLiteral(".sidecar.looks2."));
    if (!qlm2)
        return legacy;
    int version = 0;
    // The first module's own colorversion element takes precedence; the attribute on looks2 is
    // read only if that element is absent.
    if (tinyxml2::XMLElement* const element = LookPresetXml::getElement(
            document, QStringLiteral(".sidecar.looks2.looklist.look.lookmodules.module.colorversion."))) {
        // A missing or non-numeric value reads as 0, which leaves the name bare.
        version = QString::fromUtf8(element->Attribute("value")).toInt();
    } else {
        version = QString::fromUtf8(qlm2->Attribute("colorversion")).toInt();
    }
    // For the name "Sunset", version 3 gives "QLM2: Sunset" and version 2 gives "Sunset".
    return version >= 3 ? QStringLiteral("QLM2: ") + bare : bare;
}
