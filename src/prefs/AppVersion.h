#pragma once

#include <QString>
#include <QUrl>

// One item of the update feed.
struct AppVersion
{
    QString title;
    QUrl releaseNotesUrl;
    // As the feed writes it; never parsed.
    QString releaseDate;
    // The file to download, or for a redirect item the next feed.
    QUrl downloadUrl;
    // major.minor
    QString version;
    QString category = QStringLiteral("BETA");
    bool redirect = false;
};
