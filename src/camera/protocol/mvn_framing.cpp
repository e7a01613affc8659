#include "camera/protocol/mvn_framing.h"

#include <string.h>

namespace {

enum ParserState {
    BetweenPackets = 0,
    AfterStart = 1,
    Target = 2,
    Sender = 3,
    Type = 4,
    Name = 5,
    Tokens = 6,
    BinaryCount = 7,
    BinaryData = 8,
    AfterBinary = 9,
    ChecksumDigits = 10,
    Complete = 11
};

bool isEndOfLine(int c) { return c == '\n' || c == '\r'; }

bool isReservedByte(int c)
{
    return c == '#' || c == '$' || c == '*' || c == ':' || c == '@' || isEndOfLine(c);
}

// Letters count from "A": a lower-case letter is 32 too high, which only the high digit's shift hides.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'z')
        return c - 'A' + 10;
    return -1;
}

bool isBinaryName(const mvn_packet_t& p)
{
    if (!p.type || p.type[0] != 'S' || !p.name)
        return false;
    return MVN_strcmp(p.name, "BIN") == 0 || MVN_strcmp(p.name, "BINDONE") == 0 || MVN_strcmp(p.name, "FUILCD") == 0;
}

// A plain non-negative decimal count that fits in the room left, or -1.
int32_t binaryCount(const char* text, uint32_t room)
{
    if (!text || !*text)
        return -1;
    uint64_t n = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9')
            return -1;
        n = n * 10 + uint64_t(*p - '0');
        if (n > room)
            return -1;
    }
    return int32_t(n);
}

class Parser
{
public:
    Parser(mvn_packet_parser_t& p, bool destructive) : m_p(p), m_destructive(destructive) {}

    int feed(int byte);

private:
    char* writePosition() { return m_p.buffer + m_p.length; }
    void store(char c)
    {
        m_p.buffer[m_p.length++] = c;
    }
    void storeRaw(char c)
    {
        if (!m_destructive)
            store(c);
    }
    void storeSeparator(char c) { store(m_destructive ? '\0' : c); }
    void enter(int state);
    void error()
    {
        m_p.status = MVN_ERR_RESERVED;
        m_p.state = BetweenPackets;
    }
    void restart(char c)
    {
        (void)c;
        enter(AfterStart);
    }
    // Inside a field: "#" starts a new packet, another reserved byte is an error, the rest is data.
    void fieldByte(char c, bool reserved)
    {
        if (c == '#') {
            restart(c);
        } else if (reserved) {
            error();
        } else {
            m_p.checksum ^= uint8_t(c);
            store(c);
        }
    }

    mvn_packet_parser_t& m_p;
    bool m_destructive;
    bool m_validated = false;
};

