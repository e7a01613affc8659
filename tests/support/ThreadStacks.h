#pragma once

#include <QString>

namespace pellix::test {

// The call stacks of every thread of a running process, as gdb prints them, for a case whose program has
// stopped answering; otherwise why they could not be had.
QString threadStacks(qint64 pid);

// How many threads of a threadStacks() listing run in the OpenCL CPU driver's worker library.
int openClCpuDriverThreads(QString const& stacks);

} // namespace pellix::test
