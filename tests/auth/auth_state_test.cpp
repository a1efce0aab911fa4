// The session cell, the shared checks and the creation memo, without commands.
#include "auth/account_checks.h"
#include "auth/auth_state.h"
#include "auth/create_user_memo.h"
#include "db/tenant_context_holder.h"
#include "logfile/log_writer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace varelix;
using varelix::testing::read_all;
using varelix::testing::TempDir;
using varelix::testing::write_all;

namespace {
// One repeated byte is enough here: the tests need keys and ids that can be told apart, not
// realistic ones.
SecretBytes key_of(uint8_t fill) {
    SecretBytes key(32);
    std::fill(key.data(), key.data() + 32, fill);
    return key;
}
Uuid id_of(uint8_t fill) {
    Uuid id{};
    id.fill(fill);
    return id;
}
} // namespace

TEST(AuthSessionCell, InstallReplacesClearTwiceReadersNeedASession) {
    // The paths name nothing on disk and the pools passed below are null: these operations work on
    // the cell in memory.
    AuthState state("/nonexistent/auth", "/nonexistent/varelix.db");
    EXPECT_EQ(tenant_context(state).error().to_json().dump(), R"({"kind":"SessionRequired"})");
    ASSERT_TRUE(auth_state_install_session(state, id_of(1), key_of(0xaa), nullptr, id_of(9)));
    uint8_t const* first_key = state.cell().session->dek.data();
    AuthState copy = state; // copies share the session
    ASSERT_TRUE(auth_state_install_session(copy, id_of(2), key_of(0xbb), nullptr, id_of(9)));
    // The second session was installed through the copy and is read through the original, which
    // shows both that they share one cell and that installing replaces.
    EXPECT_EQ(*auth_state_session_user_id(state), id_of(2));
    EXPECT_EQ(tenant_context(state)->tenant_id, id_of(9));
    (void)first_key; // its buffer is released after wiping; reading it now would be undefined
    EXPECT_TRUE(auth_state_clear_session(state));
    // Clearing when no session is open succeeds as well, so a second logout is no error.
    EXPECT_TRUE(auth_state_clear_session(state));
    EXPECT_FALSE(auth_state_has_session(copy));
    EXPECT_EQ(auth_state_session_pool(copy).error(), AuthError::session_required());
}

TEST(AuthSessionCell, PoisonedLockFailsEveryOperationAndWipesTheGivenKey) {
    AuthState state("/x/auth", "/x/varelix.db");
    state.poison_for_tests();
    auto poisoned = AuthError::internal("AuthState lock poisoned");
    EXPECT_EQ(auth_state_install_session(state, id_of(1), key_of(1), nullptr, id_of(2)).error(), poisoned);
    // Looks into the cell directly, because the session functions fail on the poisoned lock and
    // could not tell whether a session was stored.
    EXPECT_FALSE(state.cell().session.has_value());
    EXPECT_EQ(auth_state_session_user_id(state).error(), poisoned);
    EXPECT_EQ(auth_state_clear_session(state).error(), poisoned);
    // This function returns a plain bool and cannot report the lock, so a poisoned state reads as
    // having no session.
    EXPECT_FALSE(auth_state_has_session(state));
}

TEST(InstallTenantContext, WithoutSessionLogsAndLeavesTheHolder) {
    AuthState state("/x/auth", "/x/varelix.db");
    TenantContextHolder holder;
    TempDir logs;
    log::open_log_file(logs.path());
    // Without a session the call changes nothing in the holder; the reason is found in the log,
    // which is closed before it is read.
    install_tenant_context(state, holder);
    log::close_log_file();
    EXPECT_FALSE(holder.tenant_context_is_active());
    EXPECT_NE(read_all(logs / "journaux/varelix.log")
                  .find("AuthState.tenant_context() échec post-session : Session requise — utilisateur non authentifié"),
              std::string::npos);
}

TEST(AccountChecks, IsValidEmail) {
    // The check is a loose one: a second @ and non-ASCII letters pass. The refused list covers an
    // empty part, a domain without a dot or with one at either end, and white space, the no-break
    // space U+00A0 included.
    for (char const* good : {"a@b.c", "a@b@c.d", "x.y@example.com", "é@exemple.fr"})
        EXPECT_TRUE(is_valid_email(good)) << good;
    for (char const* bad : {"", "ab.c", "@b.c", "a@", "a@bc", "a@.bc", "a@bc.", "a @b.c", "a@ b.c", "a@b\u00a0.c"})
        EXPECT_FALSE(is_valid_email(bad)) << bad;
}

// Only presence counts, not content: garbage and an empty file are enough for "not missing", and a
// folder that does not exist counts as missing.
TEST(AccountChecks, KeyFilesMissingUnlessBothThere) {
    TempDir dir;
    EXPECT_TRUE(key_files_missing(dir / "auth"));
    std::filesystem::create_directory(dir / "auth");
    write_all(dir / "auth/key_envelopes.json", "garbage");
    EXPECT_TRUE(key_files_missing(dir / "auth"));
    write_all(dir / "auth/argon2_params.json", "");
    EXPECT_FALSE(key_files_missing(dir / "auth"));
}

TEST(CreateUserMemoTest, AgeAndCapacity) {
    auto now = CreateUserMemo::Clock::now();
    // The memo reads the time through this lambda, which refers to the local variable, so the test
    // moves the clock by changing now and need not sleep.
    CreateUserMemo memo([&] { return now; });
    auto key = [](uint8_t n) { return create_user_memo_key("/d/varelix.db", "a@b.c", "A", std::vector<uint8_t>{n}); };
    EXPECT_NE(key(1), key(2));
    // Name "A" with password "x" and name "Ax" with no password would run together to the same
    // bytes; the key must keep the fields apart.
    EXPECT_NE(create_user_memo_key("/d/varelix.db", "a@b.c", "A", std::vector<uint8_t>{'x'}),
              create_user_memo_key("/d/varelix.db", "a@b.c", "Ax", std::vector<uint8_t>{}));
    auto result = [](uint8_t n) { return CreateUserResult{UserProfile{Uuid{n}, "A", "a@b.c", 1, 1}, SecretBytes::from_text("w")}; };
    for (uint8_t n = 1; n <= 5; ++n)
        memo.store(key(n), result(n));
    // Five results were stored and four are kept: the oldest, under key 1, had to make room.
    EXPECT_EQ(memo.size(), 4u);
    EXPECT_FALSE(memo.find(key(1)));
    ASSERT_TRUE(memo.find(key(5)));
    EXPECT_EQ(memo.find(key(5))->profile.user_id[0], 5);
    EXPECT_EQ(memo.find(key(5))->recovery_phrase.view(), "w");
    // At 119,999 ms an entry is still found and at 120,000 ms it is gone, so the limit of two
    // minutes is itself too old. The size of zero afterwards shows that looking up one key drops
    // the other expired entries too.
    now += std::chrono::milliseconds(119'999);
    EXPECT_TRUE(memo.find(key(2)));
    now += std::chrono::milliseconds(1);
    EXPECT_FALSE(memo.find(key(2)));
    EXPECT_EQ(memo.size(), 0u);
}
