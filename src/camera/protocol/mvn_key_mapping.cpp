/*
 * Turns the camera's action list and the names of its presets, looks, dialogs and scripts into one
 * list of actions a client can bind to keys, and asks for, sets and reports those bindings. The
 * state hangs from the connection's key_mapping pointer. Missing lists are requested from the
 * camera; once all five are valid the merged list is rebuilt, handed to the client and followed by
 * the key requests that had to wait for it. A mapping message from the camera is matched against a
 * copy of that list before the client's callback runs.
 */
#include "camera/protocol/mvn_rule_support.h"

#include "camera/protocol/host/mvn_hooks.h"

#include <stdio.h>
#include <string.h>

namespace {

// Action numbers that need an argument: one entry of the camera's action list stands for many
// here, one for each name in the matching list.
constexpr int32_t kDialog = 15, kLook = 65, kPreset = 69, kScript = 146;
constexpr size_t kPrefixSize = 100;

// Kept per connection and zeroed when made, so a null list, empty prefixes and an empty queue are
// the starting state.
struct KeyMapping
{
    // Owned here and null until a rebuild has run; getMapping queues keys for as long as it is
    // null.
    c_list_t* actions;
    // Each prefix is the text the camera's action list gives for that action; an empty one means
    // the camera did not offer the action.
    char dialogPrefix[kPrefixSize];
    char lookPrefix[kPrefixSize];
    char presetPrefix[kPrefixSize];
    char scriptPrefix[kPrefixSize];
    // Key codes asked for before the action list existed, without duplicates; the buffer is owned
    // here and kept for reuse after the queue is emptied.
    int32_t* queue;
    size_t queued;
    size_t capacity;
};

// Returns null when nothing exists and create is false, or when the allocation fails, so callers
// test the result either way.
KeyMapping* stateOf(mvn_camera_connection_t* c, bool create)
{
    auto* k = static_cast<KeyMapping*>(c->key_mapping);
    if (k || !create)
        return k;
    k = static_cast<KeyMapping*>(mvn_malloc(sizeof(KeyMapping)));
    if (k)
        memset(k, 0, sizeof *k);
    c->key_mapping = k;
    return k;
}

// Both the flag and the text are needed, as the text is what gets imported.
bool listValid(const mvn_camera_connection_t* c, uint32_t id)
{
    return (c->param[id].flags & MVN_FLAG_LIST_VALID) && c->param[id].list_text;
}

// The caller owns the returned list and must delete it. Null means the list could not be created,
// was not valid or did not parse.
c_list_t* importList(mvn_camera_connection_t* c, uint32_t id, const char* failure)
{
    c_list_t* list = c_list_create(&mvn_malloc, &mvn_free);
    if (!list)
        return nullptr;
    if (!listValid(c, id) || c_list_import_from_string(list, c->param[id].list_text) != C_LIST_OK) {
        MVN_LOG(0, c, "%s", failure);
        c_list_delete(list);
        return nullptr;
    }
    return list;
}

// The text after the argument's last ":", its leading spaces skipped.
const char* afterLastColon(const char* text)
{
    // "Look: Daylight" gives "Daylight"; a text without a colon is taken whole.
    const char* colon = strrchr(text, ':');
    const char* p = colon ? colon + 1 : text;
    while (*p == ' ')
        ++p;
    return p;
}

// "prefix: name", cut at 99 characters.
void entryText(char out[kPrefixSize], const char* prefix, const char* name)
{
    // Entries and the texts later looked up among them are both built here, so a long name is cut
    // at the same place on both sides and still matches.
    size_t n = 0;
    for (const char* part : {prefix, ": ", name})
        for (const char* p = part; *p && n + 1 < kPrefixSize; ++p)
            out[n++] = *p;
    out[n] = '\0';
}

// Leaves number untouched when the name is not found.
bool dialogNumber(mvn_camera_connection_t* c, const char* name, int32_t& number)
{
    c_list_t* list = importList(c, MVN_PARAM_DIALOG_LIST, "cannot import dialog list string\n");
    if (!list)
        return false;
    c_list_entry_t e;
    bool const found = c_list_find_str(list, name, &e) == C_LIST_OK;
    if (found)
        number = e.num;
    else
        MVN_LOG(0, c, "cannot find current dialog in list\n");
    c_list_delete(list);
    return found;
}

// The reverse of dialogNumber: the camera states a dialog by number, while the merged list holds
// names. On failure out is left as it was.
bool dialogName(mvn_camera_connection_t* c, int32_t number, char* out, size_t size)
{
    c_list_t* list = importList(c, MVN_PARAM_DIALOG_LIST, "cannot import dialog list string\n");
    if (!list)
        return false;
    c_list_entry_t e;
    bool const found = c_list_find_num(list, number, &e, C_LIST_FIND_EXACT) == C_LIST_OK;
    if (found)
        _mvn_copy_bounded(out, size, e.str);
    c_list_delete(list);
    return found;
}

// Returns 1 without a connection, 10 when the camera does not support key mapping, 11 when a list
// request fails, else 0. A 0 may only mean that lists were requested; the client's callback then
// comes from the rebuild.
int getActionList(mvn_camera_connection_t* c)
{
    if (!c)
        return 1;
    if (!mvn_key_mapping_is_supported(c))
        return 10;
    struct Needed
    {
        uint32_t id;
        const char* failure;
    };
    static constexpr Needed kLists[] = {
        {MVN_PARAM_CAMERA_PRESET_LIST, "cannot get camera preset list\n"},
        {MVN_PARAM_CAMERA_LOOK_LIST, "cannot get camera look list\n"},
        {MVN_PARAM_KEY_MAPPING_ACTION_LIST, "cannot get action list\n"},
        {MVN_PARAM_DIALOG_LIST, "cannot get dialog list\n"},
    };
    // Records that one of the four lists was missing, in which case the client is not called from
    // here.
    bool asked = false;
    for (const Needed& n : kLists) {
        if (listValid(c, n.id))
            continue;
        asked = true;
        if (_mvn_get_list(c, n.id) != 0) {
            MVN_LOG(0, c, "%s", n.failure);
            return 11;
        }
    }
    if (!listValid(c, MVN_PARAM_CAMERA_SCRIPT_LIST)) {
        if (_mvn_get_list(c, MVN_PARAM_CAMERA_SCRIPT_LIST) != 0) {
            MVN_LOG(0, c, "cannot get script list\n");
            return 11;
        }
    } else if (!asked) {
        KeyMapping* k = stateOf(c, false);
        const mvn_callback_slot_t& slot = c->callbacks[MVN_CB_KEY_MAPPING_ACTION_LIST];
        if (k && k->actions && slot.fn) {
            // Passes the connection's own list, not a copy. The next rebuild deletes it, so the
            // client must not keep the pointer.
            mvn_action_list_cb_data_t d{c, k->actions};
            slot.fn(&d, slot.user);
        }
    }
    return 0;
}

// With an action list the request goes out at once; without one the key waits in the queue and the
// missing lists are requested instead.
int getMapping(mvn_camera_connection_t* c, int32_t key)
{
    if (!c)
        return 1;
    if (!mvn_key_mapping_is_supported(c))
        return 10;
    KeyMapping* k = stateOf(c, true);
    if (!k)
        return 1;
    if (k->actions) {
        char text[16];
        snprintf(text, sizeof text, "%d", key);
        if (_mvn_create_and_send_packet(c, 'G', "USERKEY", 1, text) != 0)
            MVN_LOG(0, c, "cannot get key mapping\n");
        return 0;
    }
    MVN_LOG(2, c, "adding keycode %d to queue\n", key);
    // A key asked for twice while waiting is held once, so it is also requested once.
    bool queued = false;
    for (size_t i = 0; i < k->queued; ++i)
        queued = queued || k->queue[i] == key;
    if (queued) {
        MVN_LOG(2, c, "keycode %d already in queue\n", key);
    } else {
        // Room grows 8, 16, 32 and so on. The old buffer is released only after its keys are
        // copied, so a failed allocation leaves the queue intact.
        if (k->queued == k->capacity) {
            size_t const capacity = k->capacity ? k->capacity * 2 : 8;
            auto* grown = static_cast<int32_t*>(mvn_malloc(capacity * sizeof(int32_t)));
            if (!grown)
                return 1;
            if (k->queue)
                memcpy(grown, k->queue, k->queued * sizeof(int32_t));
            mvn_free(k->queue);
            k->queue = grown;
            k->capacity = capacity;
        }
        k->queue[k->queued++] = key;
    }
    return getActionList(c);
}

// Adds one entry per name in the given list, all carrying the same action number, so later only
// the text tells them apart. An empty prefix adds nothing and counts as success.
bool insertEntries(mvn_camera_connection_t* c, KeyMapping* k, uint32_t listId, int32_t action, const char* prefix,
                   const char* failure)
{
    if (!prefix[0])
        return true;
    c_list_t* list = importList(c, listId, failure);
    if (!list)
        return false;
    for (const c_list_entry_t* e = list->head; e; e = e->next) {
        char text[kPrefixSize];
        // A dialog prefix of "_" means the bare name is shown; otherwise prefix "Look" and name
        // "Daylight" give "Look: Daylight". The lookup in _mvn_key_mapping_process_packet must
        // follow the same rule.
        if (action == kDialog && strcmp(prefix, "_") == 0)
            _mvn_copy_bounded(text, sizeof text, e->str);
        else
            entryText(text, prefix, e->str);
        if (c_list_insert_in_alphabetical_order(k->actions, action, text, 0) != C_LIST_OK)
            MVN_LOG(0, c, "cannot add item to list\n");
    }
    c_list_delete(list);
    return true;
}

} // namespace

