// zarnqtsetup video|audio: lets the user choose QuickTime compression settings of that kind. The current
// settings come in, and the chosen ones go back, through the segment "pellixqtsetupshamemname": a 4-byte
// count in host order, then the bytes. A count of 0 written back keeps the caller's settings.
//
// ZARNQTSETUP_ANSWER answers without asking: "keep" leaves the segment as it came, "none" writes a count of
// 0, "bytes:HEX" writes those bytes. ZARNQTSETUP_RECORD names a file that gets "<kind> <count>" per run.
#include "decode/SharedMemory.h"
#include "platform/os/UsageRequest.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QInputDialog>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

char const* const segmentName = "pellixqtsetupshamemname";

bool writeAnswer(shamem::SharedMemory& segment, QByteArray const& bytes)
{
    auto const count = static_cast<std::uint32_t>(bytes.size());
    if (4ul + count > segment.size()) {
        std::fprintf(stderr, "zarnqtsetup: %s\n", "the settings do not fit the exchange segment");
        return false;
    }
    if (count != 0 &&
        !segment.copy_to(4, reinterpret_cast<unsigned char const*>(bytes.constData()), count))
        return false;
    return segment.copy_to(0, reinterpret_cast<unsigned char const*>(&count), sizeof(count));
}

// The settings this helper hands out are its own short text: which codec or sound format was chosen.
QByteArray askUser(bool video, QByteArray const& current)
{
    QStringList const choices =
        video ? QStringList{"ProRes 422 Proxy (apco)", "ProRes 422 LT (apcs)", "ProRes 422 (apcn)",
                            "ProRes 422 HQ (apch)", "ProRes 4444 (ap4h)", "ProRes 4444 XQ (ap4x)"}
              : QStringList{"Linear PCM 48 kHz 24-bit", "Linear PCM 48 kHz 16-bit", "Linear PCM 96 kHz 24-bit"};
    QString const prefix = video ? QStringLiteral("video ") : QStringLiteral("audio ");
    int chosen = choices.indexOf(QString::fromUtf8(current).mid(prefix.size()));
    bool ok = false;
    QString const answer =
        QInputDialog::getItem(nullptr, video ? QStringLiteral("Video Compression Settings")
                                             : QStringLiteral("Sound Settings"),
                              video ? QStringLiteral("Compressor:") : QStringLiteral("Format:"), choices,
                              chosen < 0 ? 0 : chosen, false, &ok);
    return ok ? (prefix + answer).toUtf8() : current;
}

} // namespace

int main(int argc, char** argv)
{
    if (zarn::os::asksForUsage(argc, argv)) {
        std::printf("usage: zarnqtsetup video|audio\n");
        return 0;
    }
    if (argc != 2 || (std::strcmp(argv[1], "video") != 0 && std::strcmp(argv[1], "audio") != 0)) {
        std::fprintf(stderr, "usage: zarnqtsetup video|audio\n");
        return 2;
    }
    bool const video = std::strcmp(argv[1], "video") == 0;
    shamem::SharedMemory segment;
    if (!segment.open(segmentName))
        return 1;
    std::uint32_t count = 0;
    if (!segment.copy_from(reinterpret_cast<unsigned char*>(&count), 0, sizeof(count)) ||
        count > segment.size() - 4) {
        std::fprintf(stderr, "zarnqtsetup: %s\n", "the exchange segment holds no valid settings");
        return 1;
    }
    QByteArray current(static_cast<int>(count), '\0');
    if (count != 0 && !segment.copy_from(reinterpret_cast<unsigned char*>(current.data()), 4, count))
        return 1;

    if (char const* record = std::getenv("ZARNQTSETUP_RECORD")) {
        QFile file(QString::fromLocal8Bit(record));
        if (file.open(QIODevice::Append))
            file.write(QByteArray(argv[1]) + ' ' + QByteArray::number(count) + '\n');
    }

    QByteArray const answer = qgetenv("ZARNQTSETUP_ANSWER");
    if (answer == "keep")
        return 0;
    if (answer == "none")
        return writeAnswer(segment, QByteArray()) ? 0 : 1;
    if (answer.startsWith("bytes:"))
        return writeAnswer(segment, QByteArray::fromHex(answer.mid(6))) ? 0 : 1;

    QApplication app(argc, argv);
    return writeAnswer(segment, askUser(video, current)) ? 0 : 1;
}
