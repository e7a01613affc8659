#pragma once

#include "lut/LUTLoader.h"

#include <QByteArray>
#include <QString>

// The path part of a LUT effect's key: its UTF-8 bytes and a closing zero, so that the key of a stack stays
// unambiguous when other effects follow; then the file's stamp and a zero, so that a frame cached from the
// file before it was rewritten or replaced is not shown for it after.
inline QByteArray lutPathKey(QString const& path)
{
    QByteArray bytes = path.toUtf8();
    std::string const stamp = LUTLoader::fileStamp(bytes.toStdString());
    bytes.append('\0');
    bytes.append(stamp.data(), int(stamp.size()));
    bytes.append('\0');
    return bytes;
}
