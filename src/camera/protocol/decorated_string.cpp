#include "camera/protocol/decorated_string.h"

#include "camera/protocol/host/mvn_hooks.h"

#include <stdio.h>
#include <string.h>

namespace {

struct Entity
{
    const char* name;
    const char* plain;
    unsigned char glyph;
};

constexpr Entity kEntities[] = {
    {"amp", "&", '&'},           {"deg", " deg", 0xB0},           {"reg", "(R)", 0xAE},
    {"copy", "(C)", 0xA9},       {"trade", "(TM)", 0x0F},         {"zarnae", " AE", 0x03},
    {"zarnav", " Av", 0x0C},     {"zarnfps", " FPS", 0x07},       {"zarniso", "ISO ", 0x04},
    {"zarnsec", " sec", 0x05},   {"zarnana2", " ANA 2", 0x01},    {"zarnsub2", "2", 0x10},
    {"zarn1over", "1/", 0x08},   {"zarnana13", " ANA 1.3", 0x02}, {"zarncheck", " Check", 0x0E},
    {"zarnfover", "f/", 0x0B},   {"zarnana125", " ANA 1.25", 0x11}, {"zarnkelvin", "K", 0x06},
    {"zarnformatk", "K", 0x06},
};

struct Version1Code
{
    char code;
    const char* plain;
    const char* entity;
};

constexpr Version1Code kVersion1[] = {
    {'!', " ANA 2", "&zarnana2;"}, {'"', " ANA 1.3", "&zarnana13;"}, {'$', "1/", "&zarn1over;"},
    {'&', "f/", "&zarnfover;"},    {'^', " deg", "&deg;"},            {'{', "ISO ", "&zarniso;"},
    {'|', " sec", "&zarnsec;"},    {'}', "K", "&zarnformatk;"},       {'~', " FPS", "&zarnfps;"},
};

bool isAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

const Version1Code* version1Code(char c)
{
    for (const Version1Code& v : kVersion1)
        if (v.code == c)
            return &v;
    return nullptr;
}

// Appends bytes while room for them and the NUL remains; false once the text was cut.
struct Writer
{
    char* dst;
    size_t size;
    size_t length = 0;

    bool put(char c)
    {
        if (length + 1 >= size)
            return false;
        dst[length++] = c;
        return true;
    }
    bool put(const char* text)
    {
        for (; text && *text; ++text)
            if (!put(*text))
                return false;
        return true;
    }
    void finish()
    {
        if (size)
            dst[length] = '\0';
    }
};

void version1(const char* src, char* dst, size_t size, bool toEntity)
{
    if (!dst || size == 0)
        return;
    Writer w{dst, size};
    for (const char* s = src; s && *s; ++s) {
        const Version1Code* code = version1Code(*s);
        bool ok = code ? w.put(toEntity ? code->entity : code->plain) : w.put(*s);
        if (!ok)
            break;
    }
    w.finish();
}

} // namespace

extern "C" {

void decorated_string_decode2(const char* src, char* dst, size_t size, int mode)
{
    if (!dst || size == 0)
        return;
    Writer w{dst, size};
    const char* s = src ? src : "";
    while (*s && w.length + 1 < size) {
        if (*s != '&') {
            w.put(*s++);
            continue;
        }
        const char* name = s + 1;
        const char* end = name;
        while (isAlnum(*end))
            ++end;
        if (*end != ';') {
            w.put(*s++);
            continue;
        }
        size_t const n = size_t(end - name);
        for (const Entity& e : kEntities) {
            if (strlen(e.name) == n && strncmp(e.name, name, n) == 0) {
                if (mode == 0)
                    w.put(e.plain);
                else
                    w.put(char(e.glyph));
                break;
            }
        }
        s = end + 1;
    }
    w.finish();
}

void decorated_string_decode(const char* src, char* dst, size_t size)
{
    decorated_string_decode2(src, dst, size, 0);
}

void decorated_string_decode1(const char* src, char* dst, size_t size)
{
    version1(src, dst, size, false);
}

void decorated_string_1_to_2(const char* src, char* dst, size_t size)
{
    version1(src, dst, size, true);
}

size_t decorated_string_1_to_2_size(const char* src)
{
    size_t n = 1;
    for (const char* s = src; s && *s; ++s) {
        const Version1Code* code = version1Code(*s);
        n += code ? strlen(code->entity) : 1;
    }
    return n;
}

void decorated_string_create(char* dst, size_t size, int value, int divider, int precision, const char* prefix,
                             const char* suffix)
{
    if (!dst || size == 0)
        return;
    char number[20];
    if (divider == 0)
        snprintf(number, sizeof number, "---");
    else
        snprintf(number, sizeof number, "%.*f", precision < 0 ? 0 : precision, double(float(value) / float(divider)));
    Writer w{dst, size};
    w.put(prefix);
    w.put(number);
    w.put(suffix);
    w.finish();
}

int base64_encode(const unsigned char* src, size_t len, char* dst, size_t dst_size)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (!src || !dst)
        return 0;
    size_t const groups = len / 3 + (len % 3 ? 1 : 0);
    if (groups > (size_t(-1) - 1) / 4 || dst_size < 4 * groups + 1)
        return 0;
    char* out = dst;
    for (size_t i = 0; i < len; i += 3) {
        unsigned v = unsigned(src[i]) << 16;
        if (i + 1 < len)
            v |= unsigned(src[i + 1]) << 8;
        if (i + 2 < len)
            v |= src[i + 2];
        *out++ = alphabet[(v >> 18) & 63];
        *out++ = alphabet[(v >> 12) & 63];
        *out++ = i + 1 < len ? alphabet[(v >> 6) & 63] : '=';
        *out++ = i + 2 < len ? alphabet[v & 63] : '=';
    }
    *out = '\0';
    return 1;
}

long base64_decode(const char* src, unsigned char* dst, size_t dst_size)
{
    if (!src || !dst)
        return -1;
    size_t const n = strlen(src);
    char* copy = static_cast<char*>(mvn_malloc(n + 5));
    if (!copy)
        return -1;
    memcpy(copy, src, n);
    memcpy(copy + n, "====", 5);
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+')
            return 62;
        if (c == '/')
            return 63;
        if (c == '=')
            return 64;
        return -1;
    };
    long written = 0;
    const char* p = copy;
    for (;;) {
        int group[4];
        int count = 0;
        while (count < 4 && *p) {
            int v = value(*p++);
            if (v >= 0)
                group[count++] = v;
        }
        if (count < 4)
            break;
        int bytes;
        if (group[0] == 64 || group[1] == 64)
            bytes = 0;
        else if (group[2] == 64)
            bytes = group[3] == 64 ? 1 : 0;
        else
            bytes = group[3] == 64 ? 2 : 3;
        if (bytes == 0)
            break;
        if (dst_size - size_t(written) < size_t(bytes)) {
            written = -1;
            break;
        }
        unsigned v = unsigned(group[0]) << 18 | unsigned(group[1]) << 12 | unsigned(group[2] & 63) << 6 |
                     unsigned(group[3] & 63);
        dst[written++] = (unsigned char)(v >> 16);
        if (bytes > 1)
            dst[written++] = (unsigned char)(v >> 8);
        if (bytes > 2)
            dst[written++] = (unsigned char)v;
        if (bytes < 3)
            break;
    }
    mvn_free(copy);
    return written;
}

} // extern "C"
