// Every writer of this module, where writes fail as on a full disk: each call fails and leaves either no
// file or the file that was there before, and no temporary file beside it.
#include "FailingDisk.h"

#include "clip/kinds/ClipBase.h"
#include "export/formats/AleWriter.h"
#include "export/formats/DPXWriteComps.h"
#include "export/formats/ExportPresetWriter.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using exporttest::FailingDisk;

struct Writer
{
    char const* name;
    // A file that the writer would replace or append to.
    QByteArray old;
    std::function<bool(QString const&)> write;
};

std::vector<Writer> writers()
{
    std::vector<Writer> list;
    list.push_back({"preset file", QByteArray("<ExportPresets version=\"3\"/>\n"), [](QString const& path) {
                        ExportPresetWriter writer(path);
                        ExportPresetPtr preset(new ExportPreset);
                        preset->name = QString(4000, QChar('p'));
                        for (int i = 0; i < 20; ++i)
                            preset->formats << ExportFormatPtr(new ExportFormat);
                        writer.addPresets({preset});
                        return writer.save();
                    }});
    list.push_back({"DPX frame", QByteArray("old frame"), [](QString const& path) {
                        std::vector<std::uint16_t> samples(512 * 512 * 3, 7);
                        return DPXWriteComps(512, 512, reinterpret_cast<unsigned char const*>(samples.data()),
                                             path, false, "t", "t", "01:00:00:00", "R", 24.0f, 2, 16,
                                             16) == 0;
                    }});
    // A whole page, so that an append needs space the full disk does not have.
    list.push_back(
        {"ALE row", QByteArray("Heading\n") + QByteArray(4087, 'x') + "\n", [](QString const& path) {
             boost::shared_ptr<TOVA::ClipBase> clip(new TOVA::ClipBase(QStringLiteral("/m/c.K7Q")));
             return Avid::saveAle(path, clip, 0, 9, 10, clip->getMetadata(),
                                  boost::shared_ptr<ExportOutputOptions>(new ExportOutputOptions), QString(),
                                  2, false, 0, 24.0f);
         }});
    return list;
}

// Exit codes of the child: 0 all held, otherwise the first check that failed.
enum Outcome
{
    Held = 0,
    WriterSucceeded = 10,
    NewFileLeft = 11,
    OldFileChanged = 12,
    TemporaryLeft = 13
};

int exercise(Writer const& writer, FailingDisk kind, std::string const& folder)
{
    QString const dir = QString::fromStdString(folder);
    QString const existing = dir + "/existing";
    {
        QFile file(existing);
        if (!file.open(QIODevice::WriteOnly) || file.write(writer.old) != writer.old.size())
            return 2;
    }
    exporttest::startFailing(kind, folder);
    if (writer.write(dir + "/new") || writer.write(existing))
        return WriterSucceeded;
    if (QFile::exists(dir + "/new"))
        return NewFileLeft;
    QFile file(existing);
    if (!file.open(QIODevice::ReadOnly) || file.readAll() != writer.old)
        return OldFileChanged;
    QStringList const left = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    QStringList const expected =
        kind == FailingDisk::FullTmpfs ? QStringList{"existing", "filler"} : QStringList{"existing"};
    return left == expected ? Held : TemporaryLeft;
}

TEST(WritersOnFailingDisk, EveryWriterFailsAndKeepsWhatWasThere)
{
    for (FailingDisk kind : {FailingDisk::FullTmpfs, FailingDisk::FileSizeLimit}) {
        for (Writer const& writer : writers()) {
            SCOPED_TRACE(writer.name);
            SCOPED_TRACE(kind == FailingDisk::FullTmpfs ? "in a full tmpfs" : "under a size limit");
            pellix::test::TempDir dir;
            int const code = exporttest::runOnFailingDisk(kind, dir.path(),
                                                          [&] { return exercise(writer, kind, dir.path()); });
            if (code == 77)
                GTEST_SKIP() << "no rights to mount a private tmpfs";
            EXPECT_EQ(code, Held);
        }
    }
}

} // namespace
