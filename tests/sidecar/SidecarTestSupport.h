/*
 * Builds small sidecar XML documents and clips in memory and carries them through the loader and
 * saver. The document builders nest: a settings document is a look wrapped by the general document
 * frame, and the settings loader feeds such bytes to a new clip. Bodies are joined in as raw text,
 * so a caller escapes its own values and can also pass broken XML on purpose. The remaining
 * helpers work on real files.
 */
#pragma once

#include "look/ClipLookSettings.h"
#include "look/K7QClipLookConversions.h"
#include "sidecar/VmkClipRecord.h"
#include "sidecar/VmkLoader.h"
#include "sidecar/VmkSaver.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>

#include <boost/make_shared.hpp>

namespace SidecarTest {

inline boost::shared_ptr<VmkClipRecord> makeClip(QString const& path = QStringLiteral("/media/A001.K7Q"),
                                                 int type = 0)
{
    return boost::make_shared<VmkClipRecord>(path, type);
}

inline QByteArray document(QByteArray const& body)
{
    return QByteArrayLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
               "<!DOCTYPE ZARNXIF>\n<sidecar version=\"2.0\" type=\"TLQ\" lastModifiedBy=\"\">\n") +
           body + QByteArrayLiteral("\n</sidecar>\n");
}

// A document whose one QLM2 look holds the given settings-module properties.
inline QByteArray settingsDocument(QByteArray const& properties, bool looks2 = true)
{
    QByteArray const look =
        "<looklist><look id=\"aaaaaaaa-0000-0000-0000-000000000001\" name=\"\"><lookmodules>"
        "<module name=\"K7QIPS\" order=\"0\">" +
        properties + "</module></lookmodules></look></looklist>";
    // With looks2 the first list holds only the marker element and the look goes into the second
    // list; without it, the look follows the marker in the first.
    if (looks2)
        return document("<looks><QLM2_VMK_REQUIRES_PELLIX_50_OR_ABOVE/></looks><looks2>" + look +
                        "</looks2>");
    return document("<looks><QLM2_VMK_REQUIRES_PELLIX_50_OR_ABOVE/>" + look + "</looks>");
}

// The active look's settings after loading the document into a new clip.
inline K7QSDK::ImageProcessingSettings loadSettings(QByteArray const& xml, QStringList* warnings = nullptr)
{
    auto const clip = makeClip();
    VmkLoader loader;
    loader.loadVmk(xml, clip);
    // The caller's list is replaced, not appended to, so one list can serve several loads.
    if (warnings)
        *warnings = loader.getWarnings();
    K7QSDK::ImageProcessingSettings block;
    K7QClipLookConversions::setIps(block, clip->getLookSettings());
    return block;
}

inline QByteArray saveBytes(VmkClipPtr const& clip)
{
    QByteArray bytes;
    VmkSaver saver;
    saver.saveVmk(bytes, clip);
    return bytes;
}

// xmllint's verdict on a file: empty when well formed, else its complaint.
inline QString xmllintErrors(QString const& path)
{
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"), path});
    // The wait also fails when xmllint could not be started, so a missing tool gives this message
    // too, not an empty verdict.
    if (!lint.waitForFinished(600000))
        return QStringLiteral("xmllint did not finish");
    if (lint.exitStatus() != QProcess::NormalExit || lint.exitCode() != 0)
        return QString::fromLocal8Bit(lint.readAllStandardError()) + QStringLiteral(" (exit ") +
               QString::number(lint.exitCode()) + QLatin1Char(')');
    return QString();
}

inline QByteArray readFile(QString const& path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty result as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeFile(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

} // namespace SidecarTest
