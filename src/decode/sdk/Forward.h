// How the forwarding classes call a bound entry: with the SDK unbound (or a table not selected) the call
// answers a fixed fallback instead of jumping through a null pointer.
#pragma once

#include <utility>

namespace K7QSDK {

// What a forwarding entry answers when its library is not bound, and when it refuses a job.
constexpr int NotBound = 11;
constexpr int Refused = 2;

template <class Table, class Entry> Entry entryOf(Table* table, Entry Table::*member)
{
    return table ? table->*member : nullptr;
}

template <class Result, class Entry, class... Args>
Result forwardOr(Result fallback, Entry entry, Args&&... args)
{
    if (!entry)
        return fallback;
    return entry(std::forward<Args>(args)...);
}

template <class Entry, class... Args> void forwardVoid(Entry entry, Args&&... args)
{
    if (entry)
        entry(std::forward<Args>(args)...);
}

} // namespace K7QSDK
