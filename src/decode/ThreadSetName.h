#pragma once

namespace K7Q {

// The decoders' threads give their names here; the names are not applied to the system threads.
void ThreadSetName(char const* name);

} // namespace K7Q
