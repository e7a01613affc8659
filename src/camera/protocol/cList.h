/*
 * Declares an object that owns exactly one C list: copying duplicates its entries and destruction
 * frees them. Most operations return a C_LIST_ code and deliver their data through reference or
 * pointer parameters. The list has one current entry, moved by setIndex, the find calls and the
 * ordered inserts, so a search changes what the getCurrent and setCurrent calls refer to.
 */
#pragma once
// The object form of a value list, for the camera code and the camera file browser.
#include "camera/protocol/c_list.h"

#include <string>

class cList
{
public:
    // Must stay plain data: createArray makes entries with calloc and destroyArray releases them
    // with free, without constructors or destructors.
    struct Entry
    {
        int num = 0;
        char str[C_LIST_STR_SIZE] = {};
        user_defined_t user = 0;
    };
    // Passed on as an int, so the values must agree with the C_LIST_FIND_ constants.
    enum FindOptions { FIND_EXACT = 0, FIND_NEAREST = 1, FIND_NEAREST_LOWER = 2, FIND_NEAREST_HIGHER = 3 };

    cList();
    cList(const cList& other);
    // Copies the given list and does not take it over; the caller still has to delete its own.
    explicit cList(const c_list_t* list);
    // `count` entries, each an int number followed by a text.
    cList(unsigned long count, ...);
    // Takes the prefix first, while fillListGeneric takes the suffix first.
    cList(const char* prefix, const char* suffix, int min, int max, int step, int divisor, int decimals);
    ~cList();
    cList& operator=(const cList& other);

    // Equality covers numbers, texts and which entry is current; user values are ignored.
    bool operator==(const cList& other) const { return c_list_compare(m_list, other.m_list) == 1; }
    bool operator!=(const cList& other) const { return !(*this == other); }

    int importStringList(const char* text);
    int importStringListAndDecode(const char* text);
    int exportStringList(std::string& text) const;
    int exportStringList(char* dst, unsigned long size, bool compress) const;

    int append(int num, const char* text);
    int append(const Entry& entry);
    int insert(unsigned long pos, const Entry& entry);
    int remove(unsigned long pos) { return c_list_remove(m_list, pos); }
    int clear() { return c_list_clear(m_list); }

    static void copyEntry(Entry& dst, const c_list_entry_tag& src);
    static void copyEntry(c_list_entry_tag& dst, const Entry& src);

    int getData(unsigned long pos, Entry& entry) const;
    int setData(unsigned long pos, const Entry& entry);
    int getNum(unsigned long pos, int& num) const;
    int getStr(unsigned long pos, std::string& text) const;
    int getStr(unsigned long pos, char (*text)[C_LIST_STR_SIZE]) const;
    int getUserDefined(unsigned long pos, user_defined_t* user) const;
    int getCurrentData(Entry& entry) const;
    int setCurrentData(const Entry& entry);
    int getCurrentUserDefined(user_defined_t* user) const;
    int getCurrentNum(int& num) const;
    int getCurrentStr(std::string& text) const;

    // Counted by walking the list, so keep the result in a variable for loops over long lists.
    unsigned int length() const { return unsigned(c_list_get_length(m_list)); }
    // When no entry is current, `pos` receives the length and the result is C_LIST_OUT_OF_RANGE.
    int getIndex(unsigned long& pos) const { return c_list_get_index(m_list, &pos); }
    // A position past the end leaves the list without a current entry.
    int setIndex(unsigned long pos) { return c_list_set_index(m_list, pos); }

    int findNum(int num, Entry& entry, FindOptions option);
    int findStr(const char* text, Entry& entry);
    int findFirstNstr(unsigned long n, const char* text, Entry& entry);
    int findFirst(Entry& entry);
    int findLast(Entry& entry);
    int findNext(Entry& entry);
    int findPrev(Entry& entry);

    int addItemInAlphabeticalOrder(const Entry& entry);
    int addItemInAlphabeticalOrder(int num, const char* text);
    int addItemInSortOrder(const Entry& entry);
    int addItemInSortOrderUnique(const Entry& entry);
    int fillListGeneric(int min, int max, int step, int divisor, int decimals, const char* suffix, const char* prefix);

    // An array of copies of the entries in order; the caller frees it with destroyArray.
    int createArray(Entry** out, unsigned long& count) const;
    void destroyArray(Entry** array) const;

    // The pointer is borrowed: it must not be deleted and ends with this object.
    const c_list_t* list() const { return m_list; }

private:
    // Defined in the source file, so it can be used only there.
    template <typename Find> int found(Entry& entry, Find find);

    c_list_t* m_list;
};
