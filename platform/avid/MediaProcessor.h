// The media-processing library: a job definition read from a media asset description, a session and a
// chain that write one OP-Atom MXF file per track from samples pushed track by track, and the interfaces
// through which it reports.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace MediaProcessor {

class IHost;

// Called once at start-up; host may be null (no host callbacks).
void initialize(IHost* host);
bool isInitialized();

namespace Core {
template <typename T> using SharedPtr = std::shared_ptr<T>;
}

// What the library throws; its message is a wide text.
class Exception : public std::exception
{
public:
    // `diskFull`: the failure was a write that found no room.
    explicit Exception(std::wstring message, bool diskFull = false);
    std::wstring const& message() const { return m_message; }
    char const* what() const noexcept override { return m_narrow.c_str(); }
    bool diskFull() const { return m_diskFull; }

private:
    std::wstring m_message;
    std::string m_narrow;
    bool m_diskFull = false;
};

struct ProductVersion
{
    ProductVersion(int major, int minor, int patch, int build, int releaseKind)
        : major(major), minor(minor), patch(patch), build(build), releaseKind(releaseKind)
    {
    }
    int major, minor, patch, build, releaseKind;
};

struct UserProductInfo
{
    std::wstring company;
    std::wstring product;
    std::wstring release;
    ProductVersion version;
    std::wstring productId;
};

class FileWritingPolicy
{
public:
    void setOptimizeForReadWhileWrite(bool on) { m_readWhileWrite = on; }
    void setEncodeExpectedDuration(bool on) { m_expectedDuration = on; }
    bool optimizeForReadWhileWrite() const { return m_readWhileWrite; }
    bool encodeExpectedDuration() const { return m_expectedDuration; }

private:
    bool m_readWhileWrite = false;
    bool m_expectedDuration = false;
};

class FileBasedAsset
{
public:
    void assetKind(int kind) { m_kind = kind; }
    // The media go into a new folder named after the path's file name, beside it.
    void metaFilePath(std::wstring const& path) { m_metaFilePath = path; }
    void pushBackMediaFilePath(std::wstring const& path) { m_mediaPaths.push_back(path); }
    void setFileWritingPolicy(std::shared_ptr<FileWritingPolicy> policy) { m_policy = std::move(policy); }

    int kind() const { return m_kind; }
    std::wstring const& metaFile() const { return m_metaFilePath; }
    std::vector<std::wstring> const& mediaPaths() const { return m_mediaPaths; }

private:
    int m_kind = 0;
    std::wstring m_metaFilePath;
    std::vector<std::wstring> m_mediaPaths;
    std::shared_ptr<FileWritingPolicy> m_policy;
};

namespace DataIO {

// A buffer of a given size whose bytes start at the given alignment.
class MPBufferHolder
{
public:
    MPBufferHolder(std::size_t size, std::size_t alignment);
    std::uint8_t* data() { return m_data; }
    std::uint8_t const* data() const { return m_data; }
    std::size_t size() const { return m_size; }

private:
    std::vector<std::uint8_t> m_storage;
    std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
};

class MPElementUnit
{
public:
    explicit MPElementUnit(std::shared_ptr<MPBufferHolder> buffer, std::optional<std::int64_t> duration = {})
        : m_buffer(std::move(buffer)), m_duration(duration)
    {
    }
    std::shared_ptr<MPBufferHolder> const& buffer() const { return m_buffer; }
    std::optional<std::int64_t> duration() const { return m_duration; }

private:
    std::shared_ptr<MPBufferHolder> m_buffer;
    std::optional<std::int64_t> m_duration;
};

} // namespace DataIO

class IProgress
{
public:
    virtual ~IProgress() = default;
    virtual std::uint64_t getValue() const = 0;
};

class IWarning
{
public:
    virtual ~IWarning() = default;
    virtual std::wstring getMessage() const = 0;
};

class ProcessingState
{
public:
    enum StateId
    {
        Idle = 0,
        Running = 1,
        Finished = 2,
        Failed = 3,
        Stopped = 4
    };
    explicit ProcessingState(StateId state) : m_state(state) {}
    StateId getState() const { return m_state; }
    static std::wstring getStringFromStateId(StateId state);

private:
    StateId m_state;
};

class IEventNotifier
{
public:
    virtual ~IEventNotifier() = default;
    virtual void onProgress(IProgress const& progress, std::int64_t reserved) = 0;
    virtual void onWarning(IWarning const& warning) = 0;
    virtual void onStateUpdate(ProcessingState const& state) = 0;
    virtual void onMediaAssetLocationChanged(FileBasedAsset const& asset) = 0;
};

} // namespace MediaProcessor
