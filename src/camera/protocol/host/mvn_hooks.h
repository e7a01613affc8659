#pragma once
// The six functions the host gives the camera-control library, and the key-action text.
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int key_action_t;

void* mvn_malloc(size_t size);
void mvn_free(void* pointer);
void mvn_mutex_lock(int lock_id);
void mvn_mutex_unlock(int lock_id);
void mvn_log(int level, void* connection, const char* text);
int mvn_rand(void);
uint32_t mvn_timestamp(void);

#ifdef __cplusplus
}

#include <string>
std::string key_action_to_string(key_action_t action);

// Holds one of the library's locks for a scope: released on every way out, an exception's included.
class MvnMutexGuard
{
public:
    explicit MvnMutexGuard(int lockId) : m_lockId(lockId) { mvn_mutex_lock(m_lockId); }
    ~MvnMutexGuard() { mvn_mutex_unlock(m_lockId); }
    MvnMutexGuard(MvnMutexGuard const&) = delete;
    MvnMutexGuard& operator=(MvnMutexGuard const&) = delete;

private:
    int m_lockId;
};
#endif
