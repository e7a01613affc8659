#include "core/RawFileNames.h"

#include <QFile>

#include <dirent.h>

#include <cstring>
#include <memory>

namespace RawFileNames {

QList<QByteArray> entries(QString const& folder)
{
    QList<QByteArray> names;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(QFile::encodeName(folder).constData()), &::closedir);
    if (!dir)
        return names;
    while (dirent const* entry = ::readdir(dir.get())) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names << QByteArray(entry->d_name);
    }
    return names;
}

bool decodesLosslessly(QByteArray const& name)
{
    return QFile::encodeName(QFile::decodeName(name)) == name;
}

QString printable(QByteArray const& name)
{
    QString out;
    for (int i = 0; i < name.size();) {
        auto const lead = uchar(name.at(i));
        int const length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        // A sequence counts when it survives a round trip (no overlong forms, no surrogates).
        QByteArray const sequence = name.mid(i, length);
        if (length > 0 && sequence.size() == length) {
            QString const text = QString::fromUtf8(sequence);
            if (text.toUtf8() == sequence) {
                out += text;
                i += length;
                continue;
            }
        }
        out += QStringLiteral("\\x%1").arg(lead, 2, 16, QLatin1Char('0'));
        ++i;
    }
    return out;
}

} // namespace RawFileNames
