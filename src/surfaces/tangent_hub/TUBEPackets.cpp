/*
 * Cuts received bytes into messages and turns requests into framed bytes, big-endian both ways.
 * FrameSplitter divides the input at its length words; parseFrame then reads each id and has
 * readResponse build the message and fill it through its extraction operator. Requests go through
 * encodeFrame, which writes packetSize() ahead of whatever packageData() produces, so those two
 * must agree for each request type. Input that ends early is signalled only by the failed stream,
 * which callers test before they use a message.
 */
#include "surfaces/tangent_hub/TUBEPackets.h"

#include "core/Logger.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <ostream>
#include <sstream>

namespace TangentTUBE {

namespace {

// Each byte pushes the earlier ones up by eight bits, so 00 00 01 02 gives 258. If only 01 02
// arrive for a count of 4, the result is 0x01020000, which looks like a real number; only the
// stream state tells the difference.
uint32_t readBytes(std::istream& in, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        int const byte = in.get();
        value = (value << 8) | uint32_t(byte == std::char_traits<char>::eof() ? 0 : byte & 0xFF);
    }
    return value;
}

// Sends the highest of the wanted bytes first: 0x1234 with a count of 2 uses shifts 8 and 0 and
// puts out 12 34. The shift must be signed, because the loop ends when it drops to -8.
void writeBytes(uint32_t value, int count, std::ostream& out)
{
    for (int shift = 8 * (count - 1); shift >= 0; shift -= 8)
        out.put(char((value >> shift) & 0xFF));
}

// The length counts bytes and no terminator follows, so a string takes 4 + size() bytes. The
// packetSize() methods rely on that sum.
void writeString(std::string const& value, std::ostream& out)
{
    write_uint32(unsigned(value.size()), out);
    write_string(value, out);
}

} // namespace

uint32_t read_uint32(std::istream& in) { return readBytes(in, 4); }
int32_t read_int32(std::istream& in) { return int32_t(readBytes(in, 4)); }
// Copies the bit pattern rather than converting the number: 3F 80 00 00 becomes 1.0, not
// 1065353216. A pointer cast in place of memcpy would break the aliasing rules.
template <> float read_4_byte_data<float>(std::istream& in)
{
    uint32_t const bits = readBytes(in, 4);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
float read_float(std::istream& in) { return read_4_byte_data<float>(in); }
uint16_t read_uint16(std::istream& in) { return uint16_t(readBytes(in, 2)); }
// readBytes does not extend the sign; the narrowing cast restores it. FF FE arrives as 65534 and
// becomes -2.
int16_t read_int16(std::istream& in) { return int16_t(readBytes(in, 2)); }
uint8_t read_uint8(std::istream& in) { return uint8_t(readBytes(in, 1)); }
int8_t read_int8(std::istream& in) { return int8_t(readBytes(in, 1)); }
char read_char(std::istream& in) { return char(readBytes(in, 1)); }

void write_uint32(unsigned int value, std::ostream& out) { writeBytes(value, 4, out); }
void write_int32(int value, std::ostream& out) { writeBytes(uint32_t(value), 4, out); }
template <> void write_4_byte_data<float>(float value, std::ostream& out)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    writeBytes(bits, 4, out);
}
void write_float(float value, std::ostream& out) { write_4_byte_data<float>(value, out); }
void write_uint16(unsigned short value, std::ostream& out) { writeBytes(value, 2, out); }
void write_int16(short value, std::ostream& out) { writeBytes(uint16_t(value), 2, out); }
void write_uint8(unsigned char value, std::ostream& out) { writeBytes(value, 1, out); }
void write_int8(signed char value, std::ostream& out) { writeBytes(uint8_t(value), 1, out); }
void write_char(char value, std::ostream& out) { writeBytes(uint8_t(value), 1, out); }
void write_string(std::string const& value, std::ostream& out) { out.write(value.data(), std::streamsize(value.size())); }

// Messages that do not override this, such as MenuChange and ParameterValueRequest, can be
// dispatched like the others and have no effect.
void Packet::performAction(TUBEReactor&) {}

// The length word does not count itself. A ModeValue is announced as 8 and makes a string of 12
// bytes, the same reckoning nextFrame uses for input.
std::string encodeFrame(RequestPacket const& request)
{
    std::ostringstream out;
    write_uint32(request.packetSize(), out);
    request.packageData(out);
    return std::move(out).str();
}

