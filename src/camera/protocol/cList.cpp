/*
 * Gives the C value list an object interface by passing calls on to the c_list functions with the
 * one list each object owns. Their C_LIST_ result codes are returned unchanged, while constructors
 * and assignment have no way to report one. Entries cross the boundary as copies between Entry and
 * c_list_entry_tag. Lookups move the list's current entry, which the getCurrent and setCurrent
 * calls then work on.
 */
#include "camera/protocol/cList.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
// The list remembers these two functions and uses them for itself and for its entries.
c_list_t* makeList()
{
    return c_list_create(&std::malloc, &std::free);
}
} // namespace

cList::cList() : m_list(makeList()) {}

cList::cList(const cList& other) : m_list(makeList())
{
    // A deep copy: entries, current entry and range settings are duplicated, so the two objects
    // share no memory.
    c_list_copy(m_list, other.m_list);
}

cList::cList(const c_list_t* list) : m_list(makeList())
{
    // A null `list` is answered with C_LIST_MISSING, which leaves the new list empty.
    c_list_copy(m_list, list);
}

// The arguments are read without type checks, so each number must be passed as an int and each
// text as a const char*. Fewer pairs than `count` is undefined behaviour.
cList::cList(unsigned long count, ...) : m_list(makeList())
{
    va_list args;
    va_start(args, count);
    for (unsigned long i = 0; i < count; ++i) {
        // Number and text are fetched in separate statements because the evaluation order of
        // arguments within one call is not fixed.
        int const num = va_arg(args, int);
        const char* text = va_arg(args, const char*);
        c_list_append(m_list, num, text, 0);
    }
    va_end(args);
}

cList::cList(const char* prefix, const char* suffix, int min, int max, int step, int divisor, int decimals)
    : m_list(makeList())
{
    // The C function takes the suffix before the prefix, the reverse of this constructor. Prefix
    // "f/", min 28, max 56, step 14, divisor 10 and 1 decimal give "f/2.8", "f/4.2" and "f/5.6".
    // Rejected arguments leave the list empty.
    c_list_fill_generic(m_list, min, max, step, divisor, decimals, suffix, prefix);
}

cList::~cList()
{
    c_list_delete(m_list);
}

// The list object is reused, so a pointer obtained from list() stays valid, but the old entries
// behind it are freed.
cList& cList::operator=(const cList& other)
{
    if (this != &other)
        c_list_copy(m_list, other.m_list);
    return *this;
}

int cList::importStringList(const char* text)
{
    return c_list_import_from_string(m_list, text);
}

int cList::importStringListAndDecode(const char* text)
{
    // Decoding follows only a complete import. Any other result, such as a current position out of
    // range, is returned with the entries still undecoded.
    int r = importStringList(text);
    return r == C_LIST_OK ? c_list_decode(m_list) : r;
}

// Tries buffers of 8096, 16192, 32384 bytes and so on until the text fits. The C export falls back
// to the compressed form when the plain one does not fit, so a long list can come out compressed
// before the buffer grows. `text` changes only on success.
int cList::exportStringList(std::string& text) const
{
    size_t size = 8096;
    for (;;) {
        std::vector<char> buffer;
        // Turns the exception of a failed allocation into a result code, like the other failures
        // of this class.
        try {
            buffer.resize(size);
        } catch (...) {
            return C_LIST_NO_MEMORY;
        }
        int r = c_list_export_to_string(m_list, buffer.data(), size);
        if (r == C_LIST_TOO_SMALL && size < (size_t(1) << 30)) {
            size *= 2;
            continue;
        }
        if (r == C_LIST_OK)
            text.assign(buffer.data());
        return r;
    }
}

int cList::exportStringList(char* dst, unsigned long size, bool compress) const
{
    // `compress` false is a preference: a plain text that does not fit in `size` is tried in
    // compressed form.
    return c_list_export_to_string_ext(m_list, dst, size, compress ? 1 : 0);
}

