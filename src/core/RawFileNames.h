// File names as the file system holds them: bytes that need not be valid in the locale's encoding. Qt's
// own folder listings leave out names it cannot decode; these functions list them too, so that callers
// can show them and say why they cannot be opened.
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace RawFileNames {

struct Entry
{
    QByteArray bytes; // the name in the folder, without the folder
    bool isDir = false;
};

// Every entry of the folder but "." and "..", in byte order; empty when the folder cannot be read.
std::vector<Entry> entriesOf(QString const& folder);

// Whether Qt names this file exactly: decoding the bytes and encoding the text again gives the same bytes,
// so a path built from the decoded text opens the file.
bool roundTrips(QByteArray const& bytes);

// A text to show for the bytes: the decoded name when it round trips, else the valid parts with each
// byte that does not decode shown as "\xNN".
QString displayName(QByteArray const& bytes);

} // namespace RawFileNames
