// Every writer of this module, where writes fail as on a full disk: each call fails and leaves either no
// file or the file that was there before, and no temporary file beside it.
#include "support/FailingDisk.h"

#include "clip/kinds/ClipBase.h"
#include "export/formats/AleWriter.h"
#include "export/formats/DPXWriteComps.h"
#include "export/formats/ExportPresetWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using pellix::test::FailingDisk;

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
    // Small enough to reach the disk in one write, which falls short without an error.
    list.push_back(
        {"small preset file", QByteArray("<ExportPresets version=\"3\"/>\n"), [](QString const& path) {
             ExportPresetWriter writer(path);
             ExportPresetPtr preset(new ExportPreset);
             preset->name = QStringLiteral("p");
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

TEST(WritersOnFailingDisk, EveryWriterFailsAndKeepsWhatWasThere)
{
    for (FailingDisk kind : {FailingDisk::FullTmpfs, FailingDisk::FileSizeLimit}) {
        for (Writer const& writer : writers()) {
            SCOPED_TRACE(writer.name);
            SCOPED_TRACE(kind == FailingDisk::FullTmpfs ? "in a full tmpfs" : "under a size limit");
            pellix::test::TempDir dir;
            int const code = pellix::test::runOnFailingDisk(kind, dir.path(), [&] {
                return pellix::test::failedSaveKeepsOld(kind, dir.path(), writer.old, writer.write);
            });
            if (code == 77)
                GTEST_SKIP() << "no rights to mount a private tmpfs";
            EXPECT_EQ(code, pellix::test::SaveHeld);
        }
    }
}

} // namespace
