// Feeds arbitrary bytes to one edit-list reader (chosen at build time) through a file, as an import would.
#include "interchange/ALEFileImporter.h"
#include "interchange/EDLFileImporter.h"
#include "interchange/FcpXmlFileImporter.h"
#include "interchange/FileImporterException.h"
#include "interchange/XMLFileImporter.h"
#include "tests/interchange/QuietProgress.h"

#include <QDir>
#include <QFile>

#include <memory>

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <unistd.h>

namespace {

// The file each input is written to, removed when the fuzzer ends.
struct InputFile
{
    ~InputFile() { QFile::remove(path); }
    const QString path = QDir::tempPath() + QStringLiteral("/edit-list-fuzz-%1").arg(::getpid());
};

QString const& inputPath()
{
    static const InputFile file;
    return file.path;
}

// The Final Cut X reader is configured through setters, the others through their constructor; a template,
// so that the branch a reader does not take is never compiled for it.
template <typename Importer>
std::unique_ptr<Importer> makeImporter(pellix::test::QuietProgress const& quiet)
{
    if constexpr (std::is_default_constructible_v<Importer>) {
        auto made = std::make_unique<Importer>();
        made->setProgress(&quiet.progress);
        return made;
    } else {
        return std::make_unique<Importer>(QStringList(), quiet.progress);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    static const pellix::test::QuietProgress quiet;
    {
        QFile file(inputPath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<char const*>(data), qint64(size));
    }
    try {
        auto importer = makeImporter<EDIT_LIST_IMPORTER>(quiet);
        importer->load(inputPath(), QString());
        for (auto const& entry : importer->getEditEntryList())
            (void)entry->name.size();
        importer->getEditEntryProject();
    } catch (import::FileImporterException const&) {
    }
    return 0;
}
