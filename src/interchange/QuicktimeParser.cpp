/*
 * Reads the atom tree of a QuickTime file and derives the start timecode from its timecode track.
 * loadFile runs two stages on one open file: AtomParser turns the nested atoms into container and
 * leaf objects, the known leaf types decoding their payload through a PayloadReader, and
 * TimecodeFinder then descends moov, trak, mdia, minf and stbl in that tree. The finder goes back
 * to the file for the sample itself, since the tree holds only its offset, so the file must stay
 * open until then. Structural errors end the load as ReadError, while fields missing from a short
 * payload read as zero.
 */
#include "interchange/QuicktimeParser.h"

#include "core/Logger.h"
#include "time/TimeCode.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>

namespace QuicktimeParserModule {

namespace {

constexpr int Trace = Logger::LevelVerbose;

// Needs four readable bytes. The unsigned view matters: where plain char is signed, a byte such as
// 0x80 would widen with its sign and spoil the higher bits.
std::uint32_t bigEndian32(char const* bytes)
{
    auto const* b = reinterpret_cast<unsigned char const*>(bytes);
    return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) |
           std::uint32_t(b[3]);
}

std::uint64_t bigEndian64(char const* bytes)
{
    return (std::uint64_t(bigEndian32(bytes)) << 32) | bigEndian32(bytes + 4);
}

// Four type bytes as text, up to the first zero byte.
QByteArray untilZero(QByteArray const& bytes)
{
    const int zero = bytes.indexOf('\0');
    return zero < 0 ? bytes : bytes.left(zero);
}

// Reads big-endian fields from a payload; past its end every field reads as zero.
class PayloadReader
{
public:
    explicit PayloadReader(QByteArray const& bytes) : m_bytes(bytes) {}

    // The position may lie past the end after an oversized skip or read; the clamp then reports 0
    // rather than a negative count.
    qint64 remaining() const { return std::max<qint64>(0, m_bytes.size() - m_pos); }
    void skip(qint64 count) { m_pos += count; }
    void back(qint64 count) { m_pos -= count; }
    // Returns what is left when count asks for more, yet moves on by the full count, so later
    // fields stay at their written offsets and back can undo a read at the end.
    QByteArray bytes(qint64 count)
    {
        const qint64 take = std::clamp<qint64>(count, 0, remaining());
        QByteArray result = m_bytes.mid(int(m_pos), int(take));
        m_pos += std::max<qint64>(count, 0);
        return result;
    }
    std::uint8_t u8()
    {
        const QByteArray b = bytes(1);
        return b.size() == 1 ? std::uint8_t(b[0]) : 0;
    }
    std::uint16_t u16()
    {
        const QByteArray b = bytes(2);
        return b.size() == 2 ? std::uint16_t((std::uint8_t(b[0]) << 8) | std::uint8_t(b[1])) : 0;
    }
    std::uint32_t u32()
    {
        const QByteArray b = bytes(4);
        return b.size() == 4 ? bigEndian32(b.constData()) : 0;
    }
    std::uint64_t u64()
    {
        const QByteArray b = bytes(8);
        return b.size() == 8 ? bigEndian64(b.constData()) : 0;
    }

private:
    QByteArray m_bytes;
    qint64 m_pos = 0;
};

// An entry count as written, but never more entries than the rest of the payload can hold.
std::uint32_t boundedCount(std::uint32_t count, PayloadReader const& reader, qint64 entryBytes)
{
    // With 24 bytes left and 12 an entry, a written count of 1000 becomes 2, which keeps the
    // callers' reserve and loop within the real data. The reader comes by reference, so what is
    // left is measured after the count field itself was read.
    return std::uint32_t(std::min<qint64>(count, reader.remaining() / entryBytes));
}

// Null when the atom is of another class, which the finder's methods treat as nothing to read.
template <typename T> boost::shared_ptr<T> atomAs(AtomPtr const& atom)
{
    return boost::dynamic_pointer_cast<T>(atom);
}

bool isContainer(AtomPtr const& atom) { return atomAs<ContainerAtom>(atom) != nullptr; }

void printAtomTree(AtomList const& atoms, QString const& indent, QString& text)
{
    for (auto const& atom : atoms) {
        text += indent + atom->toString() + QLatin1Char('\n');
        if (isContainer(atom))
            printAtomTree(atom->children(), indent + QStringLiteral("  "), text);
    }
}

} // namespace

