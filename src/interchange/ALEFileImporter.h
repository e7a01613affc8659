#pragma once

#include "interchange/FileImporter.h"

#include <QMap>

namespace import {

// Reads an Avid Log Exchange clip log: one entry per data row, with the camera clip name of its "Name"
// column and its "Start" and "End" timecodes.
class ALEFileImporter : public FileImporter
{
public:
    ALEFileImporter(QStringList const& searchPaths, Progress const& progress);
    ~ALEFileImporter() override = default;

    void load(QString const& path, QString const& projectName) override;
    EditEntryList getEditEntryList() const override;
    EditEntryProject getEditEntryProject() const override;
    QStringList importNotes() const override { return notes; }

private:
    using ColumnMap = QMap<QString, int>;

    void process(QStringList const& lines);
    // The heading's lines after `headingLine` and before `end`: its FPS, the rate of the timeline.
    void parseHeading(QStringList const& lines, int headingLine, int end);
    ColumnMap parseColumnSection(QStringList const& lines, int columnLine) const;
    void parseDataSection(QStringList const& lines, int dataLine, ColumnMap const& columns);
    // `line` counts from 1, as the import's message names rows.
    void parseDataEdit(QString const& row, int line, ColumnMap const& columns);
    // Names each row after the blank line `blank` (counted from 1), where the log's rows end.
    void noteRowsAfterBlankLine(QStringList const& lines, int blank, ColumnMap const& columns);
    // How the rows' labels count above 30 frames per second: single frames or marked frame pairs.
    void markFrameLabels();
    void relinkFiles();

    QStringList searchPaths;
    EditEntryList entries;
    QString sequenceName;
    // The heading's frame rate, zero for none.
    std::uint64_t rateNumerator = 0;
    std::uint64_t rateDenominator = 0;
    // The time codes of the rows read.
    QStringList timeLabels;
    // The rows left out, one line each, for the import's message.
    QStringList notes;
    Progress const* progress;
};

} // namespace import
