/*
 * Gives atoms their header, payload bookkeeping and size checks, and gives lists and
 * length-prefixed strings their storage. A caller composes an atom by passing a cursor that moves
 * forward as bytes are written, and the distance it has moved is afterwards compared with the size
 * the header announced. Neither check knows how large the destination is, so the buffer must
 * already have room for the announced size. Lists keep a running byte total next to their nodes,
 * which lets an atom state its size without walking its rows.
 */
#include "export/writers/quicktime/QuickTimeAtom.h"

#include "core/Logger.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

QuickTimeAtom::~QuickTimeAtom()
{
    FreePayloadLocal();
}

int QuickTimeAtom::Compose(std::uint8_t*& p)
{
    // Size() is virtual, so the header announces the derived atom's size even when this base
    // version does the writing.
    return Compose(p, Size(), "\0\0\0\0");
}

int QuickTimeAtom::Compose(std::uint8_t*& p, std::uint32_t size, char const* type)
{
    if (!p)
        return -1;
    WriteQT(p, size);
    WriteAtomTypeQT(p, type);
    return 0;
}

void* QuickTimeAtom::AllocatePayloadLocal(std::uint32_t n)
{
    if (mLocal)
        return nullptr;
    // A request for 0 bytes still allocates one, so null keeps meaning failure; mLocalLength stays
    // 0 in that case.
    mLocal = std::calloc(1, n ? n : 1);
    if (!mLocal)
        return nullptr;
    mLocalLength = n;
    return mLocal;
}

void QuickTimeAtom::FreePayloadLocal()
{
    std::free(mLocal);
    mLocal = nullptr;
    mLocalLength = 0;
}

// Only the pointer and length are stored. The destructor frees the local payload alone, so the
// remote bytes stay the caller's to release.
void QuickTimeAtom::AssignPayloadRemote(void* payload, std::uint32_t n)
{
    mRemote = payload;
    mRemoteLength = n;
}

void* QuickTimeAtom::GetPayloadLocal(std::uint32_t& length) const
{
    length = mLocalLength;
    return mLocal;
}

void* QuickTimeAtom::GetPayloadRemote(std::uint32_t& length) const
{
    length = mRemoteLength;
    return mRemote;
}

int QuickTimeAtom::Verify(char const* name, std::uint8_t const* start, std::uint8_t const* end,
                          std::uint32_t expected) const
{
    if (name)
        Logger::Instance().log(11, "composing %s %d...\n", name, int(expected));
    // Added in 64 bits so that a large remote payload cannot wrap round into a false match. With
    // 1000 remote bytes and an 8-byte header written, the sum is 1008.
    std::uint64_t const computed = std::uint64_t(mRemoteLength) + std::uint64_t(end - start);
    if (start && end && computed == expected)
        return 0;
    if (name)
        Logger::Instance().log(3, "%s %d != %d\n", name, int(computed), int(expected));
    else
        Logger::Instance().log(3, "unknown atom %d != %d\n", int(computed), int(expected));
    return -1;
}

void QuickTimeAtom::WriteTimes(std::uint8_t*& p, std::uint32_t creationTime, std::uint32_t timeScale,
                               std::uint32_t duration)
{
    WriteQT(p, std::uint32_t(0));
    WriteQT(p, creationTime);
    WriteQT(p, creationTime);
    WriteQT(p, timeScale);
    WriteQT(p, duration);
}

// Unlike Verify, this leaves the remote payload out, so it suits atoms whose bytes all pass
// through the cursor.
int QuickTimeAtom::CheckWritten(std::uint8_t const* start, std::uint8_t const* end, std::uint32_t expected)
{
    if (start && end && std::uint64_t(end - start) == expected)
        return 0;
    Logger::Instance().log(3, "size_written(%d) != atom_size(%d)\n", int(end - start), int(expected));
    return -1;
}

BaseList::~BaseList()
{
    Clear();
}

void* BaseList::AddEntry(void* object, std::uint64_t size, std::int32_t type)
{
    void* entry = object;
    if (!entry) {
        entry = std::calloc(1, size ? std::size_t(size) : 1);
        if (!entry)
            return nullptr;
        // The caller's type is overridden because calloc memory must go back through free, not
        // delete.
        type = BaseListBuffer;
    }
    auto* node = new (std::nothrow) Node;
    if (!node) {
        // Only a buffer made here is released; an object passed in still belongs to the caller
        // when the call fails.
        if (!object)
            std::free(entry);
        return nullptr;
    }
    node->entry = entry;
    node->size = size;
    node->type = type;
    if (mLast)
        mLast->next = node;
    else
        mFirst = node;
    mLast = node;
    ++mCount;
    mByteTotal += std::uint32_t(size);
    return entry;
}

void* BaseList::AddEntry(std::uint32_t value, std::uint64_t size)
{
    // At least four bytes are requested so the copy below fits: a size of 2 gives a 4-byte entry.
    void* const entry = AddEntry(nullptr, size < 4 ? 4 : size, BaseListBuffer);
    if (entry)
        std::memcpy(entry, &value, 4);
    return entry;
}

void BaseList::DeleteObject(void* object, std::int32_t type)
{
    switch (type) {
    case BaseListBuffer:
        std::free(object);
        break;
    case BaseListObject:
    case BaseListReferenceMovieDescriptor:
    case BaseListTrack:
        // The cast from void* holds only if the stored pointer was a QuickTimeQuark*; the virtual
        // destructor then reaches the real type.
        delete static_cast<QuickTimeQuark*>(object);
        break;
    default:
        Logger::Instance().log(3, "unknown object %d!\n", int(type));
        break;
    }
}

void BaseList::FreeBase()
{
    Node* const node = mFirst;
    if (!node)
        return;
    mFirst = node->next;
    // Without this, the next AddEntry would link its node onto the one deleted below.
    if (mLast == node)
        mLast = nullptr;
    --mCount;
    mByteTotal -= std::uint32_t(node->size);
    DeleteObject(node->entry, node->type);
    delete node;
}

void BaseList::Clear()
{
    while (mFirst)
        FreeBase();
    mCount = 0;
    mByteTotal = 0;
}

bool PascalString::Set(std::string const& text)
{
    if (text.size() > 254)
        return false;
    auto* const buffer = static_cast<std::uint8_t*>(std::malloc(text.size() + 1));
    Clear();
    if (!buffer)
        return false;
    // The length goes in front: "System" is stored as 6 and six characters, so Size() is 7.
    buffer[0] = std::uint8_t(text.size());
    std::memcpy(buffer + 1, text.data(), text.size());
    mBuffer = buffer;
    return true;
}

void PascalString::Clear()
{
    std::free(mBuffer);
    mBuffer = nullptr;
}

void PascalString::WriteToString(std::uint8_t* destination, std::uint32_t n) const
{
    // Without a string the destination is left untouched, not zeroed.
    if (!destination || !mBuffer)
        return;
    std::memset(destination, 0, n);
    std::memcpy(destination, mBuffer, std::min<std::uint32_t>(n, Size()));
}