AtomBase::AtomBase(std::int64_t size, QString const& type, std::int64_t payload)
    : m_size(size), m_type(type), m_payload(payload)
{
}

// Reads from where the device stands, so the parser must have sought to the payload before init
// runs. A short read is not reported; PayloadReader turns the lack into zeros.
QByteArray AtomBase::readPayload(QIODevice& device) const
{
    return device.read(std::max<std::int64_t>(0, m_payload));
}

ContainerAtom::ContainerAtom(std::int64_t size, QString const& type, AtomList const& children)
    : AtomBase(size, type, 0), m_children(children)
{
}

QString ContainerAtom::toString() const
{
    const auto count = m_children.size();
    return QStringLiteral("%1 (%2 bytes) - %3 %4")
        .arg(type())
        .arg(size())
        .arg(count)
        .arg(count == 1 ? QStringLiteral("child") : QStringLiteral("children"));
}

QString LeafAtom::toString() const { return QStringLiteral("%1 (%2 bytes)").arg(type()).arg(size()); }

QString WLOCAtom::toString() const
{
    return QStringLiteral("%1 (x,y) == (%2,%3)").arg(LeafAtom::toString()).arg(x).arg(y);
}

void WLOCAtom::init(QIODevice& device)
{
    PayloadReader reader(readPayload(device));
    // The coordinates are signed 16-bit values, so the bytes FF F6 mean -10 and not 65526.
    x = std::int16_t(reader.u16());
    y = std::int16_t(reader.u16());
}

QString ElstAtom::toString() const
{
    const auto count = edits.size();
    return QStringLiteral("%1 [%2 %3]")
        .arg(LeafAtom::toString())
        .arg(count)
        .arg(count == 1 ? QStringLiteral("edit") : QStringLiteral("edits"));
}

void ElstAtom::init(QIODevice& device)
{
    PayloadReader reader(readPayload(device));
    version = reader.u8();
    reader.skip(3);
    const std::uint32_t count = boundedCount(reader.u32(), reader, 12);
    edits.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        auto edit = boost::shared_ptr<Edit>(new Edit);
        edit->trackDuration = reader.u32();
        edit->mediaTime = reader.u32();
        edit->mediaRate = reader.u32();
        edits.push_back(edit);
    }
}

QString HdlrAtom::toString() const
{
    return QStringLiteral("%1 [%2/%3 - %4]")
        .arg(LeafAtom::toString(), QString::fromLatin1(component.type), QString::fromLatin1(component.subtype),
             QString::fromLatin1(component.name));
}

void HdlrAtom::init(QIODevice& device)
{
    Logger::Instance().log(Trace, "hdlr init");
    PayloadReader reader(readPayload(device));
    version = reader.u8();
    reader.skip(3);
    component.type = untilZero(reader.bytes(4));
    component.subtype = untilZero(reader.bytes(4));
    component.manufacturer = untilZero(reader.bytes(4));
    reader.skip(8);
    Logger::Instance().log(Trace, "BUF=%s", component.type.constData());
    // A counted name, or a zero-ended one filling the atom without its last byte.
    const std::int64_t nameBytes = size() - 33;
    // The 33 bytes are the atom header (8), version and flags (4), three type codes (12), the
    // skipped 8 and this count byte. In an atom of 45 bytes a first byte of 12 is thus a count;
    // otherwise it is taken as the name's first character and given back.
    const std::uint8_t counted = reader.u8();
    if (nameBytes >= 0 && counted == nameBytes) {
        component.name = reader.bytes(counted);
    } else {
        reader.back(1);
        component.name = reader.bytes(std::max<std::int64_t>(nameBytes, 0));
    }
}

void StcoAtom::init(QIODevice& device)
{
    PayloadReader reader(readPayload(device));
    reader.skip(4);
    const std::uint32_t written = reader.u32();
    Logger::Instance().log(Trace, "stcooffsets=%u", written);
    const std::uint32_t count = boundedCount(written, reader, 4);
    offsets.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
        offsets.push_back(reader.u32());
}

void Co64Atom::init(QIODevice& device)
{
    PayloadReader reader(readPayload(device));
    reader.skip(4);
    const std::uint32_t written = reader.u32();
    Logger::Instance().log(Trace, "stcooffsets=%u", written);
    const std::uint32_t count = boundedCount(written, reader, 8);
    offsets.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
        offsets.push_back(reader.u64());
}

