#pragma once

// The C interface between our EuCon client classes and the runtime library they load.
extern "C" {

// A surface event for one processor. With confirm set the runtime asks for the value about to be applied,
// which the callee may change; otherwise it reports an applied event with its 96-byte record.
typedef void (*EuRuntimePrimitiveFn)(void* context, unsigned long long processor, int confirm, int event,
                                     unsigned int control, unsigned int member, unsigned int primitive,
                                     unsigned short* value, unsigned char const* record);

typedef int (*EuRuntimeCallFn)(char const* operation, unsigned long long object, long long const* args,
                               int argc, char const* text);
typedef void (*EuRuntimeSetCallbackFn)(EuRuntimePrimitiveFn callback, void* context);
typedef int (*EuRuntimeVersionFn)(char* text, int size, int* numbers);
}

#define EU_RUNTIME_CALL "EuRuntime_Call"
#define EU_RUNTIME_SET_CALLBACK "EuRuntime_SetCallback"
#define EU_RUNTIME_VERSION "EuRuntime_Version"
