#include "imaging/core/ThreadSetName.h"

#include <pthread.h>
#include <string>

namespace ZarnImageProcessing {

void ThreadSetName(const char* name)
{
    if (!name)
        return;
    // pthread_setname_np refuses names of 16 bytes or more, so cut rather than lose the name.
    const std::string cut = std::string(name).substr(0, 15);
    pthread_setname_np(pthread_self(), cut.c_str());
}

} // namespace ZarnImageProcessing