void StsdAtom::init(QIODevice& device)
{
    PayloadReader reader(readPayload(device));
    reader.skip(4);
    const std::uint32_t count = reader.u32();
    Logger::Instance().log(Trace, "stds #=%u", count);
    // A description must fit the atom: at least its size field, at most what is left.
    for (std::uint32_t i = 0; i < count && reader.remaining() >= 4; ++i) {
        // The size counts its own four bytes, so a description of 34 is stored as the 30 after
        // them, starting with the format code that TmcdParser expects first.
        const std::uint32_t sampleSize = reader.u32();
        Logger::Instance().log(Trace, "reading sample size=%u", sampleSize);
        // Below 4 is tested first, since the unsigned subtraction would wrap to a huge number.
        // Descriptions read before a bad one are kept.
        if (sampleSize < 4 || sampleSize - 4 > reader.remaining())
            break;
        descriptions.push_back(reader.bytes(sampleSize - 4));
    }
}

AtomParser::AtomParser()
{
    // Types missing from this set become leaves and their children are not read, so moov, trak,
    // mdia, minf and stbl must stay in it for TimecodeFinder to reach the timecode.
    for (char const* type : {"moov", "trak", "udta", "tref", "imap", "mdia", "minf", "stbl", "edts", "mdra",
                             "rmra", "imag", "vnrp", "dinf", "gmhd"})
        m_containers.insert(QString::fromLatin1(type));
}

AtomList AtomParser::parseAtoms(QIODevice& device, std::int64_t from, std::int64_t to)
{
    return parseLevel(device, from, to, 0);
}

AtomList AtomParser::parseLevel(QIODevice& device, std::int64_t from, std::int64_t to, int depth)
{
    // Each container level is a recursive call, so the limit bounds the stack a nested file can
    // use.
    if (depth > MaxDepth)
        throw ReadError(QStringLiteral("Atoms nest deeper than %1 levels").arg(MaxDepth));
    AtomList atoms;
    const std::int64_t total = device.size();
    std::int64_t pos = from;
    while (pos < to) {
        // Child parsing and init move the device, so each atom seeks to its own start.
        device.seek(pos);
        if (device.read(m_size, 4) != 4)
            throw ReadError(QStringLiteral("Couldn't read atom length"));
        // Four bytes that end the level are no atom but a closing word, such as the zero that may
        // end a udta list.
        if (device.pos() == to)
            return atoms;
        if (device.read(m_type, 4) != 4)
            throw ReadError(QStringLiteral("Couldn't read atom type"));
        // The header buffers are members that the recursive call below overwrites, so type and
        // size go into locals first.
        const QString type = QString::fromLatin1(untilZero(QByteArray(m_type, 4)));
        std::int64_t size = bigEndian32(m_size);
        std::int64_t header = 8;
        if (size == 1) {
            if (device.read(m_extendedSize, 8) != 8)
                throw ReadError(QStringLiteral("Couldn't read extended atom size"));
            size = std::int64_t(bigEndian64(m_extendedSize));
            header = 16;
        }
        // A size below its header would never move on (an extended size of 0 would loop for ever).
        if (size < 0 || (size != 0 && size < header) || (header == 16 && size < 16) || size > total - pos)
            throw ReadError(QStringLiteral("Atom has invalid size: %1").arg(size));
        // A size of 0 means the atom runs to the end of the device, so no sibling follows it.
        const std::int64_t end = size == 0 ? total : pos + size;
        AtomPtr atom;
        if (m_containers.contains(type)) {
            const AtomList children = parseLevel(device, pos + header, end, depth + 1);
            atom.reset(new ContainerAtom(size, type, children));
        } else {
            const std::int64_t payload = end - pos - header;
            if (type == QLatin1String("WLOC"))
                atom.reset(new WLOCAtom(size, type, payload));
            else if (type == QLatin1String("elst"))
                atom.reset(new ElstAtom(size, type, payload));
            else if (type == QLatin1String("hdlr"))
                atom.reset(new HdlrAtom(size, type, payload));
            else if (type == QLatin1String("stco"))
                atom.reset(new StcoAtom(size, type, payload));
            else if (type == QLatin1String("co64"))
                atom.reset(new Co64Atom(size, type, payload));
            else if (type == QLatin1String("stsd"))
                atom.reset(new StsdAtom(size, type, payload));
            else
                atom.reset(new LeafAtom(size, type, payload));
            device.seek(pos + header);
        }
        atom->init(device);
        atoms.push_back(atom);
        pos = end;
        if (type == QLatin1String("udta"))
            pos += 4;
    }
    return atoms;
}

