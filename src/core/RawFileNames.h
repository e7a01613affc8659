#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// File names as the file system keeps them: bytes, which need not decode to text.
namespace RawFileNames {

// The names of the entries of `folder` (without "." and ".."), as bytes; empty when it cannot be read.
QList<QByteArray> entries(QString const& folder);
// Whether Qt's file name decoding gives the bytes back, so a QString path reaches the file.
bool decodesLosslessly(QByteArray const& name);
// The name for people: valid UTF-8 as it stands, every other byte as \xNN.
QString printable(QByteArray const& name);

} // namespace RawFileNames
