#include "core/ZarnZipFile.h"

#include "core/Logger.h"

#include <QFile>
#include <QFileInfo>
#include <zip.h>

#include <ctime>

ZarnZipFile::ZarnZipFile(QString const& zipPath) : m_path(zipPath)
{
    QByteArray const path = QFile::encodeName(zipPath);
    int const mode = QFileInfo::exists(zipPath) ? APPEND_STATUS_ADDINZIP : APPEND_STATUS_CREATE;
    m_zip = zipOpen64(path.constData(), mode);
    if (!m_zip)
        Logger::Instance().log(1, "Could not open zip file %s", zipPath.toLocal8Bit().constData());
}

ZarnZipFile::~ZarnZipFile()
{
    close();
}

void ZarnZipFile::FlattenPaths()
{
    m_flatten = true;
}

QString ZarnZipFile::entryName(QString const& fileName) const
{
    if (!m_flatten)
        return fileName;
    QString base = QFileInfo(m_path).fileName();
    int const dot = base.lastIndexOf('.');
    if (dot >= 0)
        base.truncate(dot);
    return base + "/" + fileName;
}

bool ZarnZipFile::AddFile(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return AddData(QFileInfo(path).fileName(), file.readAll());
}

bool ZarnZipFile::AddData(QString const& fileName, QByteArray const& data)
{
    if (!m_zip)
        return false;
    zip_fileinfo info{};
    std::time_t const now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    info.tmz_date = {uInt(local.tm_sec),  uInt(local.tm_min), uInt(local.tm_hour),
                     uInt(local.tm_mday), uInt(local.tm_mon), uInt(local.tm_year + 1900)};
    QByteArray const name = entryName(fileName).toUtf8();
    if (zipOpenNewFileInZip64(m_zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 0) != ZIP_OK)
        return false;
    bool const written =
        data.isEmpty() || zipWriteInFileInZip(m_zip, data.constData(), unsigned(data.size())) == ZIP_OK;
    return zipCloseFileInZip(m_zip) == ZIP_OK && written;
}

bool ZarnZipFile::close()
{
    if (!m_zip)
        return false;
    bool const closed = zipClose(m_zip, nullptr) == ZIP_OK;
    m_zip = nullptr;
    if (!closed)
        Logger::Instance().log(1, "Error closing zip %s", m_path.toLocal8Bit().constData());
    return closed;
}
