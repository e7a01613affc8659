#pragma once
// File contents for transfers between a camera and this computer: a recognisable pattern, written and read
// back whole.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <fstream>
#include <string>

inline std::string pattern(size_t size, unsigned seed)
{
    std::string out(size, '\0');
    for (size_t i = 0; i < size; ++i)
        out[i] = char((i * 131 + seed * 7 + (i >> 8)) & 0xFF);
    return out;
}

inline void writeFile(const QString& path, const std::string& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    std::ofstream out(path.toStdString(), std::ios::binary);
    out.write(data.data(), std::streamsize(data.size()));
}

// "<missing>" when the file cannot be read.
inline std::string readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll().toStdString();
}
