// The bottom layer of the movie writer. Every atom states its exact size before anything is written
// (`Size`), then writes itself big-endian into a buffer of that size (`Compose`); composite atoms size and
// compose their children in file order. Table rows and child objects live in `BaseList`s.
#pragma once

#include "export/writers/quicktime/QuickTimeQuark.h"

#include <cstdint>
#include <string>

class QuickTimeAtom : public QuickTimeQuark
{
public:
    QuickTimeAtom() = default;
    ~QuickTimeAtom() override;
    QuickTimeAtom(QuickTimeAtom const&) = delete;
    QuickTimeAtom& operator=(QuickTimeAtom const&) = delete;

    // The whole atom, header included; a plain atom is its header alone.
    virtual std::uint32_t Size() const { return 8; }
    virtual std::uint32_t RemoteSize() const { return mRemoteLength; }
    virtual std::uint32_t AtomSize() const { return mRemoteLength + mLocalLength; }
    // 0, or -1 for a null cursor or a child that failed.
    virtual int Compose(std::uint8_t*& p);
    // The 8-byte header.
    static int Compose(std::uint8_t*& p, std::uint32_t size, char const* type);

    // The least multiple of b strictly above a.
    static std::uint64_t AlignedSize(std::uint64_t a, std::uint64_t b) { return a + b - (a + b) % b; }

    // Zeroed bytes owned by the atom; null when it has a local payload already.
    void* AllocatePayloadLocal(std::uint32_t n);
    void FreePayloadLocal();
    // Bytes counted in the atom's size but written to the file by someone else.
    void AssignPayloadRemote(void* payload, std::uint32_t n);
    void* GetPayloadLocal(std::uint32_t& length) const;
    void* GetPayloadRemote(std::uint32_t& length) const;

    // The size check after composing: the remote payload plus the bytes between the two cursors must be
    // `expected`; a mismatch is logged and answers -1.
    int Verify(char const* name, std::uint8_t const* start, std::uint8_t const* end,
               std::uint32_t expected) const;

protected:
    // Version and flags 0, the creation time as creation and modification time, the time scale and the
    // duration: how the movie and media headers begin.
    static void WriteTimes(std::uint8_t*& p, std::uint32_t creationTime, std::uint32_t timeScale,
                           std::uint32_t duration);
    // The same comparison for the atoms that log "size_written(%d) != atom_size(%d)".
    static int CheckWritten(std::uint8_t const* start, std::uint8_t const* end, std::uint32_t expected);

private:
    void* mLocal = nullptr;
    void* mRemote = nullptr;
    std::uint32_t mLocalLength = 0;
    std::uint32_t mRemoteLength = 0;
};

// An atom whose size field holds 1 and whose true size follows as a 64-bit value.
class QuickTimeAtomExtended : public QuickTimeAtom
{
public:
    std::uint32_t Size() const override { return 1; }
    virtual std::uint64_t ExtendedSize() const { return mPayloadTotal + 16; }
    std::uint64_t AddToPayloadSize(std::uint64_t n)
    {
        mPayloadTotal += n;
        return n;
    }

private:
    std::uint64_t mPayloadTotal = 0;
};

// How a list entry is destroyed.
enum base_list_obj_type_t : std::int32_t
{
    BaseListBuffer = 0,
    BaseListObject = 1,
    BaseListReferenceMovieDescriptor = 2,
    BaseListTrack = 3
};

// A singly linked list that owns its entries: plain buffers it allocated, or objects it deletes.
class BaseList
{
public:
    struct Node
    {
        void* entry = nullptr;
        std::uint64_t size = 0;
        Node* next = nullptr;
        std::int32_t type = BaseListBuffer;
    };

    BaseList() = default;
    virtual ~BaseList();
    BaseList(BaseList const&) = delete;
    BaseList& operator=(BaseList const&) = delete;

    virtual std::uint32_t Size() const { return mByteTotal; }

    // An object is held with its type (1 to 3 are quarks the list deletes); without one the list
    // allocates `size` zeroed bytes (type 0). Null, leaving the list as it was, when that fails.
    void* AddEntry(void* object, std::uint64_t size, std::int32_t type);
    void const* add_entry(void* object, std::uint64_t size, std::int32_t type)
    {
        return AddEntry(object, size, type);
    }
    // A buffer of `size` bytes whose first four bytes hold `value` in memory order.
    void* AddEntry(std::uint32_t value, std::uint64_t size);
    void* AddEntry(std::uint64_t size) { return AddEntry(nullptr, size, BaseListBuffer); }

    std::uint32_t EntryCount() const { return mCount; }
    Node* Base() const { return mFirst; }
    Node* Current() const { return mLast; }
    void Clear();
    void FreeBase();
    static void DeleteObject(void* object, std::int32_t type);

private:
    Node* mFirst = nullptr;
    Node* mLast = nullptr;
    std::uint32_t mCount = 0;
    std::uint32_t mByteTotal = 0;
};

// A length byte and at most 254 characters.
class PascalString
{
public:
    PascalString() = default;
    virtual ~PascalString() { Clear(); }
    PascalString(PascalString const&) = delete;
    PascalString& operator=(PascalString const&) = delete;

    // False, keeping what it held, for 255 characters or more.
    bool Set(std::string const& text);
    std::uint8_t const* Get() const { return mBuffer; }
    std::uint32_t Size() const { return mBuffer ? std::uint32_t(mBuffer[0]) + 1 : 0; }
    void Clear();
    // Zeroes `n` bytes of `destination` and copies the string into them, at most `n` bytes.
    void WriteToString(std::uint8_t* destination, std::uint32_t n) const;

private:
    std::uint8_t* mBuffer = nullptr;
};
