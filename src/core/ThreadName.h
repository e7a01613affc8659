#pragma once

namespace VOS {

// Threads announce their name here when they start; the name is not handed to the system.
void thread_setname(char const* name);

} // namespace VOS
