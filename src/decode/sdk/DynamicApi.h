// The twelve tables of library entry points, bound by the loader and read by the forwarding classes.
#pragma once

#include "decode/sdk/k7qsdk_abi.h"

#include <cstddef>
#include <vector>

namespace K7QSDK {

class DynamicLibrary;

class DynamicApi
{
public:
    virtual ~DynamicApi() = default;
    virtual char const* Name() const = 0;
    // The option bit the table belongs to; 0 for a table every configuration needs.
    virtual unsigned int Options() const = 0;
    virtual bool Loaded() const { return m_loaded; }
    // Looks every symbol up in one library (null for missing ones); true and loaded when all were found.
    virtual bool LoadSymbols(DynamicLibrary const* library);
    // Clears the entries; the loaded flag stays.
    virtual void Reset();

    struct Slot
    {
        void* address; // a function-pointer member
        char const* name;
    };
    virtual std::vector<Slot> Slots() = 0;

protected:
    DynamicApi() = default;
    void clear(std::vector<Slot> const& slots);

private:
    bool m_loaded = false;
};

#define K7QSDK_TABLE_MEMBER(member, symbol, result, params) result(*member) params = nullptr;
#define K7QSDK_TABLE_SLOT(member, symbol, result, params) Slot{reinterpret_cast<void*>(&member), #symbol},
#define K7QSDK_DEFINE_TABLE(Class, NameText, OptionBits, LIST)                                               \
    class Class : public DynamicApi                                                                          \
    {                                                                                                        \
    public:                                                                                                  \
        LIST(K7QSDK_TABLE_MEMBER)                                                                            \
        char const* Name() const override { return NameText; }                                               \
        unsigned int Options() const override { return OptionBits; }                                         \
        std::vector<Slot> Slots() override { return {LIST(K7QSDK_TABLE_SLOT)}; }                             \
    };

K7QSDK_DEFINE_TABLE(GlobalApi, "GlobalApi", 0, K7QSDK_GLOBAL_API)
K7QSDK_DEFINE_TABLE(ClipApi, "ClipApi", 0, K7QSDK_CLIP_API)
K7QSDK_DEFINE_TABLE(MetadataApi, "MetadataApi", 0, K7QSDK_METADATA_API)
K7QSDK_DEFINE_TABLE(AsyncDecoderApi, "AsyncDecoderApi", 0, K7QSDK_ASYNC_DECODER_API)
K7QSDK_DEFINE_TABLE(GpuDecoderApi, "GpuDecoderApi", 0, K7QSDK_GPU_DECODER_API)
K7QSDK_DEFINE_TABLE(ZarnThrummApi, "ZarnThrummApi", 0, K7QSDK_THRUMM_API)
K7QSDK_DEFINE_TABLE(StreamApi, "StreamApi", 0, K7QSDK_STREAM_API)
K7QSDK_DEFINE_TABLE(K7QTrimApi, "K7QTrimApi", 0, K7QSDK_K7QTRIM_API)
K7QSDK_DEFINE_TABLE(ZARNCLAPI, "ZARNCLAPI", OptionOpenCL, K7QSDK_ZARNCL_API)
K7QSDK_DEFINE_TABLE(ZARNCudaAPI, "ZARNCUDAAPI", OptionCuda, K7QSDK_ZARNCUDA_API)
K7QSDK_DEFINE_TABLE(K7QDecoderAPI, "K7QDECODERAPI", OptionDecoder, K7QSDK_K7QDECODER_API)

// Positions 1 and 2 are never called, so Reset leaves them alone.
class ZARNMetalAPI : public DynamicApi
{
public:
    K7QSDK_ZARNMETAL_API(K7QSDK_TABLE_MEMBER)
    char const* Name() const override { return "ZARNMetalAPI"; }
    unsigned int Options() const override { return OptionMetal; }
    std::vector<Slot> Slots() override { return {K7QSDK_ZARNMETAL_API(K7QSDK_TABLE_SLOT)}; }
    void Reset() override;
};

#undef K7QSDK_DEFINE_TABLE
#undef K7QSDK_TABLE_SLOT
#undef K7QSDK_TABLE_MEMBER

ZARNMetalAPI* NewZARNMetalAPI();
void DeleteZARNMetalAPI(ZARNMetalAPI* table);

// Null whenever the SDK is unbound.
extern GlobalApi* g_global;
extern ClipApi* g_clip;
extern MetadataApi* g_metadata;
extern AsyncDecoderApi* g_async;
extern GpuDecoderApi* g_gpu;
extern ZarnThrummApi* g_thrumm;
extern StreamApi* g_stream;
extern K7QTrimApi* g_k7qtrim;
extern ZARNCLAPI* g_dl_ZARNCL;
extern ZARNCudaAPI* g_dl_ZARNCuda;
extern K7QDecoderAPI* g_dl_K7QDecoder;
extern ZARNMetalAPI* g_dl_ZARNMetal;

} // namespace K7QSDK
