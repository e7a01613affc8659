#pragma once

#include "look/ClipLookPreset.h"
#include "sidecar/CopyPresetPersister.h"
#include "sidecar/PresetFileDataPersister.h"
#include "sidecar/PresetFileNameDecorator.h"
#include "sidecar/PresetLegacyDataConverter.h"

#include <QMap>
#include <QString>

#include <boost/shared_ptr.hpp>

class ClipLookSettings;
class LookSettings;
namespace tinyxml2 {
class XMLDocument;
class XMLElement;
} // namespace tinyxml2

// The look-specific pieces that the look presets panel hands to its preset tree: how one preset's look is
// written, read, copied, converted from the legacy look file and named.

// Writes or reads the look of one preset.
class LookPresetFileDataPersister : public PresetFileDataPersister
{
public:
    // A new preset of the look (none for a null look).
    explicit LookPresetFileDataPersister(boost::shared_ptr<ClipLookSettings> const& look);
    // Around a given preset: an empty one receives what loadData reads, a dropped one is written.
    explicit LookPresetFileDataPersister(ClipLookPresetPtr const& preset);

    // Replaces the file whole, or leaves it as it was.
    bool saveData(QString const& dataFile) override;
    // Refuses (false) a file that cannot be read or is no whole look preset; errorText says why.
    bool loadData(QString const& dataFile) override;

    ClipLookPresetPtr getPreset() const { return m_preset; }
    QString errorText() const { return m_error; }

private:
    ClipLookPresetPtr m_preset;
    QString m_error;
};

// Copies a preset file from (saveData) or to (loadData) an outside path.
using CopyLookPresetPersister = CopyPresetPersister;

// Writes one look of the legacy look file as a look preset, its legacy section pruned of what the legacy
// look does not hold. Runs on the preset tree's worker thread and reads only its own copy of the map.
class LegacyLookDataConverter : public PresetLegacyDataConverter
{
public:
    using LookMap = QMap<QString, boost::shared_ptr<LookSettings>>;

    explicit LegacyLookDataConverter(LookMap looks) : m_looks(std::move(looks)) {}

    bool saveData(QString const& legacyId, QString const& dataFile) override;

private:
    LookMap m_looks;
};

// Shows presets as "QLM2: " or "Legacy: " followed by their name, by the colour version of the look.
class LookPresetFileNameDecorator : public PresetFileNameDecorator
{
public:
    explicit LookPresetFileNameDecorator(PresetTreeModel* model) : m_model(model) {}

    QString decorateName(PresetTreeModel* model, QString const& name,
                         boost::shared_ptr<ClipLookSettings> const& look) override;
    QString decorateName(QStringList const& prefixes, QString const& name, QString const& dataFile) override;

private:
    PresetTreeModel* m_model;
};

namespace LookPresetXml {

// The first look of the section ("looks" or "looks2"); each missing step on the way is logged.
tinyxml2::XMLElement* getPrimaryLookElement(tinyxml2::XMLDocument& document, char const* section);
// The element at a dotted path such as ".sidecar.looks2.": the first matching child at each step.
tinyxml2::XMLElement* getElement(tinyxml2::XMLDocument& document, QString const& path);
// Reads a preset file into the document, keeping its white space; false when it cannot be read or parsed.
bool loadDocument(tinyxml2::XMLDocument& document, QString const& path);
// Prints the document in the sidecar form and replaces the file with it in one step.
bool saveDocument(tinyxml2::XMLDocument const& document, QString const& path);

} // namespace LookPresetXml
