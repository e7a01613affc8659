// Feeds arbitrary bytes to one edit-list reader (chosen at build time) through a file, as an import would.
#include "interchange/ALEFileImporter.h"
#include "interchange/EDLFileImporter.h"
#include "interchange/FileImporterException.h"
#include "interchange/XMLFileImporter.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <unistd.h>

namespace {

struct Quiet
{
    Quiet()
    {
        progress.valueInc = [] {};
        progress.setValue = [](int) {};
        progress.setRange = [](int, int) {};
        progress.setLabelText = [](QString const&) {};
        progress.checkCanceled = [] { return false; };
    }
    import::Progress progress;
};

QString inputPath()
{
    static const QString path = QDir::tempPath() + QStringLiteral("/edit-list-fuzz-%1").arg(::getpid());
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    static const Quiet quiet;
    {
        QFile file(inputPath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<char const*>(data), qint64(size));
    }
    EDIT_LIST_IMPORTER importer(QStringList(), quiet.progress);
    try {
        importer.load(inputPath(), QString());
        for (auto const& entry : importer.getEditEntryList())
            (void)entry->name.size();
        importer.getEditEntryProject();
    } catch (import::FileImporterException const&) {
    }
    return 0;
}