// Takes one sample description without its size field. A different format returns false with the
// fields untouched, so the caller can try the next.
bool TmcdParser::parse(QIODevice& device)
{
    PayloadReader reader(device.readAll());
    const QByteArray format = untilZero(reader.bytes(4));
    Logger::Instance().log(Trace, "format=%s", format.constData());
    if (format != "tmcd")
        return false;
    Logger::Instance().log(Trace, "Found tmcd");
    // Six reserved bytes, a two-byte data reference index and four more reserved bytes lie between
    // format and flags.
    reader.skip(6 + 2 + 4);
    const std::uint32_t flags = reader.u32();
    Logger::Instance().log(Trace, "Flags=%u", flags);
    // Bits 0 to 2: flags of 3 mean drop frame and a 24-hour limit, without negative times.
    dropFrame = flags & 1;
    max24Hour = flags & 2;
    allowNegative = flags & 4;
    counter = true;
    parsed = true;
    Logger::Instance().log(Trace, "Found flags=%d %d %d %d", dropFrame, max24Hour, allowNegative, counter);
    const std::uint32_t timeScale = reader.u32();
    const std::uint32_t frameDuration = reader.u32();
    Logger::Instance().log(Trace, "Found frame rate=%u / %u", timeScale, frameDuration);
    // One byte, so the rate is a whole number: 29.97 material carries 30.
    fps = reader.u8();
    Logger::Instance().log(Trace, "Found fps=%d", fps);
    return true;
}

// The first timecode found ends the search; the loops down to the track level test m_found so that
// later tracks cannot replace it.
void TimecodeFinder::parse(AtomList const& atoms)
{
    m_found = false;
    for (auto const& atom : atoms) {
        if (m_found)
            break;
        if (atom->type() == QLatin1String("moov"))
            parseMoov(atom);
    }
}

void TimecodeFinder::parseMoov(AtomPtr const& atom)
{
    if (!isContainer(atom))
        return;
    Logger::Instance().log(Trace, "Found moov");
    for (auto const& child : atom->children()) {
        if (m_found)
            break;
        if (child->type() == QLatin1String("trak"))
            parseTrak(child);
    }
}

void TimecodeFinder::parseTrak(AtomPtr const& atom)
{
    if (!isContainer(atom))
        return;
    Logger::Instance().log(Trace, "Found trak");
    for (auto const& child : atom->children()) {
        if (m_found)
            break;
        if (child->type() == QLatin1String("mdia"))
            parseMdia(child);
    }
}

void TimecodeFinder::parseMdia(AtomPtr const& atom)
{
    if (!isContainer(atom))
        return;
    Logger::Instance().log(Trace, "Found mdia");
    bool isTimecode = false;
    for (auto const& child : atom->children()) {
        if (child->type() == QLatin1String("hdlr"))
            isTimecode = parseHdlr(child);
        else if (child->type() == QLatin1String("minf"))
            parseMinf(child);
    }
    // Checked after the loop, so hdlr and minf may come in either order. minf is read whatever the
    // handler says, so a video track can also leave four bytes in m_sample; the handler test keeps
    // them from being taken for a frame number.
    if (!isTimecode || !m_parsed)
        return;
    if (m_sample.size() >= 4) {
        // The sample is a frame number: bytes 00 01 51 80 give 86400, at 24 fps one hour after
        // zero.
        const std::uint32_t frame = bigEndian32(m_sample.constData());
        Logger::Instance().log(Trace, "counter=%u", frame);
        Logger::Instance().log(Trace, "fps=%d", m_fps);
        m_timecode = TimeCode(QStringLiteral("00:00:00:00"), float(m_fps), std::int32_t(frame), false).toString();
        m_found = true;
    }
    Logger::Instance().log(Trace, "timecode=%s", m_timecode.toLocal8Bit().constData());
}

bool TimecodeFinder::parseHdlr(AtomPtr const& atom)
{
    const auto hdlr = atomAs<HdlrAtom>(atom);
    if (!hdlr)
        return false;
    Logger::Instance().log(Trace, "found hdrl");
    Logger::Instance().log(Trace, "hdrlAtom=%s", hdlr->component.subtype.constData());
    return hdlr->component.subtype == "tmcd";
}

