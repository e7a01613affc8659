#include "interchange/ALEFileImporter.h"

#include "core/Logger.h"
#include "interchange/CameraClipName.h"
#include "interchange/ClipNameRelinker.h"
#include "interchange/FileImporterException.h"
#include "interchange/ListFileLines.h"
#include "time/FrameSampleRule.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <boost/make_shared.hpp>

#include <cmath>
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
    // The log names no sequence: the timeline it makes is named after its file.
    sequenceName = QFileInfo(path).completeBaseName();
    process(readListFileLines(path));
    relinkFiles();
}

EditEntryList ALEFileImporter::getEditEntryList() const
{
    return entries;
}

EditEntryProject ALEFileImporter::getEditEntryProject() const
{
    EditEntryProject project = makeFlatListProject(sequenceName, entries);
    // The heading's rate is the timeline's, whatever its first row's clip runs at.
    if (auto sequence = boost::dynamic_pointer_cast<EditEntrySequence>(project.root->items.value(0))) {
        sequence->rateNumerator = rateNumerator;
        sequence->rateDenominator = rateDenominator;
        sequence->frameRate = rateDenominator == 0 ? 0.0f : float(double(rateNumerator) / rateDenominator);
    }
    return project;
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
    // Of the heading only the rate is read: fields are always tab-separated.
    parseHeading(lines, heading, std::min(column, data));
    const ColumnMap columns = parseColumnSection(lines, column);
    if (columns.isEmpty())
        // The headers' line, counted from 1: the one after "Column".
        throw FileImporterParseException(QStringLiteral("No Column headers found."), column + 2);
    parseDataSection(lines, data, columns);
    markFrameLabels();
}

void ALEFileImporter::parseHeading(QStringList const& lines, int headingLine, int end)
{
    for (int i = headingLine + 1; i < end && i < lines.size(); ++i) {
        const QStringList words = lines[i].split(QLatin1Char('\t'));
        if (words.value(0).trimmed() != QLatin1String("FPS"))
            continue;
        const QString value = words.value(1).trimmed();
        // "25", "25.000", "23.976", "23.98", "29.97", "29.97 DF": the whole and NTSC rates of a log.
        static const QRegularExpression number(QStringLiteral("^(\\d{1,3}(?:\\.\\d{1,3})?)(?:\\s+N?DF)?$"));
        const QRegularExpressionMatch match = number.match(value);
        const TIMELINE::FrameRate rate = match.hasMatch()
                                             ? TIMELINE::FrameRate::fromFloat(match.captured(1).toFloat())
                                             : TIMELINE::FrameRate{0, 1};
        if (!rate.isValid() || rate.toDouble() < 1.0) {
            notes.append(
                QStringLiteral("Line %1: the heading's FPS \"%2\" is no frame rate; the timeline runs "
                               "at its first clip's.")
                    .arg(i + 1)
                    .arg(value));
            return;
        }
        rateNumerator = rate.num;
        rateDenominator = rate.den;
        return;
    }
}

void ALEFileImporter::markFrameLabels()
{
    // Above 30 frames per second a log counts single frames or frame pairs. Pairs never reach half the rate
    // (30 without a rate in the heading), so a label there counts single frames, and so does the whole log.
    // Pairs written as the time code shows them put "." between every field of a pair's first frame; an edit
    // list's mark, a "." before the frames, names the second; a log with neither mark reads each label as
    // the first frame of its pair.
    const int rounded = rateDenominator == 0 ? 0 : int(std::lround(double(rateNumerator) / rateDenominator));
    const int pairs = rounded > 30 ? rounded / 2 : 30;
    static const QRegularExpression lastSeparator(QStringLiteral("[:;.](\\d+)$"));
    static const QRegularExpression displayFirst(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"));
    bool single = false;
    bool display = false;
    bool marked = false;
    for (QString const& label : timeLabels) {
        const QRegularExpressionMatch match = lastSeparator.match(label);
        single = single || (match.hasMatch() && match.captured(1).toInt() >= pairs);
        display = display || displayFirst.match(label).hasMatch();
        marked = marked || label.contains(QLatin1Char('.'));
    }
    for (auto const& entry : entries) {
        entry->frameLabels = single;
        entry->displayPairMarks = !single && display;
        entry->framePairsAssumed = !single && !marked;
    }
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
    // Every time code of the row tells how the log counts frames.
    for (char const* column : {"Start", "End", "Original_Start", "Original_End"})
        if (columns.contains(QLatin1String(column)))
            timeLabels.append(fields.value(columns.value(QLatin1String(column))).trimmed());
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
    // A row brings its clip's sound as a clip dropped from the bin does, or the channels its Tracks name
    // ("VA1A2"; "V" alone brings none).
    if (!columns.contains(QStringLiteral("Tracks"))) {
        entry->withAudio = true;
    } else {
        static const QRegularExpression channel(QStringLiteral("A(\\d{1,2})"));
        const QString tracks = fields.value(columns.value(QStringLiteral("Tracks"))).toUpper();
        for (auto it = channel.globalMatch(tracks); it.hasNext();) {
            const int number = it.next().captured(1).toInt();
            if (number >= 1 && number <= 32)
                entry->soundChannels |= std::uint64_t(1) << (number - 1);
        }
        entry->withAudio = entry->soundChannels != 0;
    }
    entries.append(entry);
}

void ALEFileImporter::relinkFiles()
{
    ClipNameRelinker(entries, ClipNameRelinker::Match::LastFileWins, *progress).relinkFiles(searchPaths);
}

} // namespace import
