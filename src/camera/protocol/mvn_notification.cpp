// The camera's notifications: a queue of which only the head is shown to the client.
#include "camera/protocol/host/mvn_hooks.h"
#include "camera/protocol/mvn_internal.h"

#include <cstdio>
#include <cstring>

namespace {

// Leaves the four pointers dangling, so the caller has to overwrite them at once, as fill does, or
// free the node itself.
void freeTexts(mvn_notification_t* n)
{
    mvn_free(n->id);
    mvn_free(n->title);
    mvn_free(n->message);
    mvn_free(n->options);
}

void tell(mvn_camera_connection_t* c, int event, const mvn_notification_t* n)
{
    const mvn_callback_slot_t& slot = c->callbacks[MVN_CB_NOTIFICATION];
    if (!slot.fn)
        return;
    mvn_notification_cb_data_t d{c, event, n};
    slot.fn(&d, slot.user);
}

// Copies all four texts before it touches the node, so a failed allocation returns false with the
// old contents whole. It reads tokens 0 to 7 unchecked; the caller must have seen at least eight.
bool fill(mvn_notification_t* n, const mvn_packet_t* p)
{
    char* texts[4] = {_mvn_copy_string(p->token[0]), _mvn_copy_string(p->token[1]), _mvn_copy_string(p->token[2]), _mvn_copy_string(p->token[5])};
    if (!texts[0] || !texts[1] || !texts[2] || !texts[3]) {
        for (char* t : texts)
            mvn_free(t);
        return false;
    }
    // The old texts go only now that their replacements exist. On a new node these are the null
    // pointers left by the caller's memset.
    freeTexts(n);
    n->id = texts[0];
    n->title = texts[1];
    n->message = texts[2];
    n->options = texts[3];
    n->notify_kind = _mvn_parse_int(p->token[3]);
    n->notify_flags = _mvn_parse_int(p->token[4]);
    n->timed = _mvn_parse_int(p->token[6]);
    n->group = _mvn_parse_int(p->token[7]);
    return true;
}

mvn_notification_t* find(mvn_camera_connection_t* c, const char* id)
{
    for (mvn_notification_t* n = c->notifications; n; n = n->next)
        if (id && strcmp(n->id, id) == 0)
            return n;
    return nullptr;
}

// The removal is reported while the node is still linked and its texts are readable. The next head
// is shown only after the unlinking. Removing a node behind the head is silent, because the client
// was never shown it.
void removeNotification(mvn_camera_connection_t* c, mvn_notification_t* n)
{
    bool const head = n == c->notifications;
    if (head)
        tell(c, MVN_NOTIFICATION_REMOVED, n);
    if (n->prev)
        n->prev->next = n->next;
    else
        c->notifications = n->next;
    if (n->next)
        n->next->prev = n->prev;
    freeTexts(n);
    mvn_free(n);
    if (head && c->notifications)
        tell(c, MVN_NOTIFICATION_SHOWN, c->notifications);
}

} // namespace

extern "C" {

// One token withdraws the notification with that id, two to seven are refused, and eight or more
// update a queued id or append a new one.
void _mvn_notification_process_packet(mvn_camera_connection_t* c, const mvn_packet_t* p)
{
    if (p->token_count < 1)
        return;
    if (p->token_count == 1) {
        if (mvn_notification_t* n = find(c, p->token[0]))
            removeNotification(c, n);
        return;
    }
    if (p->token_count < 8) {
        MVN_LOG(0, c, "incorrect number of arguments\n");
        return;
    }
    // An update keeps the node's place in the queue, and the client hears of it only when the node
    // is the head.
    if (mvn_notification_t* n = find(c, p->token[0])) {
        if (fill(n, p) && n == c->notifications)
            tell(c, MVN_NOTIFICATION_UPDATED, n);
        return;
    }
    // A new timed notification is dropped if its group is already queued: with group 3 waiting, a
    // timed one of group 3 is ignored but an untimed one is appended. Updates were handled above
    // and are not affected.
    if (_mvn_parse_int(p->token[6])) {
        int32_t const group = _mvn_parse_int(p->token[7]);
        for (const mvn_notification_t* n = c->notifications; n; n = n->next)
            if (n->group == group)
                return;
    }
    if (!c->callbacks[MVN_CB_NOTIFICATION].fn)
        return;
    auto* n = static_cast<mvn_notification_t*>(mvn_malloc(sizeof(mvn_notification_t)));
    if (!n)
        return;
    memset(n, 0, sizeof *n);
    if (!fill(n, p)) {
        mvn_free(n);
        return;
    }
    // In an empty queue the loop does not run, so link still addresses the head pointer and prev
    // becomes null.
    mvn_notification_t** link = &c->notifications;
    mvn_notification_t* last = nullptr;
    while (*link) {
        last = *link;
        link = &(*link)->next;
    }
    n->prev = last;
    *link = n;
    if (c->notifications == n)
        tell(c, MVN_NOTIFICATION_SHOWN, n);
}

// Drops the whole queue without telling the client.
void _mvn_notification_free_all(mvn_camera_connection_t* c)
{
    while (mvn_notification_t* n = c->notifications) {
        c->notifications = n->next;
        freeTexts(n);
        mvn_free(n);
    }
}

int mvn_notification_get(mvn_camera_connection_t* c)
{
    mvn_mutex_lock(0);
    MVN_LOG(2, c, "notification get\n");
    if (c && c->notifications)
        tell(c, MVN_NOTIFICATION_SHOWN, c->notifications);
    _mvn_check_send_error(c);
    mvn_mutex_unlock(0);
    return 0;
}

// Only the head can time out, and only if it is marked timed. A late call for an id that is no
// longer the head changes nothing.
int mvn_notification_timeout(mvn_camera_connection_t* c, const char* id)
{
    mvn_mutex_lock(0);
    MVN_LOG(2, c, "notification timeout: %s\n", id ? id : "");
    if (c && c->notifications && id && strcmp(c->notifications->id, id) == 0 && c->notifications->timed)
        removeNotification(c, c->notifications);
    _mvn_check_send_error(c);
    mvn_mutex_unlock(0);
    return 0;
}

// Answering does not take the notification off the queue; it stays the head until a removal packet
// or a timeout.
int mvn_notification_response(mvn_camera_connection_t* c, const char* id, int answer)
{
    mvn_mutex_lock(0);
    MVN_LOG(2, c, "notification response: %s:%d\n", id ? id : "", answer);
    if (c && c->notifications && id && strcmp(c->notifications->id, id) == 0) {
        // The longest int, -2147483648, takes 11 characters plus the terminator.
        char text[12];
        snprintf(text, sizeof text, "%d", answer);
        if (_mvn_create_and_send_packet(c, 'S', "NOTIFYR", 2, id, text) != 0)
            MVN_LOG(0, c, "cannot create notification response packet\n");
    }
    _mvn_check_send_error(c);
    mvn_mutex_unlock(0);
    return 0;
}

} // extern "C"
