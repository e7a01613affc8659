// Feeds arbitrary bytes to the preset tree's readers of outside files: as the "index.ini" of a preset
// folder, read by the folder loader, or as a preset bundle given to the check that runs before any
// extraction (the first byte picks).
#include "FuzzInputFile.h"

#include "sidecar/PresetBundleCheck.h"
#include "sidecar/PresetIndexFile.h"
#include "sidecar/PresetLoadJob.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void walk(PresetTreeNodePtr const& node, int depth)
{
    // A folder is read once even when reached again, so the tree is finite.
    if (!node || depth > 64)
        return;
    (void)node->getName().size();
    for (int i = 0; i < node->getChildCount(); ++i)
        walk(node->getChildAt(i), depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size < 1)
        return 0;
    if (data[0] & 1) {
        // A folder of its own per input: the settings reader keeps parsed files by path.
        static unsigned long count = 0;
        QString const folder =
            QString::fromStdString(fuzzing::temporaryPath("presets-" + std::to_string(count++)));
        if (!QDir().mkpath(folder))
            return 0;
        std::string const index = QFile::encodeName(PresetIndexFile::pathIn(folder)).toStdString();
        if (fuzzing::writeFile(index, data + 1, size - 1))
            walk(PresetLoadJob::loadFolder(folder, nullptr, {}), 0);
        QDir(folder).removeRecursively();
        return 0;
    }
    static std::string const bundle = fuzzing::temporaryPath("bundle.zip");
    if (!fuzzing::writeFile(bundle, data + 1, size - 1))
        return 0;
    QString reason;
    if (!PresetBundleCheck::check(QString::fromStdString(bundle), 1 << 20, reason) && reason.isEmpty())
        std::abort(); // a refusal always says why
    return 0;
}
