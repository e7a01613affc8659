#pragma once

#include <QString>

#include <boost/shared_ptr.hpp>

// What one metadata export writes: CSV (0) or TSV (1), where, and whether a header line comes first.
class MetadataExportSettings
{
public:
    enum Format
    {
        Csv = 0,
        Tsv = 1
    };

    int format = Csv;
    QString outputPath;
    bool includeHeaders = false;
};

typedef boost::shared_ptr<MetadataExportSettings> MetadataExportSettingsPtr;