extern "C" {

int mvn_key_mapping_is_supported(const mvn_camera_connection_t* c)
{
    return _mvn_protocol_at_least(c, 6, 50);
}

// Lock 0 is held for the whole call, including the client's callback when the lists are already
// there.
int mvn_key_mapping_get_action_list(mvn_camera_connection_t* c)
{
    mvn_mutex_lock(0);
    MVN_LOG(2, c, "key_mapping_get_action_list\n");
    int const r = getActionList(c);
    _mvn_check_send_error(c);
    mvn_mutex_unlock(0);
    return r;
}

// The mapping itself is not returned: it arrives later through the key mapping callback.
int mvn_key_mapping_get_mapping(mvn_camera_connection_t* c, int32_t key)
{
    mvn_mutex_lock(0);
    MVN_LOG(2, c, "key_mapping_get_mapping: %d\n", key);
    int const r = getMapping(c, key);
    _mvn_check_send_error(c);
    mvn_mutex_unlock(0);
    return r;
}

// Accepts the text as shown in the merged list, prefix included, and reduces it to the argument
// the camera expects.
int mvn_key_mapping_set_mapping(mvn_camera_connection_t* c, int32_t key, int32_t action, const char* text)
{
    mvn_mutex_lock(0);
    MVN_LOG(2, c, "key_mapping_set_mapping: %d %d:%s\n", key, action, text ? text : "");
    int r = 0;
    if (!c) {
        r = 1;
    } else if (!mvn_key_mapping_is_supported(c)) {
        r = 10;
    } else {
        char argument[C_LIST_STR_SIZE] = "";
        const char* name = afterLastColon(text ? text : "");
        // Looks, presets and scripts go to the camera by name and dialogs by number; for other
        // actions the argument stays empty.
        if (action == kLook || action == kPreset || action == kScript) {
            _mvn_copy_bounded(argument, sizeof argument, name);
        } else if (action == kDialog) {
            int32_t number = 0;
            if (!dialogNumber(c, name, number))
                MVN_LOG(0, c, "cannot get dialog num\n");
            snprintf(argument, sizeof argument, "%d", number);
        }
        char keyText[16], actionText[16];
        snprintf(keyText, sizeof keyText, "%d", key);
        snprintf(actionText, sizeof actionText, "%d", action);
        if (_mvn_create_and_send_packet(c, 'S', "USERKEY", 3, keyText, actionText, argument) != 0)
            MVN_LOG(0, c, "cannot create set key mapping packet\n");
        _mvn_check_send_error(c);
    }
    mvn_mutex_unlock(0);
    return r;
}

int _mvn_key_mapping_has_lists(const mvn_camera_connection_t* c)
{
    const auto* k = c ? static_cast<const KeyMapping*>(c->key_mapping) : nullptr;
    return k && k->actions;
}

// Rebuilds the merged list when one of its five sources has arrived.
void _mvn_key_mapping_updated_sub_list(mvn_camera_connection_t* c, uint32_t id)
{
    static constexpr uint32_t kLists[] = {MVN_PARAM_CAMERA_PRESET_LIST, MVN_PARAM_CAMERA_LOOK_LIST,
                                          MVN_PARAM_KEY_MAPPING_ACTION_LIST, MVN_PARAM_DIALOG_LIST,
                                          MVN_PARAM_CAMERA_SCRIPT_LIST};
    bool mine = false;
    // Leaves as long as any source is still missing, so the rebuild happens with the arrival of
    // the last one and again whenever one is replaced.
    for (uint32_t l : kLists) {
        mine = mine || l == id;
        if (!listValid(c, l))
            return;
    }
    if (!mine || c->state != MVN_STATE_CONNECTED)
        return;
    KeyMapping* k = stateOf(c, true);
    if (!k)
        return;
    if (k->actions)
        c_list_delete(k->actions);
    k->actions = nullptr;
    // Cleared first, so that an action the camera has stopped offering adds no entries this time.
    k->dialogPrefix[0] = k->lookPrefix[0] = k->presetPrefix[0] = k->scriptPrefix[0] = '\0';
    c_list_t* camera = importList(c, MVN_PARAM_KEY_MAPPING_ACTION_LIST, "cannot import action list string\n");
    k->actions = c_list_create(&mvn_malloc, &mvn_free);
    if (!camera || !k->actions) {
        if (camera)
            c_list_delete(camera);
        return;
    }
    // The four actions with arguments give up their text as a prefix and get no entry of their
    // own; the rest are taken over unchanged.
    for (const c_list_entry_t* e = camera->head; e; e = e->next) {
        char* prefix = e->num == kPreset   ? k->presetPrefix
                       : e->num == kScript ? k->scriptPrefix
                       : e->num == kDialog ? k->dialogPrefix
                       : e->num == kLook   ? k->lookPrefix
                                           : nullptr;
        if (prefix)
            _mvn_copy_bounded(prefix, kPrefixSize, e->str);
        else if (c_list_append(k->actions, e->num, e->str, e->user) != C_LIST_OK)
            MVN_LOG(0, c, "cannot add item to list\n");
    }
    c_list_delete(camera);
    // Must follow the loop above, since a prefix can stand anywhere in the camera's list.
    insertEntries(c, k, MVN_PARAM_CAMERA_PRESET_LIST, kPreset, k->presetPrefix, "cannot import preset list string\n");
    insertEntries(c, k, MVN_PARAM_CAMERA_LOOK_LIST, kLook, k->lookPrefix, "cannot import look list string\n");
    insertEntries(c, k, MVN_PARAM_DIALOG_LIST, kDialog, k->dialogPrefix, "cannot import dialog list string\n");
    insertEntries(c, k, MVN_PARAM_CAMERA_SCRIPT_LIST, kScript, k->scriptPrefix, "cannot import script list string\n");
    const mvn_callback_slot_t& slot = c->callbacks[MVN_CB_KEY_MAPPING_ACTION_LIST];
    if (slot.fn) {
        mvn_action_list_cb_data_t d{c, k->actions};
        slot.fn(&d, slot.user);
    }
    // Waiting keys are requested only now, when the answers can be matched against the new list.
    for (size_t i = 0; i < k->queued; ++i) {
        char text[16];
        snprintf(text, sizeof text, "%d", k->queue[i]);
        if (_mvn_create_and_send_packet(c, 'G', "USERKEY", 1, text) != 0)
            MVN_LOG(0, c, "cannot get key mapping\n");
    }
    k->queued = 0;
}

// The tokens are key, action and argument; a message with fewer is logged and dropped.
void _mvn_key_mapping_process_packet(mvn_camera_connection_t* c, const mvn_packet_t* p)
{
    if (p->token_count <= 2) {
        MVN_LOG(0, c, "invalid current key mapping packet\n");
        return;
    }
    const mvn_callback_slot_t& slot = c->callbacks[MVN_CB_KEY_MAPPING];
    if (!slot.fn)
        return;
    int32_t const key = _mvn_parse_int(p->token[0]);
    int32_t const action = _mvn_parse_int(p->token[1]);
    const char* argument = p->token[2];
    KeyMapping* k = stateOf(c, false);
    // The client gets a copy that is deleted right after the callback. Without an action list it
    // stays null, and the numbers are still reported.
    c_list_t* copy = nullptr;
    if (k && k->actions) {
        copy = c_list_create(&mvn_malloc, &mvn_free);
        if (copy && c_list_copy(copy, k->actions) != C_LIST_OK) {
            MVN_LOG(0, c, "cannot copy list\n");
            c_list_delete(copy);
            copy = nullptr;
        }
    }
    if (copy) {
        c_list_entry_t found;
        bool ok = false;
        char text[kPrefixSize] = "";
        // Rebuilds the text exactly as insertEntries made it, because the action number alone
        // would match the first of many entries.
        if (action == kPreset || action == kScript || action == kLook) {
            entryText(text, action == kPreset ? k->presetPrefix : action == kScript ? k->scriptPrefix : k->lookPrefix,
                      argument);
            ok = c_list_find_str(copy, text, &found) == C_LIST_OK;
        } else if (action == kDialog) {
            char name[C_LIST_STR_SIZE];
            if (!dialogName(c, _mvn_parse_int(argument), name, sizeof name)) {
                MVN_LOG(0, c, "cannot get dialog name\n");
            } else {
                if (strcmp(k->dialogPrefix, "_") == 0)
                    _mvn_copy_bounded(text, sizeof text, name);
                else
                    entryText(text, k->dialogPrefix, name);
                ok = c_list_find_str(copy, text, &found) == C_LIST_OK;
            }
        } else {
            // Other actions are unique by number. One that is not in the list falls back to the
            // entry numbered 1.
            ok = c_list_find_num(copy, action, &found, C_LIST_FIND_EXACT) == C_LIST_OK;
            if (!ok) {
                MVN_LOG(1, c, "cannot find current action in list\n");
                ok = c_list_find_num(copy, 1, &found, C_LIST_FIND_EXACT) == C_LIST_OK;
                if (!ok)
                    MVN_LOG(0, c, "cannot set action to disabled\n");
            }
        }
        if (!ok && (action == kPreset || action == kScript || action == kLook || action == kDialog))
            MVN_LOG(0, c, "cannot find current action in list\n");
    }
    // Also sent when no entry matched; argument points into the packet and is the camera's raw
    // text.
    mvn_key_mapping_cb_data_t d{c, copy, key, action, argument};
    slot.fn(&d, slot.user);
    if (copy)
        c_list_delete(copy);
}

// The pointer is cleared at the end, so a later stateOf call does not return freed memory.
void _mvn_key_mapping_free_all(mvn_camera_connection_t* c)
{
    KeyMapping* k = c ? stateOf(c, false) : nullptr;
    if (!k)
        return;
    if (k->actions)
        c_list_delete(k->actions);
    mvn_free(k->queue);
    mvn_free(k);
    c->key_mapping = nullptr;
}

} // extern "C"
