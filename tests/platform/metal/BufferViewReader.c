/* Reads a buffer through its C view only, as the raw-clip SDK's Metal debayer does. */
#include "BufferViewReader.h"

#include "platform/metal/MetalBufferView.h"

uint64_t bufferViewLength(const void* buffer)
{
    const PellixMetalBufferView* view = pellixMetalBufferView(buffer);
    return view ? view->length : 0;
}

int bufferViewFill(const void* buffer, unsigned char value)
{
    const PellixMetalBufferView* view = pellixMetalBufferView(buffer);
    if (view == NULL || view->contents == NULL)
        return 0;
    unsigned char* bytes = (unsigned char*)view->contents;
    for (uint64_t i = 0; i < view->length; ++i)
        bytes[i] = value;
    return 1;
}
