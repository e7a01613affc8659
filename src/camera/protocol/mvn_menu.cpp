#include "camera/protocol/mvn_rule_support.h"

#include "camera/protocol/host/mvn_hooks.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

struct MenuNode;

struct MenuEntry
{
    MenuNode* container; // the node whose children hold this entry; none for the root
    mvn_menu_item_t item;
    MenuEntry* next;
};

struct MenuNode
{
    MenuEntry* expands;
    MenuEntry* children;
    bool filled; // its children arrived
    MenuNode* next;
};

struct MenuTree
{
    MenuEntry root;
    MenuNode* nodes;
    MenuNode* shown; // the node last sent to the client
};

#define LOG_AS(function, level, c, ...) _mvn_log(nullptr, function, __LINE__, level, c, __VA_ARGS__)
constexpr const char kListFunction[] = "_mvn_menu_handle_node_list";

char* copyText(const char* text)
{
    return _mvn_copy_string(text);
}

void freeItem(mvn_menu_item_t& item)
{
    mvn_free(item.title);
    item.title = nullptr;
    if (item.items)
        c_list_delete(item.items);
    item.items = nullptr;
}

MenuTree* treeOf(mvn_camera_connection_t* c, bool create)
{
    auto* tree = static_cast<MenuTree*>(c->menu_tree);
    if (tree || !create)
        return tree;
    tree = static_cast<MenuTree*>(mvn_malloc(sizeof(MenuTree)));
    auto* node = static_cast<MenuNode*>(mvn_malloc(sizeof(MenuNode)));
    char* title = copyText("Menu");
    if (!tree || !node || !title) {
        mvn_free(tree);
        mvn_free(node);
        mvn_free(title);
        return nullptr;
    }
    memset(tree, 0, sizeof *tree);
    tree->root.item.flags = 3;
    tree->root.item.parent_id = -1;
    tree->root.item.title = title;
    tree->root.item.status_value = tree->root.item.status2_value = 1;
    tree->root.item.status_valid = tree->root.item.status2_valid = 1;
    tree->root.item.param_id = MVN_PARAM_COUNT;
    *node = MenuNode{&tree->root, nullptr, false, nullptr};
    tree->nodes = node;
    c->menu_tree = tree;
    return tree;
}

MenuNode* nodeFor(MenuTree* tree, int32_t nodeId)
{
    for (MenuNode* n = tree->nodes; n; n = n->next)
        if (n->expands->item.node_id == nodeId)
            return n;
    return nullptr;
}

MenuEntry* entryFor(MenuTree* tree, int32_t nodeId)
{
    if (tree->root.item.node_id == nodeId)
        return &tree->root;
    for (MenuNode* n = tree->nodes; n; n = n->next)
        for (MenuEntry* e = n->children; e; e = e->next)
            if (e->item.node_id == nodeId)
                return e;
    return nullptr;
}

// Splits a text at commas into at most max fields, in place.
int splitFields(char* text, char** fields, int max)
{
    int n = 0;
    char* p = text;
    while (n < max) {
        fields[n++] = p;
        char* comma = strchr(p, ',');
        if (!comma)
            break;
        *comma = '\0';
        p = comma + 1;
    }
    return n;
}

uint32_t parameterNamed(const char* name)
{
    return mvn_get_id(nullptr, name);
}

