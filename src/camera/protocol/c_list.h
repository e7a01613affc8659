#pragma once
// Value lists: ordered entries of a number and a text with one current entry, and their list text.
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define C_LIST_STR_SIZE 255

typedef uintptr_t user_defined_t;
typedef void* (*c_list_alloc_fn)(size_t);
typedef void (*c_list_free_fn)(void*);

typedef struct c_list_entry_tag {
    int num;
    char str[C_LIST_STR_SIZE];
    user_defined_t user;
    struct c_list_entry_tag* next;
    struct c_list_entry_tag* prev;
} c_list_entry_t;

typedef struct c_list_t {
    c_list_entry_t* head;
    c_list_entry_t* tail;
    c_list_entry_t* current;
    int is_generic;
    int gen_min;
    int gen_max;
    int gen_step;
    int gen_divisor;
    int gen_decimals;
    char gen_prefix[C_LIST_STR_SIZE];
    char gen_suffix[C_LIST_STR_SIZE];
    c_list_alloc_fn alloc_fn;
    c_list_free_fn free_fn;
} c_list_t;

enum {
    C_LIST_OK = 0,
    C_LIST_OUT_OF_RANGE = 1,
    C_LIST_NOT_FOUND = 2,
    C_LIST_MISSING = 4,
    C_LIST_NO_MEMORY = 5,
    C_LIST_MALFORMED = 6,
    C_LIST_TOO_SMALL = 7
};

enum { C_LIST_FIND_EXACT = 0, C_LIST_FIND_NEAREST = 1, C_LIST_FIND_NEAREST_LOWER = 2, C_LIST_FIND_NEAREST_HIGHER = 3 };

// A generic fill stops with C_LIST_MALFORMED past this many entries.
#define C_LIST_GENERIC_MAX_ENTRIES 100000

c_list_t* c_list_create(c_list_alloc_fn alloc, c_list_free_fn free_fn);
int c_list_delete(c_list_t* list);
int c_list_clear(c_list_t* list);
int c_list_copy(c_list_t* dst, const c_list_t* src);
int c_list_append(c_list_t* list, int num, const char* text, user_defined_t user);
int c_list_insert(c_list_t* list, unsigned long pos, int num, const char* text, user_defined_t user);
int c_list_insert_in_sort_order(c_list_t* list, int num, const char* text, user_defined_t user);
int c_list_insert_in_sort_order_unique(c_list_t* list, int num, const char* text, user_defined_t user);
int c_list_insert_in_alphabetical_order(c_list_t* list, int num, const char* text, user_defined_t user);
int c_list_remove(c_list_t* list, unsigned long pos);
unsigned long c_list_get_length(const c_list_t* list);
int c_list_get_entry(const c_list_t* list, unsigned long pos, c_list_entry_t* out);
int c_list_set_entry(c_list_t* list, unsigned long pos, const c_list_entry_t* entry);
int c_list_get_current_entry(const c_list_t* list, c_list_entry_t* out);
int c_list_set_current_entry(c_list_t* list, const c_list_entry_t* entry);
int c_list_get_index(const c_list_t* list, unsigned long* pos);
int c_list_set_index(c_list_t* list, unsigned long pos);
int c_list_find_first(c_list_t* list, c_list_entry_t* out);
int c_list_find_last(c_list_t* list, c_list_entry_t* out);
int c_list_find_next(c_list_t* list, c_list_entry_t* out);
int c_list_find_prev(c_list_t* list, c_list_entry_t* out);
int c_list_find_str(c_list_t* list, const char* text, c_list_entry_t* out);
int c_list_find_strn(c_list_t* list, const char* text, unsigned long n, c_list_entry_t* out);
int c_list_find_num(c_list_t* list, int num, c_list_entry_t* out, int option);
int c_list_fill_generic(c_list_t* list, int min, int max, int step, int divisor, int decimals, const char* suffix,
                        const char* prefix);
int c_list_decode(c_list_t* list);
int c_list_compare(const c_list_t* a, const c_list_t* b);
int c_list_import_from_string(c_list_t* list, const char* text);
int c_list_export_to_string(const c_list_t* list, char* dst, size_t size);
int c_list_export_to_string_ext(const c_list_t* list, char* dst, size_t size, int compress);
int c_list_strings_to_compress_size(void);

#ifdef __cplusplus
}
#endif
