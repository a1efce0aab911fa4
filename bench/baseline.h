// Each benchmark names the one it is measured against, run in the same program: the label
// "baseline=<name>", which scripts/bench-summary reads to print the pair and their ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

namespace varelix::bench {

inline void measured_against(benchmark::State& state, char const* baseline) {
    state.SetLabel(std::string("baseline=") + baseline);
}

} // namespace varelix::bench
