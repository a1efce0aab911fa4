// Login time against its floor: one login (key files read, one Argon2id derivation with the
// default costs, envelope opened, database opened and user found, session installed) next
// to the bare libargon2 call with the same costs, so the overhead around it is visible.
#include "auth/argon2_params.h"
#include "auth/auth_state.h"
#include "auth/operations.h"
#include "support/temp_dir.h"

#include "baseline.h"

#include <argon2.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace varelix;

struct BenchAccount {
    testing::TempDir dir;
    AuthState state{dir / "auth", dir / "varelix.db"};

    BenchAccount() {
        auto created = create_user(state, "bench@example.com", "Bench", SecretBytes::from_text("correct horse"));
        if (!created) {
            std::fprintf(stderr, "create_user: %s\n", auth_error_display(created.error()).c_str());
            std::abort();
        }
    }
};

BenchAccount& account() {
    static BenchAccount instance;
    return instance;
}

void BM_Login(benchmark::State& state) {
    auto& a = account();
    for (auto _ : state) {
        auto profile = login(a.state, "bench@example.com", SecretBytes::from_text("correct horse"));
        if (!profile)
            state.SkipWithError("login failed");
        benchmark::DoNotOptimize(profile);
    }
    bench::measured_against(state, "BM_BareArgon2id");
}
BENCHMARK(BM_Login)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareArgon2id(benchmark::State& bench) {
    auto params = default_argon2_params();
    std::array<uint8_t, 32> salt{};
    std::array<uint8_t, 32> out{};
    char const password[] = "correct horse";
    for (auto _ : bench) {
        int rc = argon2id_hash_raw(params.time_cost, params.memory_cost, params.parallelism, password,
                                   sizeof password - 1, salt.data(), salt.size(), out.data(), out.size());
        if (rc != ARGON2_OK)
            bench.SkipWithError("argon2id_hash_raw failed");
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_BareArgon2id)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