bool parseItem(mvn_camera_connection_t* c, const char* text, mvn_menu_item_t& item)
{
    memset(&item, 0, sizeof item);
    item.param_id = MVN_PARAM_COUNT;
    char copy[C_LIST_STR_SIZE];
    _mvn_copy_bounded(copy, sizeof copy, text);
    char* f[C_LIST_STR_SIZE];
    int const n = splitFields(copy, f, C_LIST_STR_SIZE);
    bool const withStatus = _mvn_protocol_at_least(c, 6, 20);
    int const base = withStatus ? 2 : 0;
    if (n < 6 + base)
        return false;
    item.kind = _mvn_parse_int(f[0]);
    if (withStatus) {
        item.status_value = _mvn_parse_int(f[1]);
        item.status_valid = 1;
        item.status2_value = _mvn_parse_int(f[2]);
        item.status2_valid = 1;
    }
    item.flags = _mvn_parse_int(f[1 + base]);
    item.node_id = _mvn_parse_int(f[2 + base]);
    item.parent_id = _mvn_parse_int(f[3 + base]);
    item.title = copyText(f[4 + base]);
    if (!item.title)
        return false;
    uint32_t const id = parameterNamed(f[5 + base]);
    mvn_param_info_t info;
    if (id < MVN_PARAM_COUNT && mvn_get_is_supported(c, id, &info)) {
        item.param_id = int32_t(id);
        item.can_set_int = info.can_set_int;
        item.can_set_uint = info.can_set_uint;
        item.can_set_str = info.can_set_str;
    }
    int next = 6 + base;
    if (next >= n)
        return true;
    if (item.kind == 16) {
        item.extra_value = _mvn_parse_int(f[next++]);
    } else if (item.kind == 12) {
        int32_t const count = _mvn_parse_int(f[next++]);
        item.items = c_list_create(&mvn_malloc, &mvn_free);
        for (int32_t i = 0; item.items && i < count && next + 2 < n; ++i, next += 3) {
            uint32_t const pid = parameterNamed(f[next + 1]);
            if (c_list_append(item.items, int(pid), f[next + 2], user_defined_t(_mvn_parse_int(f[next]))) !=
                C_LIST_OK)
                LOG_AS(kListFunction, 0, c, "could not append item to list\n");
        }
    } else {
        item.items = c_list_create(&mvn_malloc, &mvn_free);
        if (item.items && c_list_import_from_string(item.items, f[next]) != C_LIST_OK) {
            LOG_AS(kListFunction, 0, c, "could not import list\n");
            c_list_delete(item.items);
            item.items = nullptr;
        }
        ++next;
    }
    if (next < n)
        item.tail_value_1 = _mvn_parse_int(f[next++]);
    if (next < n)
        item.tail_value_2 = _mvn_parse_int(f[next++]);
    return true;
}

// Drops every ":" and the spaces the text then starts and ends with.
void tidyTitle(char* text)
{
    char* w = text;
    for (const char* r = text; *r; ++r)
        if (*r != ':')
            *w++ = *r;
    *w = '\0';
    size_t start = 0;
    while (text[start] == ' ')
        ++start;
    size_t len = strlen(text + start);
    while (len > 0 && text[start + len - 1] == ' ')
        --len;
    memmove(text, text + start, len);
    text[len] = '\0';
}

bool indexedParameterText(mvn_camera_connection_t* c, uint32_t id, unsigned long position, char* out, size_t size)
{
    if (!mvn::supported(c, id))
        return false;
    const mvn_param_entry_t& e = c->param[id];
    if (!(e.flags & MVN_FLAG_LIST_VALID) || !e.list_text)
        return false;
    c_list_t* list = c_list_create(&mvn_malloc, &mvn_free);
    if (!list)
        return false;
    c_list_entry_t entry;
    bool const ok = c_list_import_from_string(list, e.list_text) == C_LIST_OK &&
                    c_list_get_entry(list, position, &entry) == C_LIST_OK;
    if (ok)
        _mvn_copy_bounded(out, size, entry.str);
    c_list_delete(list);
    return ok;
}

} // namespace

