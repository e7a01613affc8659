// ZARNK7Q.so and its dependents as the application sees them: loaded with dlopen from the build's bin/
// (K7QSDKPATH) and called only through the entries of the ABI header. Shared by the library tests.
#pragma once

#include "decode/sdk/k7qsdk_abi.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <dirent.h>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace k7qtest {

using namespace K7QSDK;

// Declares one null function pointer with the signature the ABI list gives, so an entry that is
// not bound stays null.
#define K7Q_TEST_FIELD(member, symbol, result, params) result(*member) params = nullptr;
// Expands only inside a function that has handle and missing in scope. Each name dlsym cannot find
// leaves its pointer null and adds one to missing.
#define K7Q_TEST_BIND(member, symbol, result, params)                                                        \
    member = reinterpret_cast<result(*) params>(::dlsym(handle, #symbol));                                   \
    missing += member ? 0 : 1;

// A table of the entries of one or more ABI lists, bound by name from a loaded library; bind counts the
// entries it did not find.
#define K7Q_TEST_TABLE(Name, LIST)                                                                           \
    struct Name                                                                                              \
    {                                                                                                        \
        LIST(K7Q_TEST_FIELD)                                                                                 \
        int bind(void* handle)                                                                               \
        {                                                                                                    \
            int missing = 0;                                                                                 \
            LIST(K7Q_TEST_BIND)                                                                              \
            return missing;                                                                                  \
        }                                                                                                    \
    };

// The lists land in one struct, so a member name may occur only once across all of them. Optional
// entries count as missing too: SetUp's demand that bind return 0 covers them as well as the
// required ones.
#define K7Q_TEST_MAIN_API(X)                                                                                 \
    K7QSDK_LIBRARY_REQUIRED_SYMBOLS(X)                                                                       \
    K7QSDK_LIBRARY_OPTIONAL_SYMBOLS(X)                                                                       \
    K7QSDK_GLOBAL_API(X)                                                                                     \
    K7QSDK_CLIP_API(X)                                                                                       \
    K7QSDK_METADATA_API(X)                                                                                   \
    K7QSDK_ASYNC_DECODER_API(X)                                                                              \
    K7QSDK_GPU_DECODER_API(X)                                                                                \
    K7QSDK_THRUMM_API(X)                                                                                     \
    K7QSDK_STREAM_API(X)                                                                                     \
    K7QSDK_K7QTRIM_API(X)

K7Q_TEST_TABLE(MainTables, K7Q_TEST_MAIN_API)
K7Q_TEST_TABLE(RequiredTable, K7QSDK_LIBRARY_REQUIRED_SYMBOLS)
K7Q_TEST_TABLE(ClTable, K7QSDK_ZARNCL_API)
K7Q_TEST_TABLE(MetalTable, K7QSDK_ZARNMETAL_API)
K7Q_TEST_TABLE(CudaTable, K7QSDK_ZARNCUDA_API)
K7Q_TEST_TABLE(DecoderTable, K7QSDK_K7QDECODER_API)

class Store : public IKeyValueStore
{
public:
    // Pointers and numbers share one map, so a later AddUint64 under the same key replaces a
    // pointer, and GetPointer turns whatever number it finds back into an address.
    void AddPointer(unsigned long long key, void const* value) override
    {
        AddUint64(key, reinterpret_cast<unsigned long long>(value));
    }
    void AddUint64(unsigned long long key, unsigned long long value) override { values_[key] = value; }
    bool Exists(unsigned long long key) const override { return values_.count(key) != 0; }
    void const* GetPointer(unsigned long long key) const override
    {
        return reinterpret_cast<void const*>(GetUint64(key));
    }
    // An absent key reads as 0, and so as null through GetPointer. Only Exists tells it from a
    // stored 0, such as the KeyTraceLevel entry SetUp adds.
    unsigned long long GetUint64(unsigned long long key) const override
    {
        auto it = values_.find(key);
        return it == values_.end() ? 0 : it->second;
    }
    void Dump() const override {}

private:
    std::map<unsigned long long, unsigned long long> values_;
};

class Transfer : public IStringTransfer
{
public:
    // Keeps its own copy, with null stored as an empty string; the pointer from Retrieve holds
    // until the next call here or the object's end.
    void Store(char const* text) override { text_ = text ? text : ""; }
    char const* Retrieve() const override { return text_.c_str(); }

private:
    std::string text_;
};

class Imports : public ILibraryImport
{
public:
    struct Entry
    {
        std::string file;
        unsigned id, options;
    };
    // Copies the name, so the caller's buffer need not outlive the call; file must not be null, as
    // a std::string is built from it.
    void AddLibrary(char const* file, unsigned int id, unsigned int options) override
    {
        entries.push_back({file, id, options});
    }
    void Reset() override { entries.clear(); }
    unsigned int LibraryCount() const override { return unsigned(entries.size()); }
    // The index is not checked and must be below LibraryCount. The returned text belongs to the
    // entry, so adding a library or calling Reset can invalidate it.
    char const* LibraryFilename(unsigned int i) const override { return entries[i].file.c_str(); }
    unsigned int LibraryId(unsigned int i) const override { return entries[i].id; }
    unsigned int LibraryOptions(unsigned int i) const override { return entries[i].options; }
    std::vector<Entry> entries;
};

// K7QSDKPATH, else the folder of this test program (the build's bin/, where the libraries are built).
inline std::string libraryPath(const char* file)
{
    const char* dir = std::getenv("K7QSDKPATH");
    // An empty variable counts as unset; otherwise the path would start at the root folder.
    if (dir && *dir)
        return std::string(dir) + "/" + file;
    char exe[4096] = {};
    // readlink writes no terminator, so the string below is built from the returned length n.
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    // If the link cannot be read, "./x" stands in for the program: cutting at the last slash
    // leaves ".", and "a.so" becomes "./a.so".
    std::string folder = n > 0 ? std::string(exe, size_t(n)) : std::string("./x");
    return folder.substr(0, folder.rfind('/')) + "/" + file;
}

inline int threadCount()
{
    // The kernel lists one folder per thread here. Skipping names that start with a dot drops "."
    // and "..", so three threads make five entries and a count of 3; 0 means the folder could not
    // be opened.
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/task")) {
        while (dirent* e = ::readdir(d))
            n += e->d_name[0] != '.';
        ::closedir(d);
    }
    return n;
}

struct RawDone
{
    std::mutex mutex;
    std::condition_variable cv;
    // Guarded by mutex. A negative value means not finished, which is why rawFrame waits for
    // status >= 0.
    int status = -1;
};

// The working copy's private field holds the caller's job, whose own private field holds the waiter.
inline void onRaw(AsyncDecompressJob* copy, DecodeStatus status)
{
    // Undoes the chain rawFrame builds: copy to caller to done. It has to be read before the copy
    // is deleted, and this callback owns that copy.
    auto* done = static_cast<RawDone*>(static_cast<AsyncDecompressJob*>(copy->privateData)->privateData);
    delete copy;
    // Notifying under the lock keeps the waiter inside wait_for until notify_all has returned, so
    // the condition variable on rawFrame's stack still exists while it is used.
    std::lock_guard lock(done->mutex);
    done->status = status;
    done->cv.notify_all();
}

// The main library, opened and through phase 0 with the application's options.
class ZarnK7QLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Counted before dlopen, so threads the library starts show up as a difference from this
        // number.
        threadsBefore = threadCount();
        // RTLD_NOW makes an unresolved function fail here and not in the middle of a test;
        // RTLD_LOCAL keeps the library's symbols out of later lookups, so tests reach them through
        // dlsym.
        handle = ::dlopen(libraryPath(LibraryFileMain).c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_TRUE(handle) << ::dlerror();
        ASSERT_EQ(lib.bind(handle), 0);
        store.AddUint64(KeyTraceLevel, 0);
        store.AddUint64(KeyOptions, ApplicationOptions);
        // The phases run in the order 0, 1, 2 with the same store, and a phase that fails ends
        // SetUp before the next one.
        ASSERT_EQ(lib.Initialize(0, &store, nullptr, 0), 0);
        ASSERT_EQ(lib.Initialize(1, &store, nullptr, 0), 0);
        ASSERT_EQ(lib.Initialize(2, &store, nullptr, 0), 0);
    }
    void TearDown() override
    {
        // gtest calls TearDown even when SetUp failed, so handle is null if dlopen did not
        // succeed. Finalize comes first because its code may be unmapped by dlclose.
        if (handle) {
            lib.Finalize();
            ::dlclose(handle);
        }
    }

    void* openClip(const std::string& path)
    {
        void* h = lib.AAC(path.c_str());
        // A failed open marks the test as failed but does not stop it, and the handle is returned
        // either way.
        EXPECT_EQ(lib.AAD(h), 0) << path;
        return h;
    }

    int decode(void* clip, unsigned long track, unsigned long frame, VideoDecodeMode mode,
               VideoPixelType type, std::vector<uint8_t>& out, uint64_t bytesPerRow,
               const ImageProcessingSettings* settings = nullptr)
    {
        // The caller sizes out beforehand: at 6 bytes per pixel, 128 × 96 pixels take 768 bytes
        // per row and 73,728 in all. The status is returned unchecked, so a test can also expect
        // an error.
        VideoDecodeJob job;
        job.mode = mode;
        job.pixelType = type;
        job.outputBuffer = out.data();
        job.outputBufferSize = out.size();
        job.bytesPerRow = bytesPerRow;
        job.imageProcessingSettings = const_cast<ImageProcessingSettings*>(settings);
        return lib.AAM(clip, track, frame, &job);
    }

    // The frame's raw hand-off, as the asynchronous decoder hands it to the debayer libraries.
    std::vector<uint8_t> rawFrame(void* clip, unsigned long frame)
    {
        // Only the clip is set for the size query; its result sizes the buffer, which must not be
        // resized once the job points into it.
        AsyncDecompressJob probe;
        probe.clip = static_cast<Clip*>(clip);
        std::vector<uint8_t> raw(lib.CAG(&probe));
        void* d = lib.CAB();
        EXPECT_EQ(lib.CAH(d, 1, false), 0);
        RawDone done;
        AsyncDecompressJob caller;
        caller.privateData = &done;
        // On the heap because onRaw deletes it. It starts as a copy of caller, and its privateData
        // is then redirected from done to caller, giving the two steps onRaw follows.
        auto* copy = new AsyncDecompressJob(caller);
        copy->clip = static_cast<Clip*>(clip);
        copy->frame = frame;
        copy->mode = ModeDFRP;
        copy->outputBuffer = raw.data();
        copy->outputBufferSize = raw.size();
        copy->privateData = &caller;
        copy->callback = onRaw;
        EXPECT_EQ(lib.CAE(d, copy), 0);
        {
            // The predicate also covers a callback that ran before the wait began, and the limit
            // turns a lost callback into a failure instead of a hang. The scope gives up the lock
            // before the decoder is passed to CAA.
            std::unique_lock lock(done.mutex);
            EXPECT_TRUE(done.cv.wait_for(lock, std::chrono::seconds(30), [&] { return done.status >= 0; }));
        }
        EXPECT_EQ(done.status, DecodeOK);
        lib.CAA(d);
        return raw;
    }

    int threadsBefore = 0;
    void* handle = nullptr;
    MainTables lib;
    Store store;
};

} // namespace k7qtest
