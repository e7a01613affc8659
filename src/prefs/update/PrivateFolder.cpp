#include "prefs/update/PrivateFolder.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

PrivateFolder::PrivateFolder(QString const& parent, QString const& prefix)
{
    QByteArray templ = QFile::encodeName(QDir(parent).absoluteFilePath(prefix + QLatin1String("XXXXXX")));
    if (::mkdtemp(templ.data()))
        m_path = QFile::decodeName(templ);
}

PrivateFolder::~PrivateFolder()
{
    if (!m_keep && !m_path.isEmpty())
        QDir(m_path).removeRecursively();
}

bool isPlainName(QString const& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}