// m_panels keeps the announced count, while m_panelMap may hold fewer entries after a short frame
// or repeated types.
std::istream& operator>>(std::istream& in, InitiateComms& packet)
{
    packet.m_revision = read_uint32(in);
    packet.m_panels = read_uint32(in);
    Logger& log = Logger::Instance();
    log.log(Logger::LevelVerbose, "InitiateComms Packet Processed");
    log.log(Logger::LevelVerbose, "Protocol Revision: %llu", (unsigned long long)packet.m_revision);
    log.log(Logger::LevelVerbose, "Number of Panels: %llu", (unsigned long long)packet.m_panels);
    // A count larger than the pairs present stops at the end of the frame.
    for (uint32_t panel = 0; panel < packet.m_panels && in; ++panel) {
        uint32_t const type = read_uint32(in);
        uint32_t const id = read_uint32(in);
        // Checked after both reads, so a pair cut off in the middle is not stored with a
        // zero-filled id.
        if (!in)
            break;
        packet.m_panelMap.emplace(type, id); // a repeated type keeps its first id
        log.log(Logger::LevelVerbose, "PanelType: %llu\nPanelId: %llu", (unsigned long long)type,
                (unsigned long long)id);
    }
    return in;
}

std::istream& operator>>(std::istream& in, ParameterChange& packet)
{
    packet.m_parameter = read_uint32(in);
    packet.m_increment = read_float(in);
    return in;
}

std::istream& operator>>(std::istream& in, MenuChange& packet)
{
    packet.m_menu = read_uint32(in);
    packet.m_increment = read_int32(in);
    return in;
}

std::istream& operator>>(std::istream& in, Transport& packet)
{
    packet.m_jog = read_int32(in);
    packet.m_shuttle = read_int32(in);
    return in;
}

namespace {

// The unique_ptr takes over the raw pointer from create() at once. For classes derived from
// SingleIdPacket, the operator template deduces its id from the base class. The packet is returned
// even when the read failed, so the caller has to test the stream.
template <typename T> std::unique_ptr<ResponsePacket> readBody(std::istream& in)
{
    std::unique_ptr<T> packet(T::create());
    in >> *packet;
    return packet;
}

} // namespace

// A new incoming message needs a case here besides its Id; otherwise parseFrame reports it as
// unknown and drops the rest of the frame. Nothing is read from the stream for an unknown id.
std::unique_ptr<ResponsePacket> readResponse(uint32_t id, std::istream& in)
{
    switch (id) {
    case InitiateComms::Id: return readBody<InitiateComms>(in);
    case ParameterChange::Id: return readBody<ParameterChange>(in);
    case ParameterReset::Id: return readBody<ParameterReset>(in);
    case ParameterValueRequest::Id: return readBody<ParameterValueRequest>(in);
    case MenuChange::Id: return readBody<MenuChange>(in);
    case MenuReset::Id: return readBody<MenuReset>(in);
    case MenuStringRequest::Id: return readBody<MenuStringRequest>(in);
    case ActionOn::Id: {
        auto packet = readBody<ActionOn>(in);
        Logger::Instance().log(Logger::LevelVerbose, "Loading action ID: %d",
                               int(static_cast<ActionOn&>(*packet).actionId()));
        return packet;
    }
    case ModeChange::Id: return readBody<ModeChange>(in);
    case Transport::Id: return readBody<Transport>(in);
    case ActionOff::Id: return readBody<ActionOff>(in);
    default: return nullptr;
    }
}

ApplicationDefinition::ApplicationDefinition(std::string appId, std::string systemDir, std::string userDir)
    : m_appId(std::move(appId)), m_systemDir(std::move(systemDir)), m_userDir(std::move(userDir))
{
}

// The 16 is the id plus three length words. Strings of 3, 0 and 5 bytes give 24. A field added to
// packageData must be added here too, or the receiver would lose its place in the stream.
uint32_t ApplicationDefinition::packetSize() const
{
    return uint32_t(16 + m_appId.size() + m_systemDir.size() + m_userDir.size());
}

void ApplicationDefinition::packageData(std::ostream& out) const
{
    Logger& log = Logger::Instance();
    log.log(Logger::LevelVerbose, "Packaging ApplicationDefinition Packet");
    log.log(Logger::LevelVerbose, "Message ID: 0x%x", unsigned(Id));
    log.log(Logger::LevelVerbose, "AppID: %s", m_appId.c_str());
    log.log(Logger::LevelVerbose, "System Dir: %s", m_systemDir.c_str());
    log.log(Logger::LevelVerbose, "User Dir: %s", m_userDir.c_str());
    write_uint32(Id, out);
    writeString(m_appId, out);
    writeString(m_systemDir, out);
    writeString(m_userDir, out);
}

