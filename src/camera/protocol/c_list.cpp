/*
 * Keeps a doubly linked list of numbered texts with one current entry, and converts it to and from
 * a text of fields separated by "|". That text begins with its kind (0 plain, 1 a numeric range, 2
 * compressed with a dictionary in braces at the end) and, next, the current position. A list
 * filled from a range is exported as its parameters, so operations that edit entries clear
 * `is_generic` to have them written out one by one. Memory for the list and its entries comes from
 * the functions given at creation. User values are not part of any text form.
 */
#include "camera/protocol/c_list.h"

#include "camera/protocol/decorated_string.h"

#include <limits.h>
#include <stdio.h>
#include <string.h>

namespace {

// Leaves one byte of the entry's array for the terminator.
constexpr size_t kMaxText = C_LIST_STR_SIZE - 1;
// Limit for a field as it stands in the text, with escape characters counted.
constexpr size_t kMaxField = 510;
constexpr size_t kMaxDictionaryBody = 578;
constexpr size_t kMaxDictionaryEntry = 21;
// Sizes the dictionary arrays of both the exporter and the importer.
constexpr int kMaxCodes = 25;

// Rows are tried in order and the first match wins, so the row with the trailing space has to
// precede the same row without it. Colons are written "%:" because rows are compared with text
// that is already escaped.
constexpr const char* kCompressStrings[] = {
    "&zarnformatk; ", "&zarnformatk;", "&zarnkelvin;", "&zarnana125;", "&zarn1over;", "&zarnana13;", "&zarncheck;",
    "&zarnfover;",    "&zarnana2;",    "&zarnsub2;",   "&zarnfps;",    "&zarniso;",   "&zarnsec;",   "&zarnae;",
    "&zarnav;",       "&trade;",       "&copy;",       "&amp;",        "&deg;",       "&reg;",       "2%:1",
    "3%:2",           "6%:5",          "4%:1",         "8%:1",         "5%:4",        "4%:3",        "5.5",
    "4.5",            "3.5",           "2.5",          "HD",           "WS"};

// `dst` must hold C_LIST_STR_SIZE bytes. Null becomes an empty text and longer texts are cut at
// kMaxText characters.
void copyText(char* dst, const char* src)
{
    size_t n = src ? strnlen(src, kMaxText) : 0;
    if (n)
        memcpy(dst, src, n);
    dst[n] = '\0';
}

// Sets every field itself, since `alloc_fn` need not return zeroed memory. The entry is not linked
// yet; the caller passes it to linkBefore.
c_list_entry_t* newEntry(c_list_t* list, int num, const char* text, user_defined_t user)
{
    auto* e = static_cast<c_list_entry_t*>(list->alloc_fn(sizeof(c_list_entry_t)));
    if (!e)
        return nullptr;
    e->num = num;
    copyText(e->str, text);
    e->user = user;
    e->next = e->prev = nullptr;
    return e;
}

// Position 0 is the head; a position past the end gives null.
c_list_entry_t* entryAt(const c_list_t* list, unsigned long pos)
{
    c_list_entry_t* e = list->head;
    while (e && pos--)
        e = e->next;
    return e;
}

// Inserts `e` ahead of `at`, or at the tail when `at` is null, which also covers the empty list.
// The current entry is left to the caller.
void linkBefore(c_list_t* list, c_list_entry_t* at, c_list_entry_t* e)
{
    if (!at) {
        e->prev = list->tail;
        e->next = nullptr;
        if (list->tail)
            list->tail->next = e;
        else
            list->head = e;
        list->tail = e;
        return;
    }
    e->next = at;
    e->prev = at->prev;
    if (at->prev)
        at->prev->next = e;
    else
        list->head = e;
    at->prev = e;
}

// The links are left out, so a caller's copy gets no pointers into the list.
void copyOut(const c_list_entry_t* e, c_list_entry_t* out)
{
    out->num = e->num;
    memcpy(out->str, e->str, sizeof out->str);
    out->user = e->user;
}

// Saturating decimal: optional white space and sign, then digits up to the first other character.
int parseNumber(const char* s, size_t n)
{
    size_t i = 0;
    while (i < n && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    long long v = 0;
    for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i) {
        v = v * 10 + (s[i] - '0');
        // Capping after each digit keeps the next multiplication within range however long the
        // number is. The cap is 2147483648, one above INT_MAX, so that -2147483648 can still be
        // reached.
        if (v > 1LL + INT_MAX)
            v = 1LL + INT_MAX;
    }
    if (negative)
        v = -v;
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return int(v);
}

// A view into the source text: not terminated, still escaped, and valid only as long as that text.
struct Field
{
    const char* start;
    size_t length; // raw characters, escape pairs counted as two
    bool ended;    // closed by "|"
};

// Reads a field from *p to the next unescaped "|" or the end of the text.
Field readField(const char*& p)
{
    Field f{p, 0, false};
    while (*p && *p != '|') {
        // Steps over an escape pair as a unit, so "%|" does not end the field. A "%" that is the
        // last character of the text counts as an ordinary one.
        if (*p == '%' && p[1])
            ++p;
        ++p;
    }
    f.length = size_t(p - f.start);
    if (*p == '|') {
        f.ended = true;
        // Moves past the separator: after reading "12" from "12|Auto|", `p` points at "Auto|".
        ++p;
    }
    return f;
}

// Unescapes a raw field into a text of at most 254 characters.
void unescape(const Field& f, char* out)
{
    size_t n = 0;
    for (size_t i = 0; i < f.length; ++i) {
        char c = f.start[i];
        // The character after "%" is taken literally, so the raw "a%|b" becomes "a|b".
        if (c == '%' && i + 1 < f.length)
            c = f.start[++i];
        // Characters beyond the limit are dropped without an error.
        if (n < kMaxText)
            out[n++] = c;
    }
    out[n] = '\0';
}

// Maps one-character codes to strings. The keys are kept in their escaped form and unescaped when
// decodeCompressed expands them.
struct Dictionary
{
    char keys[kMaxCodes][kMaxDictionaryEntry + 1];
    char codes[kMaxCodes];
    int count = 0;
};

// Bounded writer that keeps the buffer terminated after each character. The buffer needs at least
// one byte, and a failed put leaves the part that did fit.
class Output
{
public:
    Output(char* dst, size_t size) : m_dst(dst), m_size(size) {}
    bool put(char c)
    {
        // Reserves the terminator's byte: a buffer of 4 takes 3 characters.
        if (m_length + 1 >= m_size)
            return false;
        m_dst[m_length++] = c;
        m_dst[m_length] = '\0';
        return true;
    }
    bool put(const char* s)
    {
        for (; *s; ++s)
            if (!put(*s))
                return false;
        return true;
    }
    bool number(int v)
    {
        char text[16];
        snprintf(text, sizeof text, "%d", v);
        return put(text) && put('|');
    }

private:
    char* m_dst;
    size_t m_size;
    size_t m_length = 0;
};

// Returns -1 when no entry is current. The exporters write that value as it is, and applyCurrent
// takes a negative number to mean that the position is left alone.
long currentPosition(const c_list_t* list)
{
    long i = 0;
    for (c_list_entry_t* e = list->head; e; e = e->next, ++i)
        if (e == list->current)
            return i;
    return -1;
}

// Escapes the characters in `which` with "%"; false when the result would exceed 510 characters.
bool escapeInto(const char* text, const char* which, char* out, size_t room)
{
    // `room` does not include the terminator, so `out` needs `room` + 1 bytes. With ":" in
    // `which`, "2:1" becomes "2%:1".
    size_t n = 0;
    for (const char* s = text; *s; ++s) {
        if (strchr(which, *s)) {
            if (n >= room)
                return false;
            out[n++] = '%';
        }
        if (n >= room)
            return false;
        out[n++] = *s;
    }
    out[n] = '\0';
    return true;
}

// Writes kind, current position, then number and text of each entry. The entries 1 "Auto" and 2
// "50%" with the first current give "0|0|1|Auto|2|50%%|".
int exportPlain(const c_list_t* list, char* dst, size_t size)
{
    Output out(dst, size);
    dst[0] = '\0';
    if (!out.number(0) || !out.number(int(currentPosition(list))))
        return C_LIST_TOO_SMALL;
    char escaped[kMaxField + 1];
    for (c_list_entry_t* e = list->head; e; e = e->next) {
        if (!escapeInto(e->str, "%|", escaped, kMaxField))
            return C_LIST_NO_MEMORY;
        if (!out.number(e->num) || !out.put(escaped) || !out.put('|'))
            return C_LIST_TOO_SMALL;
    }
    return C_LIST_OK;
}

// Writes the range parameters instead of the entries, in the order the import reads them. Prefix
// "f/" with 28 to 56, step 14, divisor 10 and 1 decimal gives "1|0|28|56|14|10|1|f/||".
int exportGeneric(const c_list_t* list, char* dst, size_t size)
{
    Output out(dst, size);
    dst[0] = '\0';
    char prefix[kMaxField + 1];
    char suffix[kMaxField + 1];
    if (!escapeInto(list->gen_prefix, "%|", prefix, kMaxField) || !escapeInto(list->gen_suffix, "%|", suffix, kMaxField))
        return C_LIST_NO_MEMORY;
    if (!out.number(1) || !out.number(int(currentPosition(list))) || !out.number(list->gen_min) ||
        !out.number(list->gen_max) || !out.number(list->gen_step) || !out.number(list->gen_divisor) ||
        !out.number(list->gen_decimals) || !out.put(prefix) || !out.put('|') || !out.put(suffix) || !out.put('|'))
        return C_LIST_TOO_SMALL;
    return C_LIST_OK;
}

// Replaces known strings with one-character codes and lists the codes used at the end. A single
// current entry 1 "2.5" gives "2|0|1|0|{2.5:0|}".
int exportCompressed(const c_list_t* list, char* dst, size_t size)
{
    // Characters that occur in any entry cannot serve as codes, because the decoder would expand
    // them wherever they appear literally.
    bool marked[256] = {};
    for (c_list_entry_t* e = list->head; e; e = e->next)
        for (const char* s = e->str; *s; ++s)
            marked[(unsigned char)*s] = true;
    char nextCode = '0';
    auto freeCode = [&]() -> char {
        // Codes run upward from "0" to "z" without ":", which separates key and code in the
        // dictionary. The characters "%", "{", "|" and "}" lie outside that range.
        while (nextCode <= 'z' && (nextCode == ':' || marked[(unsigned char)nextCode]))
            ++nextCode;
        return nextCode <= 'z' ? nextCode : '\0';
    };
    const char* dictKeys[kMaxCodes];
    char dictCodes[kMaxCodes];
    int dictCount = 0;

    Output out(dst, size);
    dst[0] = '\0';
    if (!out.number(2) || !out.number(int(currentPosition(list))))
        return C_LIST_TOO_SMALL;
    for (c_list_entry_t* e = list->head; e; e = e->next) {
        char pre[2 * C_LIST_STR_SIZE];
        // Cannot run out of room: even with every character escaped, the text only doubles.
        escapeInto(e->str, "%:{|}", pre, sizeof pre - 1);
        char coded[2 * C_LIST_STR_SIZE];
        size_t n = 0;
        for (size_t i = 0; pre[i];) {
            // Escape pairs are copied whole, so a match never starts at an escaped character.
            if (pre[i] == '%' && pre[i + 1]) {
                coded[n++] = pre[i++];
                coded[n++] = pre[i++];
                continue;
            }
            bool emitted = false;
            for (const char* row : kCompressStrings) {
                size_t const len = strlen(row);
                if (strncmp(pre + i, row, len) != 0)
                    continue;
                char code = '\0';
                // Comparing pointers is enough, as the keys are taken from the same table as
                // `row`.
                for (int d = 0; d < dictCount; ++d)
                    if (dictKeys[d] == row)
                        code = dictCodes[d];
                // A new code is taken only when the dictionary has a free slot and the key is
                // short enough. `nextCode` advances only after a code was really assigned.
                if (!code && dictCount < kMaxCodes && len <= 20 && (code = freeCode()) != '\0') {
                    ++nextCode;
                    dictKeys[dictCount] = row;
                    dictCodes[dictCount++] = code;
                }
                // Without a code for this row the search goes on, since a later row may match as
                // well.
                if (!code)
                    continue;
                coded[n++] = code;
                i += len;
                emitted = true;
                break;
            }
            if (!emitted)
                coded[n++] = pre[i++];
        }
        coded[n] = '\0';
        // Only "%", "|" and "{" stay escaped in the coded text.
        char plain[2 * C_LIST_STR_SIZE];
        // The wider escaping served the comparison with the table. Here it is undone and the
        // smaller set applied, so "7:1", held as "7%:1" until now, is written as "7:1".
        size_t m = 0;
        for (size_t i = 0; i < n; ++i) {
            if (coded[i] == '%' && i + 1 < n)
                ++i;
            plain[m++] = coded[i];
        }
        plain[m] = '\0';
        char escaped[4 * C_LIST_STR_SIZE];
        if (!escapeInto(plain, "%|{", escaped, sizeof escaped - 1) || strlen(escaped) > kMaxField)
            return C_LIST_NO_MEMORY;
        if (!out.number(e->num) || !out.put(escaped) || !out.put('|'))
            return C_LIST_TOO_SMALL;
    }
    // The dictionary comes last because its contents are known only after the last entry is coded.
    if (!out.put('{'))
        return C_LIST_TOO_SMALL;
    for (int d = 0; d < dictCount; ++d)
        if (!out.put(dictKeys[d]) || !out.put(':') || !out.put(dictCodes[d]) || !out.put('|'))
            return C_LIST_TOO_SMALL;
    return out.put('}') ? C_LIST_OK : C_LIST_TOO_SMALL;
}

// Reads the dictionary of a compressed text.
int readDictionary(const char* text, Dictionary& dict)
{
    // The last unescaped "{" opens the dictionary; entry texts carry their own as "%{".
    const char* open = nullptr;
    for (const char* p = text; *p; ++p) {
        if (*p == '%' && p[1]) {
            ++p;
            continue;
        }
        if (*p == '{')
            open = p;
    }
    // A missing or unclosed dictionary is not an error: the texts are then decoded without any
    // codes.
    if (!open)
        return C_LIST_OK;
    const char* close = nullptr;
    for (const char* p = open + 1; *p; ++p) {
        if (*p == '%' && p[1]) {
            ++p;
            continue;
        }
        if (*p == '}') {
            close = p;
            break;
        }
    }
    if (!close)
        return C_LIST_OK;
    size_t const body = size_t(close - open - 1);
    // The shortest item with a key, such as "a:0", takes three characters.
    if (body <= 2)
        return C_LIST_OK;
    if (body > kMaxDictionaryBody)
        return C_LIST_TOO_SMALL;
    const char* p = open + 1;
    while (p < close && dict.count < kMaxCodes) {
        const char* start = p;
        while (p < close && *p != '|')
            ++p;
        size_t const len = size_t(p - start);
        // An item that is too long ends the reading but keeps the items before it. The limit also
        // guarantees that the key fits in its array.
        if (len > kMaxDictionaryEntry)
            break;
        const char* colon = nullptr;
        // Escaped colons belong to the key: "2%:1:0" has the key "2%:1" and the code "0".
        for (const char* q = start; q < p; ++q) {
            if (*q == '%' && q + 1 < p) {
                ++q;
                continue;
            }
            if (*q == ':') {
                colon = q;
                break;
            }
        }
        // Items without a character after the colon are skipped.
        if (colon && colon + 1 < p) {
            size_t const keyLength = size_t(colon - start);
            memcpy(dict.keys[dict.count], start, keyLength);
            dict.keys[dict.count][keyLength] = '\0';
            dict.codes[dict.count] = colon[1];
            ++dict.count;
        }
        if (p < close)
            ++p;
    }
    return C_LIST_OK;
}

void appendText(char* out, size_t& n, const char* s, size_t len)
{
    for (size_t i = 0; i < len && n < kMaxText; ++i)
        out[n++] = s[i];
}

// Expands codes while copying. With "2.5" under code "0", the field "f0" becomes "f2.5", while the
// escaped "f%0" stays "f0". The result is cut at kMaxText characters.
void decodeCompressed(const Field& f, const Dictionary& dict, char* out)
{
    size_t n = 0;
    for (size_t i = 0; i < f.length; ++i) {
        char c = f.start[i];
        if (c == '%' && i + 1 < f.length) {
            appendText(out, n, &f.start[++i], 1);
            continue;
        }
        bool coded = false;
        for (int d = 0; d < dict.count && !coded; ++d) {
            if (dict.codes[d] != c)
                continue;
            coded = true;
            const char* k = dict.keys[d];
            for (size_t j = 0; k[j]; ++j) {
                // Keys were stored escaped, so "2%:1" is written out as "2:1".
                if (k[j] == '%' && k[j + 1])
                    ++j;
                appendText(out, n, &k[j], 1);
            }
        }
        if (!coded)
            appendText(out, n, &c, 1);
    }
    out[n] = '\0';
}

int numericField(const char*& p, int& value, bool needMore)
{
    Field f = readField(p);
    // `needMore` rejects a field at which the text ends, for parameters that must be followed by
    // another. A field without digits is not an error here and parses as 0.
    if (f.length == 0 || f.length > kMaxField || (needMore && !*p))
        return C_LIST_MALFORMED;
    value = parseNumber(f.start, f.length);
    return C_LIST_OK;
}

// A position past the end returns C_LIST_OUT_OF_RANGE and leaves no current entry, though the
// imported entries stay.
int applyCurrent(c_list_t* list, int position)
{
    if (position < 0)
        return C_LIST_OK;
    return c_list_set_index(list, (unsigned long)position);
}

} // namespace

