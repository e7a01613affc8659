/*
 * Exchanges QuickTime settings with a helper program through shared memory. exec() writes the
 * current video or audio bytes into a segment, launches the helper, waits for it to end and reads
 * the answer from the same segment. A stored block is replaced only after the whole answer has
 * been copied out, so an earlier failure leaves the old settings in place. Nothing is returned to
 * the caller: failures go to the log, and a missing support folder also brings up a message box.
 */
#include "ui/export/settings/SelectExporterQuicktimeDialog.h"

#include "core/Logger.h"
#include "decode/SharedMemory.h"
#include "ui/app/BundleLauncher.h"
#include "ui/widgets/TovaMessageBox.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <cstdint>
#include <new>

// The helper must use this same name for the segment; exec() does not pass it on when launching.
char const* const SelectExporterQuicktimeDialog::SegmentName = "pellixqtsetupshamemname";

SelectExporterQuicktimeDialog::SelectExporterQuicktimeDialog(QObject* parent) : QObject(parent) {}

QString SelectExporterQuicktimeDialog::supportFolder() const
{
    // The result ends in a slash in both cases, since exec() appends the helper's name directly:
    // "/a/b" becomes "/a/b/".
    if (!m_supportFolder.isEmpty())
        return m_supportFolder.endsWith(QLatin1Char('/')) ? m_supportFolder : m_supportFolder + QLatin1Char('/');
    return QCoreApplication::applicationDirPath() + QStringLiteral("/SharedSupport/");
}

void SelectExporterQuicktimeDialog::exec(bool video)
{
    Logger& log = Logger::Instance();
    QString const folder = supportFolder();
    QString const helper = folder + QStringLiteral("zarnqtsetup.app");
    if (!QDir(folder).exists()) {
        QString const message =
            QStringLiteral("Error launching QuickTime dialog.  Directory ") + folder + QStringLiteral(" doesn't exist.");
        log.log(Logger::LevelError, "%s", message.toLocal8Bit().constData());
        TovaMessageBox(message, tr("Notification"), nullptr).exec();
        return;
    }
    QByteArray const& current = video ? m_video : m_audio;
    auto const count = static_cast<std::uint32_t>(current.size());
    // Room for the count and the bytes, but at least the minimum, so a small block can be answered
    // by a larger one: 100 bytes give 1048576, while 2000000 give 2000004.
    unsigned long const segmentSize = std::max<unsigned long>(MinimumSegmentSize, 4ul + count);

    shamem::SharedMemory segment;
    if (!segment.createOrReuse(SegmentName, segmentSize)) {
        log.log(Logger::LevelSevere, "Unable to allocate shared memory for QuickTime Setup Dialog.");
        return;
    }
    if (!segment.copy_to(0, reinterpret_cast<unsigned char const*>(&count), sizeof(count))) {
        log.log(Logger::LevelSevere, "Unabled to copy token into shared memory.");
        return;
    }
    if (count != 0 &&
        !segment.copy_to(4, reinterpret_cast<unsigned char const*>(current.constData()), count)) {
        log.log(Logger::LevelSevere, "Unable to copy QuickTime binary blob into shared memory.");
        return;
    }

    QByteArray const path = helper.toLocal8Bit();
    log.log(Logger::LevelVerbose, "Launching the external QuickTime dialog process %s", path.constData());
    // The 1 or 0 passes on whether video or audio is wanted. Reading the answer below relies on
    // this call returning only after the helper has ended.
    if (!run_bundle_and_wait_for_termination(path.constData(), video ? 1 : 0)) {
        log.log(Logger::LevelSevere, "Failed to run bundle located at %s\n", path.constData());
        return;
    }

    // If the helper leaves the segment untouched, the count and bytes sent out come back and the
    // settings stay the same.
    std::uint32_t answered = 0;
    if (!segment.copy_from(reinterpret_cast<unsigned char*>(&answered), 0, sizeof(answered))) {
        log.log(Logger::LevelSevere, "Unable to copy QuickTime binary blob data from shared memory.");
        return;
    }
    if (answered == 0) {
        log.log(Logger::LevelDetail, "No exporter data size specified.");
        return;
    }
    // A count past the segment is refused before anything is allocated for it.
    if (answered > segment.size() - 4) {
        log.log(Logger::LevelSevere, "Unable to copy QuickTime data from shared memory to buffer.");
        return;
    }
    QByteArray bytes;
    try {
        bytes.resize(static_cast<int>(answered));
    } catch (std::bad_alloc const&) {
        log.log(Logger::LevelSevere, "Unable to allocate memory for QuickTime exporter data.");
        return;
    }
    if (!segment.copy_from(reinterpret_cast<unsigned char*>(bytes.data()), 4, answered)) {
        log.log(Logger::LevelSevere, "Unable to copy QuickTime data from shared memory to buffer.");
        return;
    }
    (video ? m_video : m_audio) = bytes;
    segment.remove();
}
