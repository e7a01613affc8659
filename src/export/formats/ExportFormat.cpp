/*
 * Gives a new format its burn-in and watermark colours and copies the code-to-name map from
 * ExportFormatTable.
 */
#include "export/formats/ExportFormat.h"

#include "export/formats/ExportFormatTable.h"

ExportFormat::ExportFormat()
    : boxColor(QColor::fromRgbF(0.5, 0.5, 0.5, 0.5)), textColor(QColor::fromRgbF(1.0, 1.0, 1.0, 0.8)),
      watermarkTextColor(Qt::white)
{
    setupFormatNameMap();
}

void ExportFormat::setupFormatNameMap()
{
    if (!formatNameMap.isEmpty())
        return;
    for (ExportFormatTable::Row const& row : ExportFormatTable::rows()) {
        // Rows with an empty name, such as PSD and AVI, get no map entry.
        if (*row.name)
            formatNameMap.insert(row.code, QString::fromLatin1(row.name));
    }
}
