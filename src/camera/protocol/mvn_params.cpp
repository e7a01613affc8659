/*
 * Answers what a connected camera allows for a parameter, by joining a constant table, indexed by
 * parameter number, with the camera's version and the flags cached in the connection. The support
 * check tests the version range first, then the capability flags, and for indexed rows the cached
 * text of another parameter's list. That last step calls the support check again for the list
 * parameter. The number parsers and name lookups here do not report errors: numbers saturate, and
 * a failed lookup gives MVN_PARAM_COUNT or null.
 */
#include "camera/protocol/mvn_internal.h"

#include "camera/protocol/c_list.h"
#include "camera/protocol/host/mvn_hooks.h"
#include "camera/protocol/mvn_creators.h"

#include <limits.h>
#include <string.h>

extern "C" {

const mvn_param_def_t mvn_param_def[MVN_PARAM_COUNT] = {
#include "mvn_param_rows.inc"
};

} // extern "C"

namespace {

const mvn_received_name_t kReceivedNames[] = {
#include "mvn_received_names.inc"
};

// The length is 10, without the terminator; mvn_get_id skips that many characters of a row's name.
constexpr const char kPrefix[] = "MVN_PARAM_";
constexpr size_t kPrefixLength = sizeof kPrefix - 1;

// These ids skip the version range test in mvn_get_is_supported. The lengths of both arrays, 3 and
// 15, are written out again at their uses and must be changed together with them.
constexpr uint32_t kAlwaysSupported[] = {22, 23, 178};
constexpr uint32_t kNoListOnOldCameras[] = {14, 42, 44, 59, 99, 108, 110, 132, 133, 136, 137, 142, 143, 152, 155};

// The major number sits in the low half and the minor in the high half, so packed values can't be
// compared directly. 0x00020005 means 5.2: a 6.0 camera passes and a 5.1 camera fails.
bool cameraAtLeast(const mvn_camera_connection_t* c, uint32_t packed)
{
    uint32_t const major = packed & 0xFFFF;
    uint32_t const minor = packed >> 16;
    if (c->version_major != major)
        return c->version_major > major;
    return c->version_minor >= minor;
}

// The bound is inclusive: for 0x00020005 a 5.2 or 4.9 camera passes and a 5.3 camera fails.
bool cameraAtMost(const mvn_camera_connection_t* c, uint32_t packed)
{
    uint32_t const major = packed & 0xFFFF;
    uint32_t const minor = packed >> 16;
    if (c->version_major != major)
        return c->version_major < major;
    return c->version_minor <= minor;
}

// A bound of 0 leaves that side open.
bool withinRange(const mvn_camera_connection_t* c, mvn_version_range_t r)
{
    return (r.min == 0 || cameraAtLeast(c, r.min)) && (r.max == 0 || cameraAtMost(c, r.max));
}

bool contains(const uint32_t* begin, const uint32_t* end, uint32_t id)
{
    for (const uint32_t* p = begin; p != end; ++p)
        if (*p == id)
            return true;
    return false;
}

// Entry `index` of a cached list text holds every bit of `mask`.
bool listEntryHasBits(mvn_camera_connection_t* c, const mvn_param_def_t& row)
{
    c_list_entry_t e;
    if (!_mvn_get_indexed_list_entry(c, uint32_t(row.id), &e))
        return false;
    // Every bit of the mask has to be set: mask 6 accepts 7 and refuses 4. A mask of 0 accepts any
    // entry that was found.
    return (uint32_t(e.num) & row.list_entry_mask) == row.list_entry_mask;
}

} // namespace

