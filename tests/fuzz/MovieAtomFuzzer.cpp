// Feeds arbitrary bytes to the movie atom parser and the time code search, as an import's lookup does.
#include "interchange/QuicktimeParser.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    QByteArray bytes(reinterpret_cast<char const*>(data), int(size));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    try {
        QuicktimeParserModule::AtomParser parser;
        const auto atoms = parser.parseAtoms(device, 0, device.size());
        QuicktimeParserModule::TimecodeFinder finder(&device);
        finder.parse(atoms);
        (void)finder.timecode().size();
        for (auto const& atom : atoms)
            (void)atom->toString().size();
    } catch (QuicktimeParserModule::ReadError const&) {
    }
    return 0;
}
