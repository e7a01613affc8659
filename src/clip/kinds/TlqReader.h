#pragma once

namespace K7QSDK {
struct ImageProcessingSettings;
} // namespace K7QSDK

namespace TlqReader {

// Reads a legacy property-list look sidecar into the decoder's settings block and the in and out frames.
// False when the file lacks its skeleton; the block and the frames then stay exactly as passed. Values
// that are not finite keep the caller's value, and the block is brought within the decoder's bounds.
bool readTlqFile(const char* path, K7QSDK::ImageProcessingSettings* settings, unsigned long& inFrame,
                 unsigned long& outFrame);

} // namespace TlqReader
