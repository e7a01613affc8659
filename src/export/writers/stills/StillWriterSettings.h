#pragma once

#include "export/formats/ExportFormatExporterData.h"

#include <QString>

// An exporter's settings document read key by key: a key that is missing or not a number gives its
// fallback, and a document that does not parse gives every fallback.
class StillWriterSettings
{
public:
    StillWriterSettings(QString const& root, QString const& xml);

    bool parsed() const { return mParsed; }
    int integer(QString const& key, int fallback) const;
    // The value brought into [low, high].
    int clamped(QString const& key, int fallback, int low, int high) const;
    QString text(QString const& key) const;

private:
    ExportFormatExporterData mData;
    bool mParsed = false;
};
