/* The C view of a platform/metal buffer: every MTL::Buffer object starts with this header, so C code that
 * is handed a buffer as an opaque pointer (the raw-clip SDK's Metal debayer) can reach its bytes without
 * our C++ headers. */
#ifndef PELLIX_PLATFORM_METAL_BUFFER_VIEW_H
#define PELLIX_PLATFORM_METAL_BUFFER_VIEW_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 'PMTB', first character in the most significant byte. */
#define PELLIX_METAL_BUFFER_MAGIC 0x504D5442u
#define PELLIX_METAL_BUFFER_VERSION 1u

typedef struct PellixMetalBufferView
{
    uint32_t magic;   /* PELLIX_METAL_BUFFER_MAGIC */
    uint32_t version; /* PELLIX_METAL_BUFFER_VERSION */
    void* contents;   /* CPU-visible bytes; null for private storage */
    uint64_t length;  /* bytes at contents */
} PellixMetalBufferView;

/* The view of an opaque buffer pointer, or null when the pointer is null or not one of our buffers. */
static inline const PellixMetalBufferView* pellixMetalBufferView(const void* buffer)
{
    const PellixMetalBufferView* view = (const PellixMetalBufferView*)buffer;
    if (view == NULL || view->magic != PELLIX_METAL_BUFFER_MAGIC ||
        view->version != PELLIX_METAL_BUFFER_VERSION)
        return NULL;
    return view;
}

#ifdef __cplusplus
}
#endif

#endif