int cList::append(int num, const char* text)
{
    return c_list_append(m_list, num, text, 0);
}

int cList::append(const Entry& entry)
{
    return c_list_append(m_list, entry.num, entry.str, entry.user);
}

int cList::insert(unsigned long pos, const Entry& entry)
{
    return c_list_insert(m_list, pos, entry.num, entry.str, entry.user);
}

// strncpy leaves a text of full length unterminated, hence the explicit zero. It also pads shorter
// texts with zeros, so nothing of the old text remains in `dst`.
void cList::copyEntry(Entry& dst, const c_list_entry_tag& src)
{
    dst.num = src.num;
    std::strncpy(dst.str, src.str, C_LIST_STR_SIZE - 1);
    dst.str[C_LIST_STR_SIZE - 1] = '\0';
    dst.user = src.user;
}

// The links `next` and `prev` are not touched; callers here start from a zeroed entry.
void cList::copyEntry(c_list_entry_tag& dst, const Entry& src)
{
    dst.num = src.num;
    std::strncpy(dst.str, src.str, C_LIST_STR_SIZE - 1);
    dst.str[C_LIST_STR_SIZE - 1] = '\0';
    dst.user = src.user;
}

int cList::getData(unsigned long pos, Entry& entry) const
{
    c_list_entry_tag e{};
    int r = c_list_get_entry(m_list, pos, &e);
    // On failure `entry` keeps its previous contents, which getNum and the other getters built on
    // this rely on.
    if (r == C_LIST_OK)
        copyEntry(entry, e);
    return r;
}

int cList::setData(unsigned long pos, const Entry& entry)
{
    c_list_entry_tag e{};
    copyEntry(e, entry);
    // Overwrites an existing position only; it cannot extend the list.
    return c_list_set_entry(m_list, pos, &e);
}

int cList::getNum(unsigned long pos, int& num) const
{
    Entry e;
    int r = getData(pos, e);
    if (r == C_LIST_OK)
        num = e.num;
    return r;
}

int cList::getStr(unsigned long pos, std::string& text) const
{
    // Cleared before the lookup, so a failure leaves an empty text, whereas getNum leaves its
    // output unchanged.
    text.clear();
    Entry e;
    int r = getData(pos, e);
    if (r == C_LIST_OK)
        text = e.str;
    return r;
}

// Fails with C_LIST_OUT_OF_RANGE when no entry is current, for instance after the current one was
// removed or a text search missed.
int cList::getCurrentData(Entry& entry) const
{
    c_list_entry_tag e{};
    int r = c_list_get_current_entry(m_list, &e);
    if (r == C_LIST_OK)
        copyEntry(entry, e);
    return r;
}

int cList::getCurrentNum(int& num) const
{
    Entry e;
    int r = getCurrentData(e);
    if (r == C_LIST_OK)
        num = e.num;
    return r;
}

int cList::getCurrentStr(std::string& text) const
{
    text.clear();
    Entry e;
    int r = getCurrentData(e);
    if (r == C_LIST_OK)
        text = e.str;
    return r;
}

// Common frame of the lookups: `find` fills a temporary C entry and moves the current entry, and
// the result reaches `entry` only on success.
template <typename Find> int cList::found(Entry& entry, Find find)
{
    c_list_entry_tag e{};
    int r = find(&e);
    if (r == C_LIST_OK)
        copyEntry(entry, e);
    return r;
}

int cList::findNum(int num, Entry& entry, FindOptions option)
{
    return found(entry, [&](c_list_entry_tag* e) { return c_list_find_num(m_list, num, e, option); });
}

int cList::findStr(const char* text, Entry& entry)
{
    return found(entry, [&](c_list_entry_tag* e) { return c_list_find_str(m_list, text, e); });
}

int cList::findFirst(Entry& entry)
{
    return found(entry, [&](c_list_entry_tag* e) { return c_list_find_first(m_list, e); });
}

