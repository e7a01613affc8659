/*
 * Builds a table line by line and lets it replace the target only at the end. The order is
 * openFile(), exportMetadata() for each clip, then close(). addItem gathers the fields in d->line
 * and writeLine sends them out, noting a failed write in writeFailed; close() reads that flag to
 * cancel or commit.
 */
#include "ui/project/MetadataExporter.h"

#include "clip/kinds/LazyClip.h"
#include "core/AtomicSaveFile.h"
#include "ui/bins/model/BrowserTableColumn.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

class MetadataExporter::Private
{
public:
    int format = MetadataExportSettings::Csv;
    QString separator;
    bool includeHeaders = false;
    // Declared before stream, so the stream is destroyed first and never outlives the device it
    // writes to.
    AtomicSaveFile file;
    QTextStream stream;
    QString line;
    // An empty TSV field adds no text, so an empty line cannot tell whether a field came before:
    // for "" and "b" this flag is what puts the tab in front of b.
    bool lineStarted = false;
    bool writeFailed = false;
    bool committed = false;
    QList<boost::shared_ptr<BrowserTableColumn>> columns;
};

MetadataExporter::MetadataExporter(QList<boost::shared_ptr<BrowserTableColumn>> const& columns,
                                   MetadataExportSettingsPtr const& settings)
    : d(new Private)
{
    // Null settings mean CSV without a header and an empty file name, for which openFile() returns
    // false.
    d->format = settings ? settings->format : MetadataExportSettings::Csv;
    d->separator = d->format == MetadataExportSettings::Tsv ? QStringLiteral("\t") : QStringLiteral(",");
    d->includeHeaders = settings && settings->includeHeaders;
    d->file.setFileName(settings ? settings->outputPath : QString());
    d->columns = columns;
}

MetadataExporter::~MetadataExporter()
{
    // An export that was never committed leaves the old file untouched.
    if (d->file.isOpen() && !d->committed)
        d->file.cancelWriting();
}

bool MetadataExporter::openFile()
{
    QFileInfo const target(d->file.fileName());
    // The file is written beside the target and renamed over it, which would also replace a file the
    // user may not write.
    if (d->file.fileName().isEmpty() || (target.exists() && !target.isWritable()) ||
        !d->file.open(QIODevice::WriteOnly))
        return false;
    d->stream.setDevice(&d->file);
    if (d->includeHeaders) {
        // The same filter as in exportMetadata, so that headings and fields line up.
        for (auto const& column : d->columns) {
            if (column && column->isEnabled())
                addItem(column->name());
        }
        writeLine();
    }
    return true;
}

QString MetadataExporter::formatField(QString const& text, int format)
{
    if (format == MetadataExportSettings::Tsv) {
        QString field = text;
        field.remove(QLatin1Char('\t'));
        // One line per clip: a line break inside a field would start a new row.
        static QRegularExpression const lineBreak(QStringLiteral("\r\n|\r|\n"));
        field.replace(lineBreak, QStringLiteral(" "));
        return field;
    }
    QString field = text;
    // The outer quotes keep commas and line breaks inside the field, and inner quotes are doubled:
    // 5" disc becomes "5"" disc".
    field.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + field + QLatin1Char('"');
}

void MetadataExporter::addItem(QString const& text)
{
    if (d->lineStarted)
        d->line += d->separator;
    d->line += formatField(text, d->format);
    d->lineStarted = true;
}

void MetadataExporter::writeLine()
{
    d->stream << d->line << '\n';
    // Flushing each line pushes it to the file, so a failure shows here. The flag is never reset,
    // so later lines that succeed cannot hide it.
    d->stream.flush();
    if (d->stream.status() != QTextStream::Ok || d->file.failed())
        d->writeFailed = true;
    d->line.clear();
    d->lineStarted = false;
}

bool MetadataExporter::exportMetadata(boost::shared_ptr<TOVA::LazyClip> const& clip)
{
    if (!clip)
        return false;
    for (auto const& column : d->columns) {
        if (column && column->isEnabled())
            addItem(column->data(*clip, 0).toString());
    }
    writeLine();
    // True means the line was handed on; a write error is reported by close().
    return true;
}

bool MetadataExporter::close()
{
    if (!d->file.isOpen())
        return false;
    d->stream.flush();
    if (d->writeFailed) {
        d->file.cancelWriting();
        return false;
    }
    // Set before commit(), so the destructor does not cancel afterwards, whatever commit()
    // returns.
    d->committed = true;
    return d->file.commit();
}
