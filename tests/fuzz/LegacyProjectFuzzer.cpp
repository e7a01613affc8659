// Feeds arbitrary bytes to the legacy single-file project reader (plain XML or the "PLX" form) and keeps
// what it built until the next input, as a project being opened would.
#include "project/legacy/XmlProject.h"
#include "project/legacy/XmlProjectError.h"
#include "project/legacy/XmlProjectLoader.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    QByteArray const bytes(reinterpret_cast<char const*>(data), int(size));
    XmlProject project;
    try {
        boost::shared_ptr<XmlProjectLoader> const loaded = project.loadString(bytes);
        if (!loaded)
            return 0;
        int count = loaded->getFileMap().size() + loaded->getLookMap().size() + loaded->getClipMap().size() +
                    loaded->getTimelineMap().size() + loaded->getFramingMap().size() +
                    loaded->getHdrBlendMap().size();
        if (auto const tree = loaded->getLookPresetTree())
            count += tree->children.size();
        if (auto const tree = loaded->getFramingPresetTree())
            count += tree->children.size();
        (void)count;
    } catch (XmlProjectError const&) {
        // A refused document is the reader's normal answer.
    }
    return 0;
}
