#pragma once

#include "export/formats/ExportFormat.h"
#include "export/formats/ExportPreset.h"
#include "project/PresetTreeData.h"

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QMap>
#include <QString>

// Writes export presets as the preset XML: a file of presets and their folder tree at a path, or the text
// of one preset that project files embed. Ids are "export0", "export1", ... in the order presets are
// added; the file lists presets in no order of their fields (readers order them by id).
class ExportPresetWriter
{
public:
    explicit ExportPresetWriter(QString const& path);

    void addPresets(QList<ExportPresetPtr> const& presets);
    QString getNextExportPresetName();
    void addPresetTreeData(PresetTreeDataPtr const& root);
    QMap<ExportPresetPtr, QString> getExportPresetToNameMap() const { return m_ids; }

    // Replaces the file in one step; false when it could not be written completely, the old file then
    // stays as it was.
    bool save();
    // The one-preset text: no declaration, an empty id, one blank of indent per level.
    QString getPresetAsXMLString(ExportPresetPtr const& preset) const;

    QDomElement presetToNode(QDomDocument& document, ExportPresetPtr const& preset);
    QDomElement formatToNode(QDomDocument& document, ExportFormatPtr const& format) const;
    void buildPresetTreeDataNode(QDomDocument& document, QDomElement& parent,
                                 PresetTreeDataPtr const& node) const;
    static void fillInExportTransformSettingsElementAttributes(QDomElement& element,
                                                               OutputTransformSettings const& transform);

    // The file's format version.
    static constexpr int Version = 3;

private:
    int m_counter = 0;
    QMap<ExportPresetPtr, QString> m_ids;
    PresetTreeDataPtr m_tree;
    QString m_path;
};