extern "C" {

// Bit 0 of index_info marks a row as indexed and the remaining bits are the list position, so 5
// means entry 2. The list is parsed afresh from its cached text on each call. Returns 0 if the row
// is not indexed, the list is unsupported or not cached, or the entry can't be read. Since the
// support check may come back here for the list's own row, indexed rows must not refer to each
// other in a circle.
int _mvn_get_indexed_list_entry(mvn_camera_connection_t* c, uint32_t id, c_list_entry_t* out)
{
    if (!c || id >= MVN_PARAM_COUNT)
        return 0;
    const mvn_param_def_t& row = mvn_param_def[id];
    uint32_t const listId = uint32_t(row.list_param_id);
    if (!(row.index_info & 1) || listId >= MVN_PARAM_COUNT || !mvn_get_is_supported(c, listId, nullptr))
        return 0;
    const mvn_param_entry_t& entry = c->param[listId];
    if (!(entry.flags & MVN_FLAG_LIST_VALID) || !entry.list_text)
        return 0;
    c_list_t* list = c_list_create(&mvn_malloc, &mvn_free);
    if (!list)
        return 0;
    int const ok = c_list_import_from_string(list, entry.list_text) == C_LIST_OK &&
                   c_list_get_entry(list, row.index_info >> 1, out) == C_LIST_OK;
    c_list_delete(list);
    return ok;
}

int _mvn_protocol_at_least(const mvn_camera_connection_t* c, int major, int minor)
{
    return c && cameraAtLeast(c, uint32_t(major) | uint32_t(minor) << 16);
}

// A record with version 0.0 applies to any camera.
int _mvn_edit_info_applies(const mvn_camera_connection_t* c, const void* record)
{
    if (!record)
        return 0;
    // Both kinds begin with the two version halves.
    uint16_t version[2];
    memcpy(version, record, sizeof version);
    return (version[0] == 0 && version[1] == 0) || _mvn_protocol_at_least(c, version[0], version[1]);
}

int32_t _mvn_saturate_int(int64_t value)
{
    return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : int32_t(value);
}

uint32_t _mvn_saturate_uint(int64_t value)
{
    return value > int64_t(UINT32_MAX) ? UINT32_MAX : value < 0 ? 0u : uint32_t(value);
}

namespace {
// Reads leading white space, one optional sign and digits, and stops at the first other character,
// so " -12ab" gives -12. Null or text without digits gives 0.
int64_t parseDecimal(const char* text, bool& negative)
{
    negative = false;
    if (!text)
        return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
        ++p;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    int64_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        // Holding the value at 2^33 keeps the next multiplication by ten far inside 64 bits,
        // however many digits follow.
        if (v > (int64_t(1) << 33))
            v = int64_t(1) << 33; // far past both ranges; saturated below
    }
    return negative ? -v : v;
}
} // namespace

int32_t _mvn_parse_int(const char* text)
{
    bool negative;
    return _mvn_saturate_int(parseDecimal(text, negative));
}

uint32_t _mvn_parse_uint(const char* text)
{
    bool negative;
    // The magnitude is clamped before it is negated: "-1" becomes 4294967295, while "-5000000000"
    // is clamped to 4294967295 and becomes 1.
    int64_t v = parseDecimal(text, negative);
    // A sign in front of an unsigned value wraps as the C library's conversion does.
    return negative ? uint32_t(-_mvn_saturate_uint(-v)) : _mvn_saturate_uint(v);
}

int _mvn_version_at_least(const mvn_camera_connection_t* connection, uint32_t packed)
{
    return packed == 0 || (connection && cameraAtLeast(connection, packed));
}

// Terminates the result whenever there is room for a byte: "camera" into 4 bytes gives "cam". Null
// gives an empty text.
void _mvn_copy_bounded(char* dst, size_t size, const char* src)
{
    if (!dst || size == 0)
        return;
    size_t n = src ? strnlen(src, size - 1) : 0;
    if (n)
        memcpy(dst, src, n);
    dst[n] = '\0';
}

uint32_t mvn_get_id(const mvn_camera_connection_t* connection, const char* name)
{
    (void)connection;
    if (!name)
        return MVN_PARAM_COUNT;
    // Callers may leave out the prefix; the same amount is then skipped in each row, which
    // requires all row names to begin with it.
    bool const full = strncmp(name, kPrefix, kPrefixLength) == 0;
    for (uint32_t id = 0; id < MVN_PARAM_COUNT; ++id) {
        const char* rowName = mvn_param_def[id].name;
        if (strcmp(full ? rowName : rowName + kPrefixLength, name) == 0)
            return id;
    }
    return MVN_PARAM_COUNT;
}

