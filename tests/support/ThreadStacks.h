#pragma once

#include <QString>

namespace pellix::test {

// The call stacks of every thread of a running process, as gdb prints them, for a case whose program has
// stopped answering; otherwise why they could not be had.
QString threadStacks(qint64 pid);

} // namespace pellix::test
