/*
 * Saves a frame as two files with a common base name, raw bytes and a JSON description. dumpFrame
 * makes the folder, builds name and record from the same FrameRecord, and writes the bytes before
 * the record. Both files go through writeAtomically, so a file appears under its final name only
 * once its content is written.
 */
#include "platform/sdi/sim/SdiFrameDump.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cstdio>

namespace SdiSim {

namespace {

bool writeAtomically(QString const& path, char const* data, qint64 size)
{
    // Unbuffered: a buffered short write is lost in commit's flush and a cut frame renamed into place.
    // This layer sits below the core's atomic save, so it checks the count itself.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return false;
    }
    // After a short write the temporary file is dropped, and a file already at this path keeps its
    // old content.
    if (file.write(data, size) != size) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QJsonObject hdrJson(HdrRecord const& hdr)
{
    QJsonObject object;
    object["eotf"] = qint64(hdr.eotf);
    object["colorspace"] = qint64(hdr.colorspace);
    object["redX"] = hdr.redX;
    object["redY"] = hdr.redY;
    object["greenX"] = hdr.greenX;
    object["greenY"] = hdr.greenY;
    object["blueX"] = hdr.blueX;
    object["blueY"] = hdr.blueY;
    object["whiteX"] = hdr.whiteX;
    object["whiteY"] = hdr.whiteY;
    object["maxMasteringLuminance"] = hdr.maxMasteringLuminance;
    object["minMasteringLuminance"] = hdr.minMasteringLuminance;
    object["maxContentLightLevel"] = hdr.maxContentLightLevel;
    object["maxFrameAverageLightLevel"] = hdr.maxFrameAverageLightLevel;
    return object;
}

} // namespace

// Builds the shared name from card and sequence: card "AB 12/3" with sequence 42 gives
// "AB_12_3-000042".
std::string frameDumpBaseName(FrameRecord const& frame)
{
    std::string base;
    for (char c : frame.card) {
        // Tested against plain ASCII ranges, so the result does not depend on the locale; each
        // byte of a multi-byte UTF-8 character becomes its own '_'.
        bool const safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '_';
        base += safe ? c : '_';
    }
    if (base.empty()) {
        base = "card";
    }
    // Room for the dash, the 20 digits of the largest 64-bit number and the terminator. Six digits
    // are a minimum, so names sort by sequence only up to 999999.
    char sequence[24];
    std::snprintf(sequence, sizeof sequence, "-%06llu", static_cast<unsigned long long>(frame.sequence));
    return base + sequence;
}

std::string frameRecordJson(FrameRecord const& frame)
{
    QJsonObject object;
    object["card"] = QString::fromStdString(frame.card);
    object["call"] = QString::fromStdString(frame.call);
    // The casts choose one of QJsonValue's number constructors; an unsigned argument would be
    // ambiguous.
    object["sequence"] = qint64(frame.sequence);
    object["size"] = qint64(frame.size);
    // Hexadecimal text and not a number, because JSON readers that hold numbers as doubles lose
    // digits above 2^53.
    object["hash"] = QString::number(qulonglong(frame.hash), 16);
    object["width"] = qint64(frame.width);
    object["height"] = qint64(frame.height);
    object["rowBytes"] = qint64(frame.rowBytes);
    object["format"] = QString::fromStdString(frame.format);
    object["pixelCode"] = qint64(frame.pixelCode);
    object["layout"] = QString::fromLatin1(pixelLayoutName(frame.layout));
    object["channel"] = frame.channel;
    object["flags"] = qint64(frame.flags);
    // Without a time code the key is left out, not written as null; the same holds for "hdr".
    if (frame.timecode) {
        object["timecode"] = QString::fromStdString(*frame.timecode);
    }
    if (frame.hdr) {
        object["hdr"] = hdrJson(*frame.hdr);
    }
    return QJsonDocument(object).toJson(QJsonDocument::Indented).toStdString();
}

bool dumpFrame(std::string const& folder, FrameRecord const& frame, uint8_t const* bytes, size_t size)
{
    QDir const dir(QString::fromStdString(folder));
    // mkpath also succeeds when the folder already exists, so this can run for each frame.
    if (!dir.mkpath(".")) {
        return false;
    }
    QString const base = QString::fromStdString(frameDumpBaseName(frame));
    std::string const json = frameRecordJson(frame);
    // The record goes last, so that a record always stands beside complete bytes.
    return writeAtomically(dir.filePath(base + ".raw"), reinterpret_cast<char const*>(bytes), qint64(size)) &&
           writeAtomically(dir.filePath(base + ".json"), json.data(), qint64(json.size()));
}

} // namespace SdiSim