// A binary search, so the name table must stay sorted in byte order. The name need not be
// terminated, as only length characters are compared.
const mvn_received_name_t* _mvn_get_id_from_cur_msg(const char* name, size_t length)
{
    if (!name || length < 3 || length > 8)
        return nullptr;
    size_t lo = 0;
    size_t hi = sizeof kReceivedNames / sizeof kReceivedNames[0];
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        const char* text = kReceivedNames[mid].text;
        int cmp = strncmp(text, name, length);
        // A table text that merely begins with the name sorts after it: looking for "ABC" at
        // "ABCD" continues in the lower half.
        if (cmp == 0 && text[length] != '\0')
            cmp = 1;
        if (cmp == 0)
            return &kReceivedNames[mid];
        if (cmp < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return nullptr;
}

// Returning 0 does not mean info is empty. It stays zeroed for a bad id or an unsuitable version,
// but a refusal by the capability flags or the list comes after it was filled, with version_ok set
// to 1.
int mvn_get_is_supported(mvn_camera_connection_t* c, uint32_t id, mvn_param_info_t* info)
{
    if (info)
        memset(info, 0, sizeof *info);
    if (!c || id >= MVN_PARAM_COUNT)
        return 0;
    const mvn_param_def_t& row = mvn_param_def[id];
    bool const always = contains(kAlwaysSupported, kAlwaysSupported + 3, id);
    if (!always && !withinRange(c, row.version))
        return 0;
    mvn_param_entry_t& entry = c->param[id];
    if (info) {
        info->name = row.name;
        if (row.label_fn) {
            // Hosts may ask outside a packet's processing; the label is stored in the connection.
            mvn_mutex_lock(0);
            row.label_fn(c, id);
            mvn_mutex_unlock(0);
        }
        info->label = row.label_fn ? entry.label : row.label;
        info->can_get = row.get_token || row.target_get_token || row.display_string_fn || row.int_fn;
        info->has_list = row.list_get_token || row.list_fn;
        info->periodic = row.periodic_token != nullptr;
        info->version_ok = 1;
        info->has_display_string = row.list_get_token || (row.value_type == 4 && row.current_token) ||
                                   row.list_fn || row.display_string_fn || row.edit_info || row.edit_info_fn;
        // Setting can need a different version than reading, hence the second range. The row's
        // integer function counts only if it has no token for setting.
        if (withinRange(c, row.set_version)) {
            if (row.set_token || row.target_set_token) {
                switch (row.set_type) {
                case 0:
                    info->can_send = 1;
                    break;
                case 1:
                    info->can_set_int = info->can_set_int_relative = 1;
                    break;
                case 2:
                    info->can_set_uint = info->can_set_uint_relative = 1;
                    break;
                case 4:
                    info->can_set_str = 1;
                    break;
                default:
                    break;
                }
                info->can_set_list_relative = row.list_get_token || row.list_fn;
            } else if (row.set_int_fn) {
                info->can_set_int = 1;
                info->can_set_list_relative = row.list_get_token || row.list_fn;
            }
        }
        info->can_set_list = row.list_set_token != nullptr;
        // A record cached for this connection takes precedence over the table's function.
        if (entry.edit_info)
            info->has_edit_info = _mvn_edit_info_applies(c, entry.edit_info);
        else
            info->has_edit_info = row.edit_info_fn != nullptr;
        info->update_list_only_on_close = row.status_mask & 1;
        // Has to follow the assignments above, since it takes back what the table row granted.
        if (c->version_major <= 5 && contains(kNoListOnOldCameras, kNoListOnOldCameras + 15, id)) {
            info->has_list = 0;
            info->can_set_list = 0;
        }
    }
    // A missing capability refuses the parameter only once its KNOWN flag is set; until then it
    // counts as supported.
    uint16_t const f = entry.flags;
    if ((f & MVN_FLAG_HW_KNOWN) && !(f & MVN_FLAG_HW_CAPABLE))
        return 0;
    if ((f & MVN_FLAG_CS_KNOWN) && !(f & MVN_FLAG_CS_MATCH))
        return 0;
    // An indexed row is reported as unsupported until its list has been cached, so the answer can
    // change when the list arrives.
    if ((row.index_info & 1) && row.list_param_id != MVN_PARAM_COUNT)
        return listEntryHasBits(c, row) ? 1 : 0;
    return 1;
}

int mvn_get_update_list_only_on_close(mvn_camera_connection_t* connection, uint32_t id)
{
    mvn_param_info_t info;
    if (!mvn_get_is_supported(connection, id, &info))
        return 0;
    return info.update_list_only_on_close;
}

const char* mvn_get_name(const mvn_camera_connection_t* connection, uint32_t id)
{
    (void)connection;
    return id < MVN_PARAM_COUNT ? mvn_param_def[id].name : nullptr;
}

} // extern "C"
