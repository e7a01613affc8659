#pragma once

#include "ui/project/MetadataExportSettings.h"

#include <QList>
#include <QString>

#include <boost/shared_ptr.hpp>

class BrowserTableColumn;

namespace TOVA {
class LazyClip;
} // namespace TOVA

// Writes one line per clip, one field per enabled column, as CSV or TSV. The file replaces the old one
// only when close() commits it, so a failed export leaves the old file as it was.
class MetadataExporter
{
public:
    MetadataExporter(QList<boost::shared_ptr<BrowserTableColumn>> const& columns,
                     MetadataExportSettingsPtr const& settings);
    ~MetadataExporter();

    // Opens the file and writes the header line when wanted; false when it cannot be opened.
    bool openFile();
    void addItem(QString const& text);
    void writeLine();
    // False only for a null clip, which writes nothing.
    bool exportMetadata(boost::shared_ptr<TOVA::LazyClip> const& clip);
    // Puts the written file in place; false when any write failed or the file cannot be committed.
    bool close();

    // One field as it appears in the file.
    static QString formatField(QString const& text, int format);

private:
    class Private;
    boost::shared_ptr<Private> d;
};