extern "C" {

c_list_t* c_list_create(c_list_alloc_fn alloc, c_list_free_fn free_fn)
{
    if (!alloc || !free_fn)
        return nullptr;
    auto* list = static_cast<c_list_t*>(alloc(sizeof(c_list_t)));
    if (!list)
        return nullptr;
    memset(list, 0, sizeof *list);
    // Kept in the list so that later entries are freed by the counterpart of the function that
    // allocated them.
    list->alloc_fn = alloc;
    list->free_fn = free_fn;
    return list;
}

int c_list_clear(c_list_t* list)
{
    if (!list)
        return C_LIST_MISSING;
    c_list_entry_t* e = list->head;
    while (e) {
        // The link must be read before the entry is freed.
        c_list_entry_t* next = e->next;
        list->free_fn(e);
        e = next;
    }
    list->head = list->tail = list->current = nullptr;
    // The range parameters stay behind, but without this flag the export no longer uses them.
    list->is_generic = 0;
    return C_LIST_OK;
}

int c_list_delete(c_list_t* list)
{
    if (!list)
        return C_LIST_MISSING;
    c_list_clear(list);
    list->free_fn(list);
    return C_LIST_OK;
}

// Replaces the contents of `dst`, which goes on using its own allocation functions. If memory runs
// out, the entries copied so far remain.
int c_list_copy(c_list_t* dst, const c_list_t* src)
{
    if (!dst || !src)
        return C_LIST_MISSING;
    // Needed because clearing `dst` would otherwise free the entries about to be copied.
    if (dst == src)
        return C_LIST_OK;
    c_list_clear(dst);
    c_list_entry_t* current = nullptr;
    for (c_list_entry_t* e = src->head; e; e = e->next) {
        c_list_entry_t* copy = newEntry(dst, e->num, e->str, e->user);
        if (!copy)
            return C_LIST_NO_MEMORY;
        linkBefore(dst, nullptr, copy);
        if (e == src->current)
            current = copy;
    }
    // A source without a current entry gives a copy whose first entry is current.
    dst->current = current ? current : dst->head;
    dst->is_generic = src->is_generic;
    dst->gen_min = src->gen_min;
    dst->gen_max = src->gen_max;
    dst->gen_step = src->gen_step;
    dst->gen_divisor = src->gen_divisor;
    dst->gen_decimals = src->gen_decimals;
    memcpy(dst->gen_prefix, src->gen_prefix, sizeof dst->gen_prefix);
    memcpy(dst->gen_suffix, src->gen_suffix, sizeof dst->gen_suffix);
    return C_LIST_OK;
}

int c_list_append(c_list_t* list, int num, const char* text, user_defined_t user)
{
    if (!list)
        return C_LIST_MISSING;
    c_list_entry_t* e = newEntry(list, num, text, user);
    if (!e)
        return C_LIST_NO_MEMORY;
    linkBefore(list, nullptr, e);
    // Only the first entry of an empty list becomes current by itself. If a search has cleared the
    // current entry, appending does not set one.
    if (!list->current && list->head == e)
        list->current = e;
    list->is_generic = 0;
    return C_LIST_OK;
}

int c_list_insert(c_list_t* list, unsigned long pos, int num, const char* text, user_defined_t user)
{
    if (!list)
        return C_LIST_MISSING;
    unsigned long const length = c_list_get_length(list);
    if (pos > length)
        return C_LIST_OUT_OF_RANGE;
    // Inserting at the end goes through append, so an empty list gets its current entry.
    if (pos == length)
        return c_list_append(list, num, text, user);
    c_list_entry_t* e = newEntry(list, num, text, user);
    if (!e)
        return C_LIST_NO_MEMORY;
    // The current entry stays the same one, so its index grows by one when the new entry lands
    // ahead of it.
    linkBefore(list, entryAt(list, pos), e);
    list->is_generic = 0;
    return C_LIST_OK;
}

} // extern "C"