void Parser::enter(int state)
{
    m_p.state = state;
    mvn_packet_t& pk = m_p.packet;
    switch (state) {
    case AfterStart:
        m_p.checksum = 0;
        memset(&pk, 0, sizeof pk);
        m_p.binary_remaining = 0;
        if (m_destructive) {
            m_p.length = 0;
        } else {
            m_p.buffer[0] = '#';
            m_p.length = 1;
        }
        m_p.status = MVN_INCOMPLETE;
        break;
    case Target:
        pk.target = writePosition();
        break;
    case Sender:
        pk.sender = writePosition();
        break;
    case Type:
        pk.type = writePosition();
        break;
    case Name:
        pk.name = writePosition();
        break;
    case Tokens:
        if (isBinaryName(pk)) {
            enter(BinaryCount);
            return;
        }
        pk.token[pk.token_count] = writePosition();
        break;
    case BinaryCount:
        pk.token[0] = writePosition();
        break;
    case BinaryData: {
        // The count must be plain decimal and fit in what is left of the buffer.
        uint32_t used = m_p.length;
        uint32_t room = m_p.size > used + 2 ? m_p.size - used - 2 : 0;
        int32_t n = binaryCount(pk.token[0], room);
        pk.token[1] = writePosition();
        if (n < 0) {
            m_p.status = MVN_ERR_RESERVED;
            m_p.state = BetweenPackets;
            return;
        }
        m_p.binary_remaining = n;
        if (n == 0)
            enter(AfterBinary);
        break;
    }
    case AfterBinary:
        pk.token_count = (MVN_strcmp(pk.name, "BINDONE") == 0) ? 1 : 2;
        break;
    case ChecksumDigits:
        pk.checksum_digits = writePosition();
        break;
    case Complete: {
        if (pk.checksum_digits) {
            char* d = pk.checksum_digits;
            // Non-destructive buffers hold the two digits and the end-of-line byte, not a NUL.
            long const stored = writePosition() - d - 1; // digits before the end-of-line byte or NUL
            int hi = stored >= 1 ? hexValue(d[0]) : -1;
            int lo = stored >= 2 ? hexValue(d[1]) : -1;
            if (hi < 0 || lo < 0 || uint8_t(hi * 16 + lo) != m_p.checksum) {
                if (m_p.status == MVN_INCOMPLETE)
                    m_p.status = MVN_ERR_CHECKSUM;
                m_p.state = BetweenPackets;
                break;
            }
        }
        if (!pk.type || !pk.type[0] || (!m_destructive && (pk.type[0] == ':'))) {
            if (m_p.status == MVN_INCOMPLETE)
                m_p.status = MVN_ERR_NO_TYPE;
        } else if (!pk.name || !pk.name[0] || (!m_destructive && pk.name[0] == ':')) {
            if (m_p.status == MVN_INCOMPLETE)
                m_p.status = MVN_ERR_NO_NAME;
        } else if (m_p.status == MVN_INCOMPLETE) {
            m_validated = true;
        }
        m_p.state = BetweenPackets;
        break;
    }
    default:
        break;
    }
}

int Parser::feed(int byte)
{
    char c = char(byte);
    if (m_p.length + 2 >= m_p.size) {
        m_p.length = 0;
        m_p.status = MVN_ERR_TOO_SMALL;
    }
    int const state = m_p.state;
    if (state != BinaryData && state != BetweenPackets) {
        if (m_p.escape) {
            m_p.escape = 0;
            // An escaped byte is ordinary, whatever it is.
            if (state == AfterStart) {
                m_p.state = BetweenPackets;
                return m_p.status;
            }
            if (state == AfterBinary) {
                error();
                return m_p.status;
            }
            if (state != ChecksumDigits)
                m_p.checksum ^= uint8_t(c);
            store(c);
            return m_p.status;
        }
        if (c == '\\') {
            m_p.checksum ^= uint8_t(c);
            storeRaw(c);
            m_p.escape = 1;
            return m_p.status;
        }
    } else if (state == BetweenPackets) {
        if (m_p.escape) {
            m_p.escape = 0;
            return m_p.status;
        }
        if (c == '\\') {
            m_p.escape = 1;
            return m_p.status;
        }
    }

    bool const reserved = state != BinaryData && isReservedByte(byte);
    switch (state) {
    case BetweenPackets:
        if (c == '#')
            enter(AfterStart);
        break;
    case AfterStart:
        if (c == '@') {
            m_p.checksum ^= uint8_t(c);
            storeRaw(c);
            enter(Target);
        } else if (c == '$') {
            m_p.checksum ^= uint8_t(c);
            storeRaw(c);
            enter(Sender);
        } else if (c != '#') {
            m_p.state = BetweenPackets;
        }
        break;
    case Target:
        if (c == '$') {
            storeSeparator(c);
            m_p.checksum ^= uint8_t(c);
            enter(Sender);
        } else {
            fieldByte(c, reserved);
        }
        break;
    case Sender:
    case Type:
    case Name:
    case BinaryCount:
        if (c == ':') {
            storeSeparator(c);
            m_p.checksum ^= uint8_t(c);
            enter(state == BinaryCount ? int(BinaryData) : state + 1);
        } else {
            fieldByte(c, reserved);
        }
        break;
    case Tokens: {
        mvn_packet_t& pk = m_p.packet;
        if (c == ':') {
            storeSeparator(c);
            m_p.checksum ^= uint8_t(c);
            pk.token_count++;
            if (pk.token_count < MVN_MAX_TOKENS)
                pk.token[pk.token_count] = writePosition();
            else if (pk.token_count > MVN_MAX_TOKENS && m_p.status == MVN_INCOMPLETE)
                m_p.status = MVN_ERR_TOO_MANY_TOKENS;
            if (pk.token_count > MVN_MAX_TOKENS)
                pk.token_count = MVN_MAX_TOKENS + 1; // keeps counting bounded
        } else if (c == '*') {
            storeRaw(c);
            enter(ChecksumDigits);
        } else if (isEndOfLine(byte)) {
            storeRaw(c);
            enter(Complete);
        } else {
            fieldByte(c, reserved);
        }
        break;
    }
    case BinaryData:
        m_p.checksum ^= uint8_t(c);
        store(c);
        if (--m_p.binary_remaining <= 0)
            enter(AfterBinary);
        break;
    case AfterBinary:
        if (c == '*') {
            storeRaw(c);
            if (m_destructive)
                store('\0'); // ends the data token
            enter(ChecksumDigits);
        } else if (isEndOfLine(byte)) {
            if (m_destructive)
                store('\0');
            else
                storeRaw(c);
            enter(Complete);
        } else if (c == '\0') {
            storeRaw(c);
        } else if (c == '#') {
            restart(c);
        } else {
            error();
        }
        break;
    case ChecksumDigits:
        if (isEndOfLine(byte)) {
            storeSeparator(c);
            enter(Complete);
        } else if (c == '#') {
            restart(c);
        } else if (reserved) {
            error();
        } else {
            store(c);
        }
        break;
    default:
        m_p.state = BetweenPackets;
        break;
    }
    if (m_validated) {
        // Reported tokens: the ":"-ended ones; a packet over the limit reports -11 instead.
        if (m_p.packet.token_count > MVN_MAX_TOKENS)
            m_p.packet.token_count = MVN_MAX_TOKENS;
        return MVN_OK;
    }
    return m_p.status;
}

} // namespace

