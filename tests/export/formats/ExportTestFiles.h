// Whole-file reads and writes for the export format tests.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace exporttest {

inline QByteArray readFile(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeFile(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace exporttest
