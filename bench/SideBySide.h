// Runs our task and a peer library's task on the same input in the same iteration, so that both see the
// same machine state, and reports each one's time per iteration and their ratio (ours / peer).
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

namespace pellixbench {

template <typename Ours, typename Peer> void sideBySide(benchmark::State& state, Ours&& ours, Peer&& peer)
{
    using Clock = std::chrono::steady_clock;
    double oursSeconds = 0, peerSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ours();
        const auto t1 = Clock::now();
        peer();
        const auto t2 = Clock::now();
        const double o = std::chrono::duration<double>(t1 - t0).count();
        oursSeconds += o;
        peerSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(o);
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = 1e3 * oursSeconds / n;
    state.counters["peer_ms"] = 1e3 * peerSeconds / n;
    state.counters["ratio"] = peerSeconds > 0 ? oursSeconds / peerSeconds : 0;
}

} // namespace pellixbench