extern "C" {

// The title of a menu item: a plain title as it stands, a template "_n:rest" made from the parameter's label.
char* _mvn_allocate_and_format_menu_title(mvn_camera_connection_t* c, const char* title, int32_t paramId)
{
    if (!title)
        return nullptr;
    if (title[0] != '_')
        return copyText(title);
    const char* colon = strchr(title, ':');
    if (!colon || colon == title + 1 || paramId < 0 || paramId >= MVN_PARAM_COUNT)
        return nullptr;
    int const n = atoi(title + 1);
    // Only the label forms need the label; a list entry stands on its own.
    const char* label = n == 3 ? "" : mvn_get_label(c, uint32_t(paramId));
    if (!label)
        return nullptr;
    char out[C_LIST_STR_SIZE] = "";
    const char* last = strrchr(label, ':');
    switch (n) {
    case 0:
        _mvn_copy_bounded(out, sizeof out, label);
        break;
    case 1:
        if (!last)
            return nullptr;
        snprintf(out, sizeof out, "%.*s", int(last - label), label);
        break;
    case 2:
        if (!last)
            return nullptr;
        _mvn_copy_bounded(out, sizeof out, last + 1);
        break;
    case 3: {
        unsigned long position = 0;
        for (const char* p = colon + 1; *p >= '0' && *p <= '9'; ++p)
            position = position * 10 + unsigned(*p - '0');
        if (!indexedParameterText(c, uint32_t(paramId), position, out, sizeof out))
            return nullptr;
        break;
    }
    default:
        return nullptr;
    }
    tidyTitle(out);
    return copyText(out);
}

} // extern "C"

namespace {

// The frame of the menu calls: lock 0, because the tree is what packets being processed change.
template <typename Work> int menuCall(mvn_camera_connection_t* c, bool supported, Work work)
{
    if (!c)
        return 1;
    mvn_mutex_lock(0);
    int result = 10;
    if (supported) {
        work();
        _mvn_check_send_error(c);
        result = 0;
    }
    mvn_mutex_unlock(0);
    return result;
}

void askCamera(mvn_camera_connection_t* c, char type, const char* name, int32_t nodeId)
{
    char id[16];
    snprintf(id, sizeof id, "%d", nodeId);
    if (_mvn_create_and_send_packet(c, type, name, 1, id) != 0)
        MVN_LOG(0, c, "could not create get packet\n");
}

void sendChildren(mvn_camera_connection_t* c, MenuNode* node)
{
    const mvn_callback_slot_t& slot = c->callbacks[MVN_CB_MENU];
    MenuTree* tree = treeOf(c, false);
    if (!slot.fn || !tree)
        return;
    tree->shown = node;
    if (!mvn::received(c, MVN_PARAM_PLAYBACK_STATE)) {
        _mvn_get(c, MVN_PARAM_PLAYBACK_STATE);
        return;
    }
    int32_t const bit = mvn::number(c, MVN_PARAM_PLAYBACK_STATE) == 1 ? 2 : 1;
    // A hidden entry on the way up shows the node that holds the topmost one instead.
    MenuNode* shown = node;
    for (MenuEntry* e = node->expands; e; e = e->container ? e->container->expands : nullptr)
        if (!(e->item.flags & bit))
            shown = e->container;
    mvn_menu_item_list_t* path = nullptr;
    mvn_menu_item_list_t** pathEnd = &path;
    for (MenuEntry* e = shown ? shown->expands : nullptr; e; e = e->container ? e->container->expands : nullptr) {
        auto* link = static_cast<mvn_menu_item_list_t*>(mvn_malloc(sizeof(mvn_menu_item_list_t)));
        if (!link)
            break;
        *link = {&e->item, nullptr};
        *pathEnd = link;
        pathEnd = &link->next;
    }
    mvn_menu_item_list_t* children = nullptr;
    mvn_menu_item_list_t** childrenEnd = &children;
    for (MenuEntry* e = shown ? shown->children : nullptr; e; e = e->next) {
        mvn_menu_item_t& item = e->item;
        if (!(item.flags & bit))
            continue;
        bool listed;
        if (item.kind == 0 || item.kind == 13 || item.kind == 14 || item.kind == 16)
            listed = !(item.status2_valid && item.status2_value == 0);
        else
            listed = item.param_id < MVN_PARAM_COUNT && mvn::supported(c, uint32_t(item.param_id));
        if (!listed)
            continue;
        if (item.title && item.title[0] == '_') {
            char* made = _mvn_allocate_and_format_menu_title(c, item.title, item.param_id);
            mvn_free(item.title);
            item.title = made ? made : copyText("N/A");
        }
        auto* link = static_cast<mvn_menu_item_list_t*>(mvn_malloc(sizeof(mvn_menu_item_list_t)));
        if (!link)
            break;
        *link = {&item, nullptr};
        *childrenEnd = link;
        childrenEnd = &link->next;
    }
    mvn_menu_cb_data_t d{c, shown ? shown->expands->item.node_id : -1, children, path};
    slot.fn(&d, slot.user);
    for (mvn_menu_item_list_t* lists[] = {children, path}; mvn_menu_item_list_t * l : lists) {
        while (l) {
            mvn_menu_item_list_t* next = l->next;
            mvn_free(l);
            l = next;
        }
    }
}

} // namespace