void ModeValue::packageData(std::ostream& out) const
{
    write_uint32(Id, out);
    write_uint32(m_mode, out);
}

// Eight bytes for the id and the line count, then eight per line for its length word and
// double-height word. The lines "AB" and "" give 8 + 16 + 2 = 26.
uint32_t DisplayText::packetSize() const
{
    std::size_t size = 8 + 8 * m_lines.size();
    for (TextLine const& line : m_lines)
        size += line.text.size();
    return uint32_t(size);
}

void DisplayText::packageData(std::ostream& out) const
{
    Logger& log = Logger::Instance();
    log.log(Logger::LevelVerbose, "Packaging DisplayText packet");
    log.log(Logger::LevelVerbose, "Packet ID: 0x%.2x", unsigned(Id));
    log.log(Logger::LevelVerbose, "Number of Strings: %llu", (unsigned long long)m_lines.size());
    write_uint32(Id, out);
    write_uint32(unsigned(m_lines.size()), out);
    for (TextLine const& line : m_lines) {
        log.log(Logger::LevelVerbose, "String Length: %llu", (unsigned long long)line.text.size());
        log.log(Logger::LevelVerbose, "String: %s", line.text.c_str());
        log.log(Logger::LevelVerbose, "Double Height: %s", line.doubleHeight ? "true" : "false");
        writeString(line.text, out);
        write_uint32(line.doubleHeight ? 1 : 0, out);
    }
}

void DisplayText::addTextLine(std::string const& text, bool doubleHeight)
{
    if (m_lines.size() >= MaxLines)
        m_lines[MaxLines - 1] = {text, doubleHeight};
    else
        m_lines.push_back({text, doubleHeight});
}

// The list never gets gaps: index 2 on an empty packet appends, so the text lands at index 0.
// Appending cannot exceed MaxLines, since it happens only while the size is at most the clamped
// index, 2.
void DisplayText::setTextLine(unsigned int index, std::string const& text, bool doubleHeight)
{
    std::size_t const clamped = std::min<std::size_t>(index, MaxLines - 1);
    if (clamped < m_lines.size())
        m_lines[clamped] = {text, doubleHeight};
    else
        m_lines.push_back({text, doubleHeight});
}

// Consumed bytes are dropped here and not in nextFrame, which keeps the views it handed out valid
// until now. Since the buffer may move, data must not point into such a view.
void FrameSplitter::append(char const* data, std::size_t size)
{
    if (m_offset > 0 && m_offset == m_pending.size()) {
        m_pending.clear();
        m_offset = 0;
    } else if (m_offset > 4096) {
        // Waiting for more than 4096 consumed bytes avoids shifting the rest on each call. With
        // offset 5000 of 5100, the 100 unread bytes move to the front.
        m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(m_offset));
        m_offset = 0;
    }
    m_pending.insert(m_pending.end(), data, data + size);
}

// Each success consumes one frame, so call it until it returns false; data and size are then left
// untouched. With length word 8 and only five body bytes present, 9 is less than 12 and the frame
// waits for a later append.
bool FrameSplitter::nextFrame(char const*& data, std::size_t& size)
{
    if (m_broken || pending() < 4)
        return false;
    // Read as unsigned, because a signed char of 0x80 or more would extend its sign and spoil the
    // length.
    auto const* const head = reinterpret_cast<unsigned char const*>(m_pending.data() + m_offset);
    // In 64 bits, so that a length near 2^32 cannot wrap round to a small frame.
    uint64_t const length = (uint64_t(head[0]) << 24) | (uint64_t(head[1]) << 16) | (uint64_t(head[2]) << 8) |
                            uint64_t(head[3]);
    // Tested before waiting for the body, so an excessive length is refused once its four bytes
    // are in. 65536 still passes. The broken state is never reset.
    if (length > MaxFrameLength) {
        m_broken = true;
        return false;
    }
    if (uint64_t(pending()) < 4 + length)
        return false;
    data = m_pending.data() + m_offset;
    size = std::size_t(4 + length);
    m_offset += size;
    return true;
}

} // namespace TangentTUBE
