#include "interchange/ALEFileImporter.h"

#include "core/Logger.h"
#include "interchange/CameraClipName.h"
#include "interchange/ClipNameRelinker.h"
#include "interchange/FileImporterException.h"
#include "interchange/ListFileLines.h"

#include <boost/make_shared.hpp>

#include <utility>

namespace import {

namespace {

// Every tab separates: an empty cell keeps its column, as other logs and our own writer leave them.
QStringList cells(QString const& line)
{
    return line.split(QLatin1Char('\t'));
}

} // namespace

ALEFileImporter::ALEFileImporter(QStringList const& searchPaths, Progress const& progress)
    : searchPaths(searchPaths), progress(&progress)
{
}

void ALEFileImporter::load(QString const& path, QString const& projectName)
{
    (void)projectName;
    process(readListFileLines(path));
    relinkFiles();
}

EditEntryList ALEFileImporter::getEditEntryList() const
{
    return entries;
}

EditEntryProject ALEFileImporter::getEditEntryProject() const
{
    return makeFlatListProject(QString(), entries);
}

void ALEFileImporter::process(QStringList const& lines)
{
    const int heading = int(lines.indexOf(QStringLiteral("Heading")));
    const int column = int(lines.indexOf(QStringLiteral("Column")));
    const int data = int(lines.indexOf(QStringLiteral("Data")));
    // A missing section has no line to name.
    if (heading < 0)
        throw FileImporterParseException(QStringLiteral("No Heading section found."), 0);
    if (column < 0)
        throw FileImporterParseException(QStringLiteral("No Column section found."), 0);
    if (data < 0)
        throw FileImporterParseException(QStringLiteral("No Data section found."), 0);
    // The heading (delimiter, video format, rate) is not read: fields are always tab-separated.
    const ColumnMap columns = parseColumnSection(lines, column);
    if (columns.isEmpty())
        // The headers' line, counted from 1: the one after "Column".
        throw FileImporterParseException(QStringLiteral("No Column headers found."), column + 2);
    parseDataSection(lines, data, columns);
}

ALEFileImporter::ColumnMap ALEFileImporter::parseColumnSection(QStringList const& lines, int columnLine) const
{
    const int header = columnLine + 1;
    const QString text = header < lines.size() ? lines[header] : QString();
    if (text.isEmpty()) {
        Logger::Instance().log(Logger::LevelCaution, "ALE - empty Column section %d", header);
        return ColumnMap();
    }
    ColumnMap columns;
    const QStringList names = cells(text);
    for (int i = 0; i < names.size(); ++i)
        columns[names[i]] = i;
    char const* missing = !columns.contains(QStringLiteral("Name"))    ? "ALE - no Name column present %d"
                          : !columns.contains(QStringLiteral("Start")) ? "ALE - no Start column present %d"
                          : !columns.contains(QStringLiteral("End"))   ? "ALE - no End column present %d"
                                                                       : nullptr;
    if (missing) {
        Logger::Instance().log(Logger::LevelCaution, missing, header);
        return ColumnMap();
    }
    return columns;
}

void ALEFileImporter::parseDataSection(QStringList const& lines, int dataLine, ColumnMap const& columns)
{
    int i = dataLine + 1;
    for (; i < lines.size() && !lines[i].isEmpty(); ++i)
        parseDataEdit(lines[i], i + 1, columns);
    if (!progress->checkCanceled())
        noteRowsAfterBlankLine(lines, i + 1, columns);
}

void ALEFileImporter::noteRowsAfterBlankLine(QStringList const& lines, int blank, ColumnMap const& columns)
{
    for (int i = blank; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty())
            continue;
        const QString name = cells(lines[i]).value(columns.value(QStringLiteral("Name")));
        notes.append(
            QStringLiteral("Line %1%2: the log's rows end at the blank line %3; this row is not read.")
                .arg(i + 1)
                .arg(name.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(name))
                .arg(blank));
    }
}

void ALEFileImporter::parseDataEdit(QString const& row, int line, ColumnMap const& columns)
{
    if (progress->checkCanceled())
        return;
    const QStringList fields = cells(row);
    const QString name = fields.value(columns.value(QStringLiteral("Name")));
    const QString start = fields.value(columns.value(QStringLiteral("Start")));
    const QString end = fields.value(columns.value(QStringLiteral("End")));
    if (name.isEmpty() || start.isEmpty() || end.isEmpty()) {
        QStringList empty;
        for (auto const& [column, cell] : {std::pair{"Name", &name}, {"Start", &start}, {"End", &end}})
            if (cell->isEmpty())
                empty << QLatin1String(column);
        notes.append(QStringLiteral("Line %1%2: its %3 %4; the row is left out.")
                         .arg(line)
                         .arg(name.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(name))
                         .arg(empty.join(QStringLiteral(" and ")), empty.size() == 1
                                                                       ? QStringLiteral("cell is empty")
                                                                       : QStringLiteral("cells are empty")));
        return;
    }
    auto entry = boost::make_shared<EditEntry>();
    entry->name = cameraClipNameAtStart(name);
    if (entry->name.isEmpty())
        entry->listName = name;
    entry->sourceInTimecode = start;
    entry->sourceOutTimecode = end;
    entry->useTimecodes = true;
    entry->file = boost::make_shared<ImporterFileResource>();
    entries.append(entry);
}

void ALEFileImporter::relinkFiles()
{
    ClipNameRelinker(entries, ClipNameRelinker::Match::LastFileWins, *progress).relinkFiles(searchPaths);
}

} // namespace import