extern "C" {

void _mvn_menu_resend_open_node(mvn_camera_connection_t* c)
{
    MenuTree* tree = c ? treeOf(c, false) : nullptr;
    if (tree && tree->shown)
        sendChildren(c, tree->shown);
}

void _mvn_menu_free_all(mvn_camera_connection_t* c)
{
    MenuTree* tree = c ? treeOf(c, false) : nullptr;
    if (!tree)
        return;
    for (MenuNode* n = tree->nodes; n;) {
        for (MenuEntry* e = n->children; e;) {
            MenuEntry* next = e->next;
            freeItem(e->item);
            mvn_free(e);
            e = next;
        }
        MenuNode* next = n->next;
        mvn_free(n);
        n = next;
    }
    freeItem(tree->root.item);
    mvn_free(tree);
    c->menu_tree = nullptr;
}

int mvn_menu_is_supported(const mvn_camera_connection_t* c)
{
    return c && c->version_major > 5;
}

int mvn_menu_node_status_is_supported(const mvn_camera_connection_t* c)
{
    return _mvn_protocol_at_least(c, 6, 1);
}

int mvn_menu_get_multi_action_list_leaf_flags(const mvn_camera_connection_t* c, int32_t n)
{
    (void)c;
    uint32_t const u = uint32_t(n);
    return int(1u << (u % 16) | ((u / 16) % 16) << 16);
}

int _mvn_menu_process_packet(mvn_camera_connection_t* c, const mvn_packet_t* p)
{
    const char* name = p->name ? p->name : "";
    if (strcmp(name, "MENUST") == 0) {
        if (!_mvn_protocol_at_least(c, 6, 1) || p->token_count < 2)
            return 1;
        MenuTree* tree = treeOf(c, true);
        int32_t const id = _mvn_parse_int(p->token[0]);
        int32_t const value = _mvn_parse_int(p->token[1]);
        int32_t const value2 = p->token_count > 2 ? _mvn_parse_int(p->token[2]) : 1;
        if (MenuEntry* e = tree ? entryFor(tree, id) : nullptr) {
            e->item.status_value = value;
            e->item.status2_value = value2;
            e->item.status_valid = e->item.status2_valid = 1;
        }
        const mvn_callback_slot_t& slot = c->callbacks[MVN_CB_MENU_NODE_STATUS];
        if (slot.fn) {
            mvn_menu_node_status_cb_data_t d{c, id, value, 1, value2, 1};
            slot.fn(&d, slot.user);
        }
        return 1;
    }
    if (strcmp(name, "MENUTREE") != 0)
        return 0;
    if (p->token_count < 1)
        return 1;
    MenuTree* tree = treeOf(c, true);
    c_list_t* list = c_list_create(&mvn_malloc, &mvn_free);
    if (!tree || !list) {
        LOG_AS(kListFunction, 0, c, "could not allocate memory\n");
        if (list)
            c_list_delete(list);
        return 1;
    }
    if (c_list_import_from_string(list, p->token[0]) != C_LIST_OK) {
        LOG_AS(kListFunction, 0, c, "could not import list\n");
        c_list_delete(list);
        return 1;
    }
    if (!list->head) {
        LOG_AS(kListFunction, 3, c, "children list is empty\n");
        c_list_delete(list);
        return 1;
    }
    mvn_menu_item_t parent;
    if (!parseItem(c, list->head->str, parent)) {
        LOG_AS(kListFunction, 0, c, "could not parse first entry\n");
        freeItem(parent);
        c_list_delete(list);
        return 1;
    }
    int32_t const parentId = parent.node_id;
    freeItem(parent);
    MenuNode* node = nodeFor(tree, parentId);
    if (!node) {
        MenuEntry* entry = nullptr;
        for (MenuNode* n = tree->nodes; n && !entry; n = n->next)
            for (MenuEntry* e = n->children; e && !entry; e = e->next)
                if (e->item.node_id == parentId)
                    entry = e;
        if (!entry) {
            LOG_AS(kListFunction, 3, c,
                   "received list of children for a parent node (%d) we don't have cached; ignoring\n", parentId);
            c_list_delete(list);
            return 1;
        }
        node = static_cast<MenuNode*>(mvn_malloc(sizeof(MenuNode)));
        if (!node) {
            LOG_AS(kListFunction, 0, c, "could not create entry in parent/children list\n");
            c_list_delete(list);
            return 1;
        }
        *node = MenuNode{entry, nullptr, false, nullptr};
        MenuNode** end = &tree->nodes;
        while (*end)
            end = &(*end)->next;
        *end = node;
    }
    // The root node exists from the start, so "already there" alone cannot mean "already filled".
    if (!node->filled) {
        node->filled = true;
        MenuEntry** end = &node->children;
        for (const c_list_entry_t* le = list->head->next; le; le = le->next) {
            auto* e = static_cast<MenuEntry*>(mvn_malloc(sizeof(MenuEntry)));
            if (!e) {
                LOG_AS(kListFunction, 0, c, "could not create entry in parent/children list\n");
                break;
            }
            e->container = node;
            e->next = nullptr;
            if (!parseItem(c, le->str, e->item)) {
                freeItem(e->item);
                mvn_free(e);
                continue;
            }
            *end = e;
            end = &e->next;
        }
    }
    c_list_delete(list);
    sendChildren(c, node);
    return 1;
}

int mvn_menu_get_children(mvn_camera_connection_t* c, int32_t nodeId)
{
    return menuCall(c, c && c->version_major >= 6, [&] {
        MVN_LOG(2, c, "getting children for menu node: %d\n", nodeId);
        MenuTree* tree = treeOf(c, true);
        MenuNode* node = tree ? nodeFor(tree, nodeId) : nullptr;
        if (node && node->filled)
            sendChildren(c, node);
        else
            askCamera(c, 'H', "MENUTREE", nodeId);
    });
}

int mvn_menu_get_node_status(mvn_camera_connection_t* c, int32_t nodeId)
{
    return menuCall(c, _mvn_protocol_at_least(c, 6, 1), [&] {
        MVN_LOG(2, c, "getting status for menu node: %d\n", nodeId);
        MenuTree* tree = treeOf(c, true);
        MenuEntry* e = tree ? entryFor(tree, nodeId) : nullptr;
        if (!e || !e->item.status_valid) {
            askCamera(c, 'G', "MENUST", nodeId);
            return;
        }
        const mvn_callback_slot_t& slot = c->callbacks[MVN_CB_MENU_NODE_STATUS];
        const mvn_menu_item_t& item = e->item;
        mvn_menu_node_status_cb_data_t d{c, nodeId, item.status_value, item.status_valid, item.status2_value,
                                         item.status2_valid};
        if (slot.fn)
            slot.fn(&d, slot.user);
    });
}

} // extern "C"
