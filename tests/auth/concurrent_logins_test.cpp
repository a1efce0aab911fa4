// Many logins at once: each key derivation holds its whole memory cost while it runs, so
// the process's resident memory must stay near a few derivations' worth, not one per login.
#include "account_fixture.h"

#include "auth/derivation_gate.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <vector>

using namespace varelix;
using namespace varelix::testing;

namespace {

std::size_t resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t total = 0, resident = 0;
    statm >> total >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

} // namespace

TEST(ConcurrentLogins, SixtyFourWrongLoginsHoldAFewDerivationsOfMemoryAtOnce) {
    AccountFixture f;
    constexpr std::size_t derivation_bytes = 32u << 20;
    ScopedArgon2ParamsForTests costly{Argon2Params{1, "Argon2id", 19, derivation_bytes >> 10, 1, 1, 32}};

    auto baseline = resident_bytes();
    std::atomic<bool> done{false};
    std::size_t peak = baseline;
    std::thread sampler([&] {
        while (!done) {
            peak = std::max(peak, resident_bytes());
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    std::vector<PendingCall> calls(64);
    for (auto& call : calls)
        invoke_handler(f.app(), "main", "cmd_auth_login",
                       nlohmann::json{{"email", "nobody@example.com"}, {"password", "wrong"}}, call.reply());
    for (auto& call : calls) {
        auto outcome = call.wait(std::chrono::seconds(120));
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->kind, InvokeOutcome::Kind::Error);
    }
    done = true;
    sampler.join();

    // Unbounded, 64 derivations would hold about 2 GiB here.
    auto growth = peak - baseline;
    EXPECT_LT(growth, (MAX_CONCURRENT_DERIVATIONS + 4) * derivation_bytes) << growth / (1 << 20) << " MiB";
}
