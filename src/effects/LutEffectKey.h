#pragma once

#include <QByteArray>
#include <QString>

// The path part of a LUT effect's key: its UTF-8 bytes and a closing zero, so that the key of a stack stays
// unambiguous when other effects follow.
inline QByteArray lutPathKey(QString const& path)
{
    QByteArray bytes = path.toUtf8();
    bytes.append('\0');
    return bytes;
}
