// Camera discovery: the "CAMINFO" query and one process-wide list of the cameras that answered.
#include "camera/protocol/host/mvn_hooks.h"
#include "camera/protocol/mvn_framing.h"
#include "camera/protocol/mvn_internal.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kDiscoveryLock = 1;

// Guarded by lock 1.
mvn_discovery_send_fn mvn_discovery_cb = nullptr;
void* mvn_discovery_cb_user_data = nullptr;
mvn_discovery_cam_info_t* mvn_discovery_cam_info_list = nullptr;
char mvn_discovery_parser_buffer[MVN_RECEIVE_BUFFER_SIZE];
mvn_packet_parser_t mvn_discovery_parser_state = {mvn_discovery_parser_buffer, MVN_RECEIVE_BUFFER_SIZE, 0, 0, 0,
                                                  0, 0, 0, {}, 0};

void _mvn_discovery_get_cam_info()
{
    if (!mvn_discovery_cb)
        return;
    char packet[MVN_RECEIVE_BUFFER_SIZE + 4];
    mvn_msg_ctx_t ctx;
    if (MVN_buildHeader(&ctx, packet, int32_t(sizeof packet), "API", nullptr, 'G') != MVN_OK ||
        MVN_addToken(&ctx, "CAMINFO") != MVN_OK || MVN_addChecksum(&ctx) != MVN_OK ||
        MVN_finalizeMessage(&ctx) < 0)
        return;
    mvn_discovery_cb(packet, strlen(packet), mvn_discovery_cb_user_data);
}

void freeGlobalList()
{
    mvn_discovery_free_list(mvn_discovery_cam_info_list);
    mvn_discovery_cam_info_list = nullptr;
}

bool sortsAfter(const mvn_discovery_cam_info_t* node, const mvn_camera_info_t& info)
{
    int const byId = strcmp(node->camera_info.id, info.id);
    return byId > 0 || (byId == 0 && strcmp(node->camera_info.pin, info.pin) > 0);
}

void addCamera(const mvn_packet_t* p, const char* address)
{
    mvn_discovery_cam_info_t found{};
    _mvn_copy_bounded(found.camera_info.id, sizeof found.camera_info.id, p->sender);
    _mvn_copy_bounded(found.camera_info.pin, sizeof found.camera_info.pin, p->token_count > 0 ? p->token[0] : "");
    _mvn_copy_bounded(found.camera_info.name, sizeof found.camera_info.name, p->token_count > 1 ? p->token[1] : "");
    _mvn_copy_bounded(found.camera_info.type, sizeof found.camera_info.type, p->token_count > 2 ? p->token[2] : "");
    found.camera_info.interface = p->token_count >= 5 ? _mvn_parse_int(p->token[4]) : 0;
    _mvn_copy_bounded(found.address, sizeof found.address, address ? address : "");
    if (strcmp(found.address, "0.0.0.0") == 0)
        return;

    mvn_discovery_cam_info_t** insertAt = nullptr;
    mvn_discovery_cam_info_t** link = &mvn_discovery_cam_info_list;
    for (; *link; link = &(*link)->next) {
        mvn_discovery_cam_info_t* node = *link;
        if (strcmp(node->camera_info.pin, found.camera_info.pin) == 0 && strcmp(node->address, found.address) == 0) {
            node->camera_info = found.camera_info;
            memcpy(node->address, found.address, sizeof node->address);
            return;
        }
        if (!insertAt && sortsAfter(node, found.camera_info))
            insertAt = link;
    }
    if (!insertAt)
        insertAt = link;
    auto* node = static_cast<mvn_discovery_cam_info_t*>(mvn_malloc(sizeof(mvn_discovery_cam_info_t)));
    if (!node)
        return;
    *node = found;
    node->next = *insertAt;
    *insertAt = node;
}

bool isName(const char* a, const char* b)
{
    return a && strcmp(a, b) == 0;
}

} // namespace

extern "C" {

void mvn_discovery_start(mvn_discovery_send_fn send, void* user)
{
    mvn_mutex_lock(kDiscoveryLock);
    MVN_LOG(2, nullptr, "starting camera discovery\n");
    mvn_discovery_cb = send;
    mvn_discovery_cb_user_data = user;
    freeGlobalList();
    _mvn_discovery_get_cam_info();
    mvn_mutex_unlock(kDiscoveryLock);
}

void mvn_discovery_step(void)
{
    mvn_mutex_lock(kDiscoveryLock);
    MVN_LOG(2, nullptr, "continuing camera discovery\n");
    _mvn_discovery_get_cam_info();
    mvn_mutex_unlock(kDiscoveryLock);
}

void mvn_discovery_process_data(const char* bytes, size_t length, const char* address)
{
    mvn_mutex_lock(kDiscoveryLock);
    for (size_t i = 0; bytes && i < length; ++i) {
        int const before = mvn_discovery_parser_state.initialized ? mvn_discovery_parser_state.status
                                                                  : MVN_INCOMPLETE;
        int const r = MVN_get_and_parse_packet(&mvn_discovery_parser_state, (unsigned char)bytes[i]);
        if (r == MVN_INCOMPLETE)
            continue;
        if (r != MVN_OK) {
            // The status repeats for every byte up to the next "#": one line per bad reply.
            if (r != before)
                MVN_LOG(0, nullptr, "MVN parser error: %d\n", r);
            continue;
        }
        const mvn_packet_t* p = &mvn_discovery_parser_state.packet;
        if (isName(p->type, "C") && isName(p->name, "CAMINFO"))
            addCamera(p, address);
    }
    mvn_mutex_unlock(kDiscoveryLock);
}

mvn_discovery_cam_info_t* mvn_discovery_get_list(void)
{
    mvn_mutex_lock(kDiscoveryLock);
    MVN_LOG(2, nullptr, "getting list of discovered cameras\n");
    mvn_discovery_cam_info_t* copy = nullptr;
    if (!mvn_discovery_cam_info_list) {
        MVN_LOG(2, nullptr, "0 cameras found\n");
        mvn_mutex_unlock(kDiscoveryLock);
        return nullptr;
    }
    mvn_discovery_cam_info_t** tail = &copy;
    int count = 0;
    for (const mvn_discovery_cam_info_t* node = mvn_discovery_cam_info_list; node; node = node->next) {
        auto* made = static_cast<mvn_discovery_cam_info_t*>(mvn_malloc(sizeof(mvn_discovery_cam_info_t)));
        if (!made)
            break;
        *made = *node;
        made->next = nullptr;
        *tail = made;
        tail = &made->next;
        ++count;
    }
    MVN_LOG(2, nullptr, "%d camera%s found. (%p returned)\n", count, count == 1 ? "" : "s", (void*)copy);
    mvn_mutex_unlock(kDiscoveryLock);
    return copy;
}

void mvn_discovery_free_list(mvn_discovery_cam_info_t* list)
{
    MVN_LOG(2, nullptr, "freeing camera list: %p%s\n", (void*)list,
            list && list == mvn_discovery_cam_info_list ? " (global list)" : "");
    while (list) {
        mvn_discovery_cam_info_t* next = list->next;
        mvn_free(list);
        list = next;
    }
}

void mvn_discovery_end(void)
{
    mvn_mutex_lock(kDiscoveryLock);
    MVN_LOG(2, nullptr, "ending camera discovery\n");
    freeGlobalList();
    mvn_mutex_unlock(kDiscoveryLock);
}

} // extern "C"