void TimecodeFinder::parseMinf(AtomPtr const& atom)
{
    if (!isContainer(atom))
        return;
    Logger::Instance().log(Trace, "Found minf");
    for (auto const& child : atom->children())
        if (child->type() == QLatin1String("stbl"))
            parseStbl(child);
}

void TimecodeFinder::parseStbl(AtomPtr const& atom)
{
    if (!isContainer(atom))
        return;
    Logger::Instance().log(Trace, "Found stbl");
    for (auto const& child : atom->children()) {
        const QString type = child->type();
        if (type == QLatin1String("stco"))
            parseStco(child);
        else if (type == QLatin1String("co64"))
            parseCo64(child);
        else if (type == QLatin1String("stsd"))
            parseStsd(child);
    }
}

// Clearing first means a failed seek or read leaves fewer than four bytes, which parseMdia
// rejects, and not the sample of an earlier track.
void TimecodeFinder::readSample(std::uint64_t offset)
{
    m_sample.clear();
    if (offset > std::uint64_t(m_file->size()) || !m_file->seek(qint64(offset)))
        return;
    m_sample = m_file->read(4);
    Logger::Instance().log(Trace, "found timecode");
}

// Chunk offsets count from the start of the file, and the first chunk begins with the first
// sample, so the front entry is enough for the start timecode.
void TimecodeFinder::parseStco(AtomPtr const& atom)
{
    const auto stco = atomAs<StcoAtom>(atom);
    if (!stco || stco->offsets.empty())
        return;
    Logger::Instance().log(Trace, "Found stco");
    Logger::Instance().log(Trace, "offset=%lu", static_cast<unsigned long>(stco->offsets.front()));
    readSample(stco->offsets.front());
}

// The 64-bit twin of parseStco, for files whose offsets outgrow 32 bits.
void TimecodeFinder::parseCo64(AtomPtr const& atom)
{
    const auto co64 = atomAs<Co64Atom>(atom);
    if (!co64 || co64->offsets.empty())
        return;
    Logger::Instance().log(Trace, "Found stco");
    Logger::Instance().log(Trace, "offset = %lu", static_cast<unsigned long>(co64->offsets.front()));
    readSample(co64->offsets.front());
}

void TimecodeFinder::parseStsd(AtomPtr const& atom)
{
    const auto stsd = atomAs<StsdAtom>(atom);
    if (!stsd)
        return;
    Logger::Instance().log(Trace, "found stsd");
    // Taken by value because QBuffer needs a pointer to a modifiable array, which must outlive the
    // buffer. The first description that parses ends the search.
    for (QByteArray description : stsd->descriptions) {
        Logger::Instance().log(Trace, "SAMPLE=%s", description.toHex().constData());
        QBuffer buffer(&description);
        buffer.open(QIODevice::ReadOnly);
        TmcdParser tmcd;
        if (tmcd.parse(buffer)) {
            m_dropFrame = tmcd.dropFrame;
            m_max24Hour = tmcd.max24Hour;
            m_allowNegative = tmcd.allowNegative;
            m_counter = tmcd.counter;
            m_parsed = tmcd.parsed;
            m_fps = tmcd.fps;
            return;
        }
    }
}

struct QuicktimeParser::Private
{
    AtomList atoms;
    QString timecode;
};

QuicktimeParser::QuicktimeParser() : d(new Private) {}

// On failure returns false with the reason in error and keeps the previous atoms and timecode,
// since d is written only after parsing succeeded. A file without a timecode track still returns
// true.
bool QuicktimeParser::loadFile(QString const& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    AtomList atoms;
    try {
        AtomParser parser;
        atoms = parser.parseAtoms(file, 0, file.size());
    } catch (ReadError const& e) {
        error = e.message();
        return false;
    }
    d->atoms = atoms;
    TimecodeFinder finder(&file);
    finder.parse(d->atoms);
    d->timecode = finder.timecode();
    return true;
}

QString QuicktimeParser::getTimecodeString() const { return d->timecode; }

QString QuicktimeParser::getDebugTree() const
{
    QString text;
    printAtomTree(d->atoms, QString(), text);
    return text;
}

} // namespace QuicktimeParserModule
