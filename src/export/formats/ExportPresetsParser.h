#pragma once

#include "export/formats/ExportFormat.h"
#include "export/formats/ExportPreset.h"
#include "project/PresetTreeData.h"

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QDomNode>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>

// Reads the preset XML that ExportPresetWriter writes, and the older forms of it: element names in any
// case inside presets and formats, defaults for what a document leaves out, the settings blocks and audio
// masks of older versions. A preset whose values do not convert is dropped and logged; the others stay.
// A reader gathers the presets of every document it loads, by id; a preset whose id is empty or already
// taken gets a fresh one.
class ExportPresetsParser
{
public:
    ExportPresetsParser() = default;
    virtual ~ExportPresetsParser() = default;

    // False when the file cannot be read, nests too deep or is not well-formed; true otherwise, also when
    // no preset could be read.
    bool load(QString const& path);
    // The presets of an XML text, ordered by id; empty for text that does not parse.
    static QList<ExportPresetPtr> loadPresetsFromXml(QByteArray const& xml);

    // Why the last load returned false: the file unreadable, or not well-formed XML (with the line).
    QString errorString() const { return m_error; }
    // The presets dropped because a value did not convert: each one's name and what did not convert.
    QList<QPair<QString, QString>> droppedPresets() const { return m_dropped; }

    QList<ExportPresetPtr> getExportPresets() const { return m_presets.values(); }
    QMap<QString, ExportPresetPtr> getExportPresetMap() const { return m_presets; }
    PresetTreeDataPtr getPresetTreeData() const { return m_tree; }

    bool parseExportPresets(QDomDocument const& document);
    bool parseExportPreset(QDomNode const& node);
    bool parseDebayerSettings(QDomNode const& node);
    bool parseExportFormats(QDomNode const& node);
    bool parseExportFormat(QDomNode const& node);
    bool parseBurnIn(QDomNode const& node);
    bool parseWatermark(QDomNode const& node);
    bool parseCrop(QDomNode const& node);
    bool parseExporterData(QDomNode const& node);
    // The legacy settings block of the format being read; see ExportPresetsQtData.cpp.
    bool parseQtData(QDomNode const& node);
    void parseExportTransformSettingsSettings(QString const& context, QDomElement const& element,
                                              OutputTransformSettings& transform);
    void parseExportPresetTree(QDomDocument const& document, QDomElement const& element,
                               PresetTreeDataPtr const& parent);

    static QString convertOldBurnInToString(int code);
    static bool parseBool(QString const& text);
    // The pixel type that a format of this type is exported in.
    static unsigned int pixelTypeForFormat(int formatType);

private:
    // Parses the bytes after the nesting check; false when either refuses them.
    static bool parseDocument(QByteArray const& xml, QDomDocument& document);
    static bool parseDocument(QByteArray const& xml, QDomDocument& document, QString& error);
    // Notes the first value of the preset being read that did not convert.
    void noteFault(QDomElement const& element, QString const& attribute);

    ExportPresetPtr m_preset;
    ExportFormatPtr m_format;
    PresetTreeDataPtr m_tree;
    QMap<QString, ExportPresetPtr> m_presets;
    // The ids the documents read so far carry.
    QSet<QString> m_reservedIds;
    int m_counter = 0;
    int m_version = 0;
    QString m_error;
    QString m_fault;
    QList<QPair<QString, QString>> m_dropped;
};