int cList::findLast(Entry& entry)
{
    return found(entry, [&](c_list_entry_tag* e) { return c_list_find_last(m_list, e); });
}

// Continues from the current entry, so findFirst or another successful lookup has to come before
// it. At the end it returns C_LIST_NOT_FOUND and the last entry stays current.
int cList::findNext(Entry& entry)
{
    return found(entry, [&](c_list_entry_tag* e) { return c_list_find_next(m_list, e); });
}

int cList::findPrev(Entry& entry)
{
    return found(entry, [&](c_list_entry_tag* e) { return c_list_find_prev(m_list, e); });
}

int cList::addItemInAlphabeticalOrder(const Entry& entry)
{
    return c_list_insert_in_alphabetical_order(m_list, entry.num, entry.str, entry.user);
}

int cList::addItemInSortOrder(const Entry& entry)
{
    return c_list_insert_in_sort_order(m_list, entry.num, entry.str, entry.user);
}

// An entry that already has this number is overwritten instead of joined by a second one.
int cList::addItemInSortOrderUnique(const Entry& entry)
{
    return c_list_insert_in_sort_order_unique(m_list, entry.num, entry.str, entry.user);
}

int cList::fillListGeneric(int min, int max, int step, int divisor, int decimals, const char* suffix,
                           const char* prefix)
{
    return c_list_fill_generic(m_list, min, max, step, divisor, decimals, suffix, prefix);
}

int cList::getStr(unsigned long pos, char (*text)[C_LIST_STR_SIZE]) const
{
    if (!text)
        return C_LIST_MISSING;
    Entry e;
    int r = getData(pos, e);
    // The whole array can be copied because Entry starts zeroed and copyEntry pads the text.
    if (r == C_LIST_OK)
        std::memcpy(*text, e.str, C_LIST_STR_SIZE);
    return r;
}

int cList::getUserDefined(unsigned long pos, user_defined_t* user) const
{
    if (!user)
        return C_LIST_MISSING;
    Entry e;
    int r = getData(pos, e);
    if (r == C_LIST_OK)
        *user = e.user;
    return r;
}

int cList::setCurrentData(const Entry& entry)
{
    c_list_entry_tag e{};
    copyEntry(e, entry);
    return c_list_set_current_entry(m_list, &e);
}

int cList::getCurrentUserDefined(user_defined_t* user) const
{
    if (!user)
        return C_LIST_MISSING;
    Entry e;
    int r = getCurrentData(e);
    if (r == C_LIST_OK)
        *user = e.user;
    return r;
}

int cList::findFirstNstr(unsigned long n, const char* text, Entry& entry)
{
    // The C function takes text and length in the opposite order. A length of 0 matches the first
    // entry.
    return found(entry, [&](c_list_entry_tag* e) { return c_list_find_strn(m_list, text, n, e); });
}

int cList::addItemInAlphabeticalOrder(int num, const char* text)
{
    return c_list_insert_in_alphabetical_order(m_list, num, text, 0);
}

int cList::createArray(Entry** out, unsigned long& count) const
{
    if (!out)
        return C_LIST_MISSING;
    // At least one element is allocated, so an empty list gives a non-null array with `count` 0.
    // Zeroed memory equals a default Entry, so no constructor has to run.
    count = c_list_get_length(m_list);
    *out = static_cast<Entry*>(std::calloc(count ? count : 1, sizeof(Entry)));
    if (!*out) {
        count = 0;
        return C_LIST_NO_MEMORY;
    }
    for (unsigned long i = 0; i < count; ++i)
        getData(i, (*out)[i]);
    return C_LIST_OK;
}

void cList::destroyArray(Entry** array) const
{
    if (!array)
        return;
    // Matches the calloc in createArray. Clearing the pointer makes a second call do nothing.
    std::free(*array);
    *array = nullptr;
}
