#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <memory>
#include <streambuf>
#include <string>
#include <vector>

// The hub's message layer: big-endian primitives, the fourteen messages and their frames. No state, no
// sockets; everything works on byte streams.
namespace TangentTUBE {

class TUBEReactor;

// Readers take one byte at a time; a short read leaves the stream failed and missing bytes count as 0.
uint32_t read_uint32(std::istream& in);
int32_t read_int32(std::istream& in);
float read_float(std::istream& in);
template <typename T> T read_4_byte_data(std::istream& in);
uint16_t read_uint16(std::istream& in);
int16_t read_int16(std::istream& in);
uint8_t read_uint8(std::istream& in);
int8_t read_int8(std::istream& in);
char read_char(std::istream& in);

void write_uint32(unsigned int value, std::ostream& out);
void write_int32(int value, std::ostream& out);
void write_float(float value, std::ostream& out);
template <typename T> void write_4_byte_data(T value, std::ostream& out);
void write_uint16(unsigned short value, std::ostream& out);
void write_int16(short value, std::ostream& out);
void write_uint8(unsigned char value, std::ostream& out);
void write_int8(signed char value, std::ostream& out);
void write_char(char value, std::ostream& out);
// The bytes only; the caller writes the length word first.
void write_string(std::string const& value, std::ostream& out);

class Packet
{
public:
    virtual ~Packet() = default;
    virtual uint32_t packetId() const = 0;
    virtual void performAction(TUBEReactor& reactor);
};

class RequestPacket : public Packet
{
public:
    // The message id, then the body.
    virtual void packageData(std::ostream& out) const = 0;
    // The bytes packageData writes.
    virtual uint32_t packetSize() const = 0;
};

class ResponsePacket : public Packet
{
};

// A request in its frame: the length word, then the message.
std::string encodeFrame(RequestPacket const& request);

// ---- from the hub ----

class InitiateComms : public ResponsePacket
{
public:
    static constexpr uint32_t Id = 0x01;
    static InitiateComms* create() { return new InitiateComms; }
    uint32_t packetId() const override { return Id; }
    void performAction(TUBEReactor& reactor) override;

    uint32_t protocolRevision() const { return m_revision; }
    uint32_t numberOfPanels() const { return m_panels; }
    std::map<uint32_t, uint32_t> const& panelMap() const { return m_panelMap; }

private:
    friend std::istream& operator>>(std::istream& in, InitiateComms& packet);
    uint32_t m_revision = 0;
    uint32_t m_panels = 0;
    std::map<uint32_t, uint32_t> m_panelMap;
};

class ParameterChange : public ResponsePacket
{
public:
    static constexpr uint32_t Id = 0x02;
    static ParameterChange* create() { return new ParameterChange; }
    uint32_t packetId() const override { return Id; }
    void performAction(TUBEReactor& reactor) override;

    uint32_t parameterId() const { return m_parameter; }
    float incrementValue() const { return m_increment; }

private:
    friend std::istream& operator>>(std::istream& in, ParameterChange& packet);
    uint32_t m_parameter = 0;
    float m_increment = 0;
};

// Packets whose body is one u32.
template <uint32_t PacketId> class SingleIdPacket : public ResponsePacket
{
public:
    static constexpr uint32_t Id = PacketId;
    uint32_t packetId() const override { return Id; }

protected:
    uint32_t m_id = 0;
    template <uint32_t P> friend std::istream& operator>>(std::istream& in, SingleIdPacket<P>& packet);
};

template <uint32_t P> std::istream& operator>>(std::istream& in, SingleIdPacket<P>& packet)
{
    packet.m_id = read_uint32(in);
    return in;
}

class ParameterReset : public SingleIdPacket<0x03>
{
public:
    static ParameterReset* create() { return new ParameterReset; }
    uint32_t parameterId() const { return m_id; }
    void performAction(TUBEReactor& reactor) override;
};

class ParameterValueRequest : public SingleIdPacket<0x04>
{
public:
    static ParameterValueRequest* create() { return new ParameterValueRequest; }
    uint32_t parameterId() const { return m_id; }
};

class MenuChange : public ResponsePacket
{
public:
    static constexpr uint32_t Id = 0x05;
    static MenuChange* create() { return new MenuChange; }
    uint32_t packetId() const override { return Id; }

    uint32_t menuId() const { return m_menu; }
    int32_t incrementValue() const { return m_increment; }

private:
    friend std::istream& operator>>(std::istream& in, MenuChange& packet);
    uint32_t m_menu = 0;
    int32_t m_increment = 0;
};

class MenuReset : public SingleIdPacket<0x06>
{
public:
    static MenuReset* create() { return new MenuReset; }
    uint32_t menuId() const { return m_id; }
};

class MenuStringRequest : public SingleIdPacket<0x07>
{
public:
    static MenuStringRequest* create() { return new MenuStringRequest; }
    uint32_t menuId() const { return m_id; }
};

class ActionOn : public SingleIdPacket<0x08>
{
public:
    static ActionOn* create() { return new ActionOn; }
    uint32_t actionId() const { return m_id; }
    void performAction(TUBEReactor& reactor) override;
};

class ModeChange : public SingleIdPacket<0x09>
{
public:
    static ModeChange* create() { return new ModeChange; }
    uint32_t modeId() const { return m_id; }
    void performAction(TUBEReactor& reactor) override;
};

class Transport : public ResponsePacket
{
public:
    static constexpr uint32_t Id = 0x0A;
    static Transport* create() { return new Transport; }
    uint32_t packetId() const override { return Id; }
    void performAction(TUBEReactor& reactor) override;

