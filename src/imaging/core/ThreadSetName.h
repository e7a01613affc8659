#pragma once

namespace ZarnImageProcessing {

// Names the calling thread; Linux keeps only the first 15 characters.
void ThreadSetName(const char* name);

} // namespace ZarnImageProcessing