namespace {
// Places the new entry ahead of the first one for which `before` holds, or at the end, and makes
// it current. The result is ordered only if the list already was.
template <typename Before>
int insertOrdered(c_list_t* list, int num, const char* text, user_defined_t user, Before before)
{
    if (!list)
        return C_LIST_MISSING;
    c_list_entry_t* e = newEntry(list, num, text, user);
    if (!e)
        return C_LIST_NO_MEMORY;
    c_list_entry_t* at = list->head;
    while (at && !before(at))
        at = at->next;
    linkBefore(list, at, e);
    list->current = e;
    list->is_generic = 0;
    return C_LIST_OK;
}
} // namespace

extern "C" {

int c_list_insert_in_sort_order(c_list_t* list, int num, const char* text, user_defined_t user)
{
    // Because of ">=", a new entry goes ahead of those with the same number: adding 20 to 10, 20
    // puts it at index 1.
    return insertOrdered(list, num, text, user, [num](c_list_entry_t* e) { return e->num >= num; });
}

int c_list_insert_in_sort_order_unique(c_list_t* list, int num, const char* text, user_defined_t user)
{
    if (!list)
        return C_LIST_MISSING;
    // The whole list is searched, so this does not rely on sorted order. A match keeps its place
    // and gets the new text and user value.
    for (c_list_entry_t* e = list->head; e; e = e->next) {
        if (e->num == num) {
            copyText(e->str, text);
            e->user = user;
            list->current = e;
            list->is_generic = 0;
            return C_LIST_OK;
        }
    }
    return c_list_insert_in_sort_order(list, num, text, user);
}

int c_list_insert_in_alphabetical_order(c_list_t* list, int num, const char* text, user_defined_t user)
{
    // Compares with the shortened copy, the same text newEntry stores; a null text sorts as empty.
    // strcmp orders by byte value, so capitals come before small letters in ASCII.
    char key[C_LIST_STR_SIZE];
    copyText(key, text);
    return insertOrdered(list, num, text, user, [&key](c_list_entry_t* e) { return strcmp(e->str, key) >= 0; });
}

int c_list_remove(c_list_t* list, unsigned long pos)
{
    if (!list)
        return C_LIST_MISSING;
    c_list_entry_t* e = entryAt(list, pos);
    if (!e)
        return C_LIST_OUT_OF_RANGE;
    if (e->prev)
        e->prev->next = e->next;
    else
        list->head = e->next;
    if (e->next)
        e->next->prev = e->prev;
    else
        list->tail = e->prev;
    // No neighbour takes over: after the current entry is removed, the list has none until
    // something sets it.
    if (list->current == e)
        list->current = nullptr;
    list->free_fn(e);
    list->is_generic = 0;
    return C_LIST_OK;
}

unsigned long c_list_get_length(const c_list_t* list)
{
    unsigned long n = 0;
    for (c_list_entry_t* e = list ? list->head : nullptr; e; e = e->next)
        ++n;
    return n;
}

int c_list_get_entry(const c_list_t* list, unsigned long pos, c_list_entry_t* out)
{
    if (!list || !out)
        return C_LIST_MISSING;
    c_list_entry_t* e = entryAt(list, pos);
    if (!e)
        return C_LIST_OUT_OF_RANGE;
    copyOut(e, out);
    return C_LIST_OK;
}

int c_list_set_entry(c_list_t* list, unsigned long pos, const c_list_entry_t* entry)
{
    if (!list || !entry)
        return C_LIST_MISSING;
    c_list_entry_t* e = entryAt(list, pos);
    if (!e)
        return C_LIST_OUT_OF_RANGE;
    // Only number, text and user value are taken; the links in `entry` are ignored.
    e->num = entry->num;
    copyText(e->str, entry->str);
    e->user = entry->user;
    list->is_generic = 0;
    return C_LIST_OK;
}

int c_list_get_current_entry(const c_list_t* list, c_list_entry_t* out)
{
    if (!list || !out)
        return C_LIST_MISSING;
    if (!list->current)
        return C_LIST_OUT_OF_RANGE;
    copyOut(list->current, out);
    return C_LIST_OK;
}

int c_list_set_current_entry(c_list_t* list, const c_list_entry_t* entry)
{
    if (!list || !entry)
        return C_LIST_MISSING;
    if (!list->current)
        return C_LIST_OUT_OF_RANGE;
    list->current->num = entry->num;
    copyText(list->current->str, entry->str);
    list->current->user = entry->user;
    list->is_generic = 0;
    return C_LIST_OK;
}

// `*pos` is set in the failing cases too: 0 for an empty list, the length when no entry is
// current.
int c_list_get_index(const c_list_t* list, unsigned long* pos)
{
    if (!list || !pos)
        return C_LIST_MISSING;
    long i = currentPosition(list);
    if (!list->head) {
        *pos = 0;
        return C_LIST_OUT_OF_RANGE;
    }
    if (i < 0) {
        *pos = c_list_get_length(list);
        return C_LIST_OUT_OF_RANGE;
    }
    *pos = (unsigned long)i;
    return C_LIST_OK;
}

int c_list_set_index(c_list_t* list, unsigned long pos)
{
    if (!list)
        return C_LIST_MISSING;
    // A position past the end clears the current entry as well as returning the error.
    list->current = entryAt(list, pos);
    return list->current ? C_LIST_OK : C_LIST_OUT_OF_RANGE;
}

namespace {
// Common end of the lookups. With a null `e` the current entry stays, so stepping past either end
// does not lose the place. With a null `out` the move still happens, but the result is
// C_LIST_MISSING.
int moveTo(c_list_t* list, c_list_entry_t* e, c_list_entry_t* out)
{
    if (!e)
        return C_LIST_NOT_FOUND;
    list->current = e;
    if (!out)
        return C_LIST_MISSING;
    copyOut(e, out);
    return C_LIST_OK;
}
} // namespace

int c_list_find_first(c_list_t* list, c_list_entry_t* out)
{
    return list ? moveTo(list, list->head, out) : C_LIST_MISSING;
}

int c_list_find_last(c_list_t* list, c_list_entry_t* out)
{
    return list ? moveTo(list, list->tail, out) : C_LIST_MISSING;
}

int c_list_find_next(c_list_t* list, c_list_entry_t* out)
{
    if (!list)
        return C_LIST_MISSING;
    return list->current ? moveTo(list, list->current->next, out) : C_LIST_NOT_FOUND;
}

int c_list_find_prev(c_list_t* list, c_list_entry_t* out)
{
    if (!list)
        return C_LIST_MISSING;
    return list->current ? moveTo(list, list->current->prev, out) : C_LIST_NOT_FOUND;
}

int c_list_find_str(c_list_t* list, const char* text, c_list_entry_t* out)
{
    if (!list || !text)
        return C_LIST_MISSING;
    for (c_list_entry_t* e = list->head; e; e = e->next)
        if (strcmp(e->str, text) == 0)
            return moveTo(list, e, out);
    // A text search that misses clears the current entry, so a following find_next also reports
    // C_LIST_NOT_FOUND.
    list->current = nullptr;
    return C_LIST_NOT_FOUND;
}

int c_list_find_strn(c_list_t* list, const char* text, unsigned long n, c_list_entry_t* out)
{
    if (!list || !text)
        return C_LIST_MISSING;
    // Refused before the search, so the current entry is kept. A length of 0 matches the first
    // entry.
    if (n >= 256)
        return C_LIST_NOT_FOUND;
    for (c_list_entry_t* e = list->head; e; e = e->next)
        if (strncmp(e->str, text, n) == 0)
            return moveTo(list, e, out);
    list->current = nullptr;
    return C_LIST_NOT_FOUND;
}

// An exact match wins under every option. Otherwise the closest number on each side is remembered:
// among 100, 200 and 400, a search for 320 finds 200 below and 400 above, and the nearest is 400
// (80 away against 120).
int c_list_find_num(c_list_t* list, int num, c_list_entry_t* out, int option)
{
    if (!list)
        return C_LIST_MISSING;
    c_list_entry_t* below = nullptr;
    c_list_entry_t* above = nullptr;
    for (c_list_entry_t* e = list->head; e; e = e->next) {
        // The current entry follows the walk, so after an exact search that misses, the last entry
        // is current.
        list->current = e;
        if (e->num == num)
            return moveTo(list, e, out);
        // Computed in 64 bits because the difference of two ints can exceed an int.
        long long const d = (long long)e->num - num;
        if (d < 0 && (!below || (long long)below->num - num < d))
            below = e;
        if (d > 0 && (!above || (long long)above->num - num > d))
            above = e;
    }
    c_list_entry_t* chosen = nullptr;
    if (option == C_LIST_FIND_NEAREST) {
        if (below && above)
            chosen = ((long long)num - below->num <= (long long)above->num - num) ? below : above;
        else
            chosen = below ? below : above;
    } else if (option == C_LIST_FIND_NEAREST_LOWER) {
        chosen = below;
    } else if (option == C_LIST_FIND_NEAREST_HIGHER) {
        chosen = above;
    } else {
        return C_LIST_NOT_FOUND;
    }
    if (!chosen) {
        list->current = nullptr;
        return C_LIST_NOT_FOUND;
    }
    return moveTo(list, chosen, out);
}

// Creates one entry for each value from `min` to `max`. The number stays undivided while the text
// shows it divided, between prefix and suffix. A `min` above `max` gives an empty list and
// C_LIST_OK.
int c_list_fill_generic(c_list_t* list, int min, int max, int step, int divisor, int decimals, const char* suffix,
                        const char* prefix)
{
    if (!list)
        return C_LIST_MISSING;
    // Cleared before the arguments are checked, so rejected ones also empty the list.
    c_list_clear(list);
    if (divisor <= 0)
        return C_LIST_MISSING;
    list->gen_min = min;
    list->gen_max = max;
    list->gen_step = step;
    list->gen_divisor = divisor;
    list->gen_decimals = decimals < 0 ? 0 : decimals;
    copyText(list->gen_prefix, prefix);
    copyText(list->gen_suffix, suffix);
    // A step of zero or less would keep the loop from ever reaching `max`.
    if (min <= max && step <= 0)
        return C_LIST_MALFORMED;
    long long count = 0;
    for (long long n = min; n <= max; n += step) {
        // Checked before the entry is made, so exactly C_LIST_GENERIC_MAX_ENTRIES are accepted.
        // Going over empties the list instead of leaving it cut short.
        if (++count > C_LIST_GENERIC_MAX_ENTRIES) {
            c_list_clear(list);
            return C_LIST_MALFORMED;
        }
        char number[64];
        snprintf(number, sizeof number, "%.*f", list->gen_decimals > 60 ? 60 : list->gen_decimals,
                 double(float(n) / float(divisor)));
        char text[3 * C_LIST_STR_SIZE];
        snprintf(text, sizeof text, "%s%s%s", list->gen_prefix, number, list->gen_suffix);
        c_list_entry_t* e = newEntry(list, int(n), text, 0);
        if (!e)
            return C_LIST_NO_MEMORY;
        linkBefore(list, nullptr, e);
        if (!list->current)
            list->current = e;
        // Refuses a range whose next value would exceed INT_MAX, even when the last entry has just
        // been made: `max` at INT_MAX with step 1 fails.
        if (n + step > INT_MAX) {
            c_list_clear(list);
            return C_LIST_MALFORMED;
        }
    }
    // Set only once the full range exists, since from here on the export writes the parameters in
    // place of the entries.
    list->is_generic = 1;
    return C_LIST_OK;
}

int c_list_decode(c_list_t* list)
{
    if (!list)
        return C_LIST_MISSING;
    for (c_list_entry_t* e = list->head; e; e = e->next) {
        char plain[C_LIST_STR_SIZE];
        // Decodes into a separate buffer, so source and destination do not overlap.
        decorated_string_decode(e->str, plain, sizeof plain);
        memcpy(e->str, plain, sizeof plain);
    }
    // The decoded texts may no longer match what the range parameters would produce.
    list->is_generic = 0;
    return C_LIST_OK;
}

// Compares numbers, texts and the place of the current entry; user values and range parameters do
// not count. A null list equals nothing, not even another null.
int c_list_compare(const c_list_t* a, const c_list_t* b)
{
    if (!a || !b)
        return 0;
    if (a == b)
        return 1;
    const c_list_entry_t* x = a->head;
    const c_list_entry_t* y = b->head;
    for (; x && y; x = x->next, y = y->next) {
        if (x->num != y->num || strcmp(x->str, y->str) != 0)
            return 0;
        if ((x == a->current) != (y == b->current))
            return 0;
    }
    // If one list is longer, its pointer is still set here and the lists differ.
    return !x && !y;
}

int c_list_import_from_string(c_list_t* list, const char* text)
{
    if (!list || !text)
        return C_LIST_MISSING;
    // The old contents are gone even if the import fails later, and entries read before a failure
    // may remain.
    c_list_clear(list);
    if (!*text)
        return C_LIST_MALFORMED;
    const char* p = text;
    Field form = readField(p);
    if (form.length == 0 || form.length >= 255)
        return C_LIST_MALFORMED;
    int const kind = parseNumber(form.start, form.length);
    if (kind < 0 || kind > 2)
        return C_LIST_MISSING;
    if (kind == 1) {
        int current, min, max, step, divisor, decimals;
        // Each call advances `p`, so the order must match exportGeneric. `decimals` may end the
        // text because prefix and suffix are optional.
        if (numericField(p, current, true) || numericField(p, min, true) || numericField(p, max, true) ||
            numericField(p, step, true) || numericField(p, divisor, true) || numericField(p, decimals, false))
            return C_LIST_MALFORMED;
        char prefix[C_LIST_STR_SIZE] = "";
        char suffix[C_LIST_STR_SIZE] = "";
        if (*p)
            unescape(readField(p), prefix);
        if (*p)
            unescape(readField(p), suffix);
        int r = c_list_fill_generic(list, min, max, step, divisor, decimals, suffix, prefix);
        if (r != C_LIST_OK)
            return r;
        return applyCurrent(list, current);
    }
    Dictionary dict;
    if (kind == 2) {
        // The dictionary stands at the end of the text but is needed for the first entry, so it is
        // read ahead from the start of the text.
        int r = readDictionary(text, dict);
        if (r != C_LIST_OK)
            return r;
    }
    int current;
    {
        Field f = readField(p);
        if (f.length == 0 || f.length > kMaxField)
            return C_LIST_MALFORMED;
        current = parseNumber(f.start, f.length);
    }
    // In the compressed form an unescaped "{" where a number would begin marks the end of the
    // entries.
    while (*p && !(kind == 2 && *p == '{')) {
        Field number = readField(p);
        // An empty number field ends the list quietly, so a stray trailing "|" does no harm.
        if (number.length == 0 || number.length > kMaxField)
            break;
        Field value = readField(p);
        // The last text may lack its "|": "0|0|1|Auto" gives one entry. "0|0|1" is malformed, as
        // its number is not closed either.
        if (value.length > kMaxField || (!value.ended && !number.ended))
            return C_LIST_MALFORMED;
        char entryText[C_LIST_STR_SIZE];
        if (kind == 2)
            decodeCompressed(value, dict, entryText);
        else
            unescape(value, entryText);
        int r = c_list_append(list, parseNumber(number.start, number.length), entryText, 0);
        if (r != C_LIST_OK)
            return r;
    }
    // Applied last, because the position can be found only once the entries exist.
    return applyCurrent(list, current);
}

int c_list_export_to_string_ext(const c_list_t* list, char* dst, size_t size, int compress)
{
    if (!list || !dst)
        return C_LIST_MISSING;
    if (size == 0)
        return C_LIST_TOO_SMALL;
    // A range has its own short form, so `compress` makes no difference to it.
    if (list->is_generic)
        return exportGeneric(list, dst, size);
    if (!compress) {
        int r = exportPlain(list, dst, size);
        // Only a lack of space leads on to the compressed form, which starts again at the
        // beginning of `dst`.
        if (r != C_LIST_TOO_SMALL)
            return r;
    }
    return exportCompressed(list, dst, size);
}

int c_list_export_to_string(const c_list_t* list, char* dst, size_t size)
{
    // Asks for the plain form, yet the result can be compressed when the plain text does not fit.
    return c_list_export_to_string_ext(list, dst, size, 0);
}

int c_list_strings_to_compress_size(void)
{
    return int(sizeof kCompressStrings / sizeof kCompressStrings[0]);
}

} // extern "C"