    int32_t jogValue() const { return m_jog; }
    int32_t shuttleValue() const { return m_shuttle; }

private:
    friend std::istream& operator>>(std::istream& in, Transport& packet);
    int32_t m_jog = 0;
    int32_t m_shuttle = 0;
};

class ActionOff : public SingleIdPacket<0x0B>
{
public:
    static ActionOff* create() { return new ActionOff; }
    uint32_t actionId() const { return m_id; }
    void performAction(TUBEReactor& reactor) override;
};

std::istream& operator>>(std::istream& in, InitiateComms& packet);
std::istream& operator>>(std::istream& in, ParameterChange& packet);
std::istream& operator>>(std::istream& in, MenuChange& packet);
std::istream& operator>>(std::istream& in, Transport& packet);

// The message of that id with its body read; null for an id no message has. A body that ran past the end
// leaves the stream failed.
std::unique_ptr<ResponsePacket> readResponse(uint32_t id, std::istream& in);

// ---- to the hub ----

class ApplicationDefinition : public RequestPacket
{
public:
    static constexpr uint32_t Id = 0x81;
    ApplicationDefinition() = default;
    ApplicationDefinition(std::string appId, std::string systemDir, std::string userDir);
    uint32_t packetId() const override { return Id; }
    void packageData(std::ostream& out) const override;
    uint32_t packetSize() const override;

    std::string appId() const { return m_appId; }
    std::string systemDir() const { return m_systemDir; }
    std::string userDir() const { return m_userDir; }
    void setAppId(std::string const& value) { m_appId = value; }
    void setSystemDir(std::string const& value) { m_systemDir = value; }
    void setUserDir(std::string const& value) { m_userDir = value; }

private:
    std::string m_appId;
    std::string m_systemDir;
    std::string m_userDir;
};

class ModeValue : public RequestPacket
{
public:
    static constexpr uint32_t Id = 0x85;
    explicit ModeValue(unsigned int modeId = 0) : m_mode(modeId) {}
    uint32_t packetId() const override { return Id; }
    void packageData(std::ostream& out) const override;
    uint32_t packetSize() const override { return 8; }

    unsigned int modeId() const { return m_mode; }
    void setModeId(unsigned int value) { m_mode = value; }

private:
    unsigned int m_mode;
};

struct TextLine
{
    std::string text;
    bool doubleHeight = false;
};

class DisplayText : public RequestPacket
{
public:
    static constexpr uint32_t Id = 0x86;
    static constexpr std::size_t MaxLines = 3;
    uint32_t packetId() const override { return Id; }
    void packageData(std::ostream& out) const override;
    uint32_t packetSize() const override;

    // With three lines already, the third is overwritten.
    void addTextLine(std::string const& text, bool doubleHeight);
    // The index is clamped to 2; past the last line the line is appended.
    void setTextLine(unsigned int index, std::string const& text, bool doubleHeight);
    std::vector<TextLine> const& lines() const { return m_lines; }

private:
    std::vector<TextLine> m_lines;
};

// Collects the hub's bytes and hands out whole frames (length word included) in arrival order.
class FrameSplitter
{
public:
    // The largest body a frame may announce; a longer one means the peer is broken.
    static constexpr uint64_t MaxFrameLength = 65536;

    void append(char const* data, std::size_t size);
    // False when no whole frame is pending. The view stays valid until the next append.
    bool nextFrame(char const*& data, std::size_t& size);
    // A length word beyond MaxFrameLength has been seen; nothing more is handed out.
    bool broken() const { return m_broken; }
    std::size_t pending() const { return m_pending.size() - m_offset; }

private:
    std::vector<char> m_pending;
    std::size_t m_offset = 0;
    bool m_broken = false;
};

// Reads one frame: the length word, then messages until the frame is used up; calls `handle` for each
// message read whole. Stops at an id no message has (the rest cannot be parsed) and reports it through
// `unknown`.
template <typename Handle, typename Unknown> void parseFrame(std::istream& in, Handle&& handle, Unknown&& unknown)
{
    read_uint32(in);
    if (!in)
        return;
    for (;;) {
        uint32_t const id = read_uint32(in);
        if (!in)
            return;
        std::unique_ptr<ResponsePacket> const packet = readResponse(id, in);
        if (!packet) {
            unknown(id);
            return;
        }
        if (!in)
            return;
        handle(*packet);
    }
}

// An input stream over a fixed byte range, without copying.
class membuf : public std::streambuf
{
public:
    membuf(char const* data, std::size_t size)
    {
        char* const begin = const_cast<char*>(data);
        setg(begin, begin, begin + size);
    }
};

} // namespace TangentTUBE
