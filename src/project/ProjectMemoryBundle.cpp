#include "project/ProjectMemoryBundle.h"

#include <QDataStream>

namespace ZarnProject {

bool ProjectMemoryBundle::loadFromString(QByteArray const& bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_0);
    quint32 magic = 0;
    qint32 version = 0;
    quint32 count = 0;
    in >> magic >> version >> count;
    if (in.status() != QDataStream::Ok || magic != Magic || version > Version)
        return false;
    // Entries are read one by one, so a huge count costs nothing beyond the bytes that are there.
    QHash<QString, QByteArray> files;
    for (quint32 i = 0; i < count; ++i) {
        QString path;
        QByteArray content;
        in >> path >> content;
        if (in.status() != QDataStream::Ok)
            return false;
        files.insert(path, content);
    }
    m_files.swap(files);
    return true;
}

QByteArray ProjectMemoryBundle::toString() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_0);
    out << Magic << Version << quint32(m_files.size());
    // The order Qt's QHash stream operator writes: the reverse of the table's iteration order.
    QList<QString> const keys = m_files.keys();
    for (int i = keys.size() - 1; i >= 0; --i)
        out << keys.at(i) << m_files.value(keys.at(i));
    return bytes;
}

bool ProjectMemoryBundle::AddFile(QByteArray const& data, QString const& path)
{
    m_files.insert(path, data);
    return true;
}

bool ProjectMemoryBundle::GetFile(QByteArray& data, QString const& path) const
{
    auto const found = m_files.constFind(path);
    if (found == m_files.constEnd())
        return false;
    data = *found;
    return true;
}

} // namespace ZarnProject
