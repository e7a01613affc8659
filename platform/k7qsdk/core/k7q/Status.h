// Status codes shared by the reader, the codecs and the SDK library entries.
#pragma once

namespace k7q {

// Answer of opening a clip (the SDK's LoadFrom codes).
enum class LoadStatus : int
{
    Ok = 0,
    PathNotFound = 1,
    OpenFailed = 2,
    NotRawFile = 3,
    ClipEmpty = 4,
    OutOfMemory = 5,
    UnknownError = 6,
    NotOpened = 7,
    LibraryNotLoaded = 8,
};

// Answer of a decode or read (the SDK's DecodeStatus values).
enum class DecodeStatus : int
{
    Ok = 0,
    InvalidBuffer = 1,
    InvalidBytesPerRow = 2,
    OutOfRange = 3,
    InvalidParameter = 4,
    DroppedFrame = 5,
    Corrupt = 6,
    OutOfMemory = 7,
    UnknownError = 8,
    ClipNotOpen = 9,
    IoError = 10,
    InvalidPixelType = 11,
    NotTwoTrackClip = 12,
    Cancelled = 13,
    Unsupported = 14,
};

} // namespace k7q