extern "C" {

int _MVN_get_and_parse_packet_ext(mvn_packet_parser_t* parser, int byte, int destructive)
{
    if (!parser || !parser->buffer || parser->size < 4)
        return MVN_INCOMPLETE;
    if (!parser->initialized) {
        parser->initialized = 1;
        parser->length = 0;
        parser->escape = 0;
        parser->status = MVN_INCOMPLETE;
        parser->state = BetweenPackets;
        memset(&parser->packet, 0, sizeof parser->packet);
    }
    Parser p(*parser, destructive != 0);
    return p.feed(byte & 0xFF);
}

int MVN_get_and_parse_packet(mvn_packet_parser_t* parser, int byte)
{
    return _MVN_get_and_parse_packet_ext(parser, byte, 1);
}

int MVN_get_and_parse_packet_non_destructive(mvn_packet_parser_t* parser, int byte)
{
    return _MVN_get_and_parse_packet_ext(parser, byte, 0);
}

int _mvn_is_reserved(char c)
{
    return c == '#' || c == '$' || c == '*' || c == ':' || c == '@' || c == '\\';
}

char _mvn_hex_digit(unsigned nibble)
{
    nibble &= 0xF;
    return char(nibble < 10 ? '0' + nibble : 'A' + nibble - 10);
}

int MVN_getVersion(void)
{
    return 2;
}

int MVN_prepareForParsing(mvn_msg_ctx_t* ctx, char* message, int32_t length)
{
    if (!ctx)
        return MVN_ERR_TRUNCATED;
    ctx->buffer = message;
    ctx->cursor = message;
    ctx->length = message ? length : 0;
    ctx->sender = nullptr;
    ctx->target = nullptr;
    return MVN_OK;
}

namespace {
char* ctxEnd(mvn_msg_ctx_t* ctx) { return ctx->buffer + (ctx->length > 0 ? ctx->length : 0); }

int compareDigits(const char* d, uint8_t sum)
{
    int hi = hexValue(d[0]);
    int lo = hexValue(d[1]);
    if (hi < 0 || lo < 0)
        return MVN_ERR_CHECKSUM;
    return uint8_t(hi * 16 + lo) == sum ? MVN_OK : MVN_ERR_CHECKSUM;
}
} // namespace

int MVN_validateChecksum(mvn_msg_ctx_t* ctx)
{
    if (!ctx || !ctx->buffer)
        return MVN_ERR_TRUNCATED;
    char* end = ctxEnd(ctx);
    uint8_t sum = 0;
    for (char* p = ctx->buffer + 1; p < end; ++p) {
        if (isEndOfLine(*p))
            return MVN_ERR_NO_CHECKSUM;
        sum ^= uint8_t(*p);
        if (*p == ':' && p + 1 < end && p[1] == '*') {
            if (p + 3 >= end)
                return MVN_ERR_TRUNCATED;
            return compareDigits(p + 2, sum);
        }
    }
    return MVN_ERR_TRUNCATED;
}

int MVN_validateChecksumBinary(mvn_msg_ctx_t* ctx)
{
    if (!ctx || !ctx->buffer || ctx->length < 5)
        return MVN_ERR_NO_CHECKSUM;
    char* star = ctx->buffer + ctx->length - 4;
    if (*star != '*')
        return MVN_ERR_NO_CHECKSUM;
    uint8_t sum = 0;
    for (char* p = ctx->buffer + 1; p < star; ++p)
        sum ^= uint8_t(*p);
    return compareDigits(star + 1, sum);
}

namespace {
// Reads one field in place up to ":" (escapes removed, NUL-terminated); null when the data ends first.
char* readField(mvn_msg_ctx_t* ctx, bool stopAtStar)
{
    char* end = ctxEnd(ctx);
    char* p = ctx->cursor;
    if (p >= end || (stopAtStar && (*p == '*' || isEndOfLine(*p))))
        return nullptr;
    char* start = p;
    char* out = p;
    while (p < end) {
        if (*p == '\\' && p + 1 < end) {
            *out++ = p[1];
            p += 2;
            continue;
        }
        if (*p == ':') {
            *out = '\0';
            ctx->cursor = p + 1;
            return start;
        }
        if (*p == '\0' || isEndOfLine(*p))
            return nullptr;
        *out++ = *p++;
    }
    return nullptr;
}
} // namespace

int MVN_parseHeader(mvn_msg_ctx_t* ctx, const char* own_name, char* type_out)
{
    if (!ctx || !ctx->buffer || ctx->length <= 0)
        return MVN_ERR_TRUNCATED;
    char* end = ctxEnd(ctx);
    char* p = ctx->buffer;
    if (*p != '#')
        return MVN_ERR_NO_START;
    ++p;
    ctx->target = nullptr;
    if (p < end && *p == '@')
        ctx->target = p + 1;
    while (p < end && *p != '$')
        ++p;
    if (p >= end)
        return MVN_ERR_TRUNCATED;
    *p = '\0';
    ctx->cursor = p + 1;
    char* sender = readField(ctx, false);
    if (!sender)
        return MVN_ERR_NO_TYPE;
    ctx->sender = sender;
    char* type = readField(ctx, false);
    if (!type)
        return MVN_ERR_NO_TYPE;
    if (type_out)
        *type_out = type[0];
    if (ctx->target && own_name && own_name[0] && strncmp(ctx->target, own_name, strlen(own_name)) != 0)
        return MVN_ERR_TARGET;
    return MVN_OK;
}

char* MVN_getNextToken(mvn_msg_ctx_t* ctx)
{
    if (!ctx || !ctx->buffer)
        return nullptr;
    return readField(ctx, true);
}

int MVN_parseMessage(char* message, int32_t length, const char* own_name, char** sender_out, char* type_out,
                     char** name_out, char** value_out)
{
    mvn_msg_ctx_t ctx;
    MVN_prepareForParsing(&ctx, message, length);
    if (message && length >= 4 && message[length - 4] == '*') {
        if (MVN_validateChecksumBinary(&ctx) == MVN_ERR_CHECKSUM)
            return MVN_ERR_CHECKSUM;
    }
    int r = MVN_parseHeader(&ctx, own_name, type_out);
    if (sender_out)
        *sender_out = ctx.sender;
    if (r != MVN_OK)
        return r;
    char* name = MVN_getNextToken(&ctx);
    if (!name) {
        if (name_out)
            *name_out = nullptr;
        if (value_out)
            *value_out = nullptr;
        return MVN_ERR_NO_NAME;
    }
    if (name_out)
        *name_out = name;
    char* value = MVN_getNextToken(&ctx);
    if (value_out)
        *value_out = value;
    return value ? MVN_OK : MVN_ERR_NO_VALUE;
}

namespace {
int appendRaw(mvn_msg_ctx_t* ctx, const char* text)
{
    char* end = ctxEnd(ctx);
    for (const char* s = text; s && *s; ++s) {
        if (ctx->cursor >= end)
            return MVN_ERR_TOO_SMALL;
        *ctx->cursor++ = *s;
    }
    return MVN_OK;
}

int appendChar(mvn_msg_ctx_t* ctx, char c)
{
    if (ctx->cursor >= ctxEnd(ctx))
        return MVN_ERR_TOO_SMALL;
    *ctx->cursor++ = c;
    return MVN_OK;
}

int appendEscaped(mvn_msg_ctx_t* ctx, const char* text)
{
    for (const char* s = text; s && *s; ++s) {
        if (_mvn_is_reserved(*s) && appendChar(ctx, '\\') != MVN_OK)
            return MVN_ERR_TOO_SMALL;
        if (appendChar(ctx, *s) != MVN_OK)
            return MVN_ERR_TOO_SMALL;
    }
    return appendChar(ctx, ':');
}
} // namespace

int MVN_buildHeader(mvn_msg_ctx_t* ctx, char* buffer, int32_t length, const char* sender, const char* target,
                    char type)
{
    if (!ctx || !buffer || length <= 9)
        return MVN_ERR_TOO_SMALL;
    ctx->buffer = buffer;
    ctx->cursor = buffer;
    ctx->length = length;
    ctx->sender = const_cast<char*>(sender);
    ctx->target = const_cast<char*>(target);
    if (appendChar(ctx, '#'))
        return MVN_ERR_TOO_SMALL;
    if (target && target[0] && (appendChar(ctx, '@') || appendRaw(ctx, target)))
        return MVN_ERR_TOO_SMALL;
    if (appendChar(ctx, '$') || appendRaw(ctx, sender) || appendChar(ctx, ':') || appendChar(ctx, type) ||
        appendChar(ctx, ':'))
        return MVN_ERR_TOO_SMALL;
    return MVN_OK;
}

int MVN_addToken(mvn_msg_ctx_t* ctx, const char* token)
{
    if (!ctx || !ctx->buffer)
        return MVN_ERR_TOO_SMALL;
    return appendEscaped(ctx, token);
}

int MVN_addChecksum(mvn_msg_ctx_t* ctx)
{
    if (!ctx || !ctx->buffer)
        return MVN_ERR_TOO_SMALL;
    uint8_t sum = 0;
    for (char* p = ctx->buffer + 1; p < ctx->cursor; ++p)
        sum ^= uint8_t(*p);
    if (ctxEnd(ctx) - ctx->cursor < 3)
        return MVN_ERR_TOO_SMALL;
    *ctx->cursor++ = '*';
    *ctx->cursor++ = _mvn_hex_digit(sum >> 4);
    *ctx->cursor++ = _mvn_hex_digit(sum);
    return MVN_OK;
}

int MVN_finalizeMessage(mvn_msg_ctx_t* ctx)
{
    if (!ctx || !ctx->buffer || ctxEnd(ctx) - ctx->cursor < 2)
        return MVN_ERR_TOO_SMALL;
    *ctx->cursor++ = '\n';
    *ctx->cursor = '\0';
    return int(ctx->cursor - ctx->buffer);
}

char* MVN_copyStringChar(char* destination, const char* source, const char* end)
{
    if (!destination)
        return destination;
    while (source && *source && destination <= end)
        *destination++ = *source++;
    return destination;
}

int MVN_buildMessage(char* buffer, int32_t length, const char* sender, const char* target, char type,
                     const char* name, const char* value, int add_checksum)
{
    mvn_msg_ctx_t ctx;
    if (MVN_buildHeader(&ctx, buffer, length, sender, target, type) != MVN_OK)
        return MVN_ERR_TOO_SMALL;
    if (MVN_addToken(&ctx, name) != MVN_OK || MVN_addToken(&ctx, value) != MVN_OK)
        return MVN_ERR_TOO_SMALL;
    if (add_checksum && MVN_addChecksum(&ctx) != MVN_OK)
        return MVN_ERR_TOO_SMALL;
    return MVN_finalizeMessage(&ctx);
}

int MVN_strcmp(const char* a, const char* b)
{
    if (!a || !b)
        return a == b ? 0 : (a ? 1 : -1);
    auto ends = [](char c) { return c == '\0' || c == '$' || c == ':'; };
    for (;;) {
        bool escA = *a == '\\' && a[1] != '\0';
        bool escB = *b == '\\' && b[1] != '\0';
        if (escA)
            ++a;
        if (escB)
            ++b;
        bool endA = !escA && ends(*a);
        bool endB = !escB && ends(*b);
        if (endA && endB)
            return 0;
        unsigned char ca = endA ? 0 : (unsigned char)*a;
        unsigned char cb = endB ? 0 : (unsigned char)*b;
        if (endA || endB || ca != cb)
            return int(ca) - int(cb);
        ++a;
        ++b;
    }
}

size_t MVN_strlcpy(char* destination, const char* source, size_t size)
{
    if (!destination)
        return 0;
    if (!source) {
        if (size)
            destination[0] = '\0';
        return 0;
    }
    size_t full = 0;
    size_t written = 0;
    for (const char* s = source; *s && *s != '$' && *s != ':'; ++s) {
        if (*s == '\\' && s[1])
            ++s;
        if (size && written + 1 < size)
            destination[written++] = *s;
        ++full;
    }
    if (size)
        destination[written] = '\0';
    return full;
}

char* MVN_get_packet(mvn_packet_buffer_t* line, int byte, uint32_t* length_out)
{
    if (length_out)
        *length_out = 0;
    if (!line || !line->buffer || line->size < 4)
        return nullptr;
    char c = char(byte);
    if (!line->in_packet) {
        if (c != '#')
            return nullptr;
        line->in_packet = 1;
        line->length = 0;
        line->escape = 0;
        line->binary = 0;
        line->binary_remaining = 0;
        line->type = line->target = line->sender = line->name = line->token0 = line->token1 = nullptr;
    }
    if (line->length >= line->size - 2)
        line->length = line->size - 2; // the last position is overwritten
    char* pos = line->buffer + line->length;
    line->buffer[line->length++] = c;
    if (line->binary && line->binary_remaining > 0) {
        --line->binary_remaining;
        return nullptr;
    }
    if (line->escape) {
        line->escape = 0;
        return nullptr;
    }
    if (c == '\\') {
        line->escape = 1;
        return nullptr;
    }
    if (c == '@' && !line->target && !line->sender)
        line->target = pos + 1;
    else if (c == '$' && !line->sender)
        line->sender = pos + 1;
    else if (c == ':' && line->sender) {
        if (!line->type)
            line->type = pos + 1;
        else if (!line->name)
            line->name = pos + 1;
        else if (!line->token0)
            line->token0 = pos + 1;
        else if (!line->token1) {
            line->token1 = pos + 1;
            if (line->type[0] == 'S' && strncmp(line->name, "BIN", 3) == 0) {
                int n = 0;
                for (char* d = line->token0; d < pos && *d >= '0' && *d <= '9' && n < (1 << 24); ++d)
                    n = n * 10 + (*d - '0');
                line->binary = 1;
                line->binary_remaining = n;
            }
        }
    } else if (isEndOfLine(c)) {
        line->buffer[line->length - 1] = '\n';
        line->buffer[line->length] = '\0';
        line->in_packet = 0;
        if (length_out)
            *length_out = line->length;
        return line->buffer;
    }
    return nullptr;
}

} // extern "C"
