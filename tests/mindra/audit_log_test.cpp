// The audit log: what its writers store, the list limits, clearing one tenant, and the
// error class taken from the error itself.
#include "mindra/audit_log.h"
#include "mindra/mindra_factory.h"

#include <gtest/gtest.h>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;

namespace {

// Rows go straight through insert_audit_entry, without a chat or a provider, and belong to the
// tenant logged in at the time of the call. A failed insert ends only this helper, because
// ASSERT_TRUE returns from the function it stands in.
void insert_rows(SessionFixture& s, int count, mindra::AuditEntry const& entry = {.provider = "anthropic", .model = "m"}) {
    auto conn = s.conn();
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(mindra::insert_audit_entry(conn, entry, "chat"));
}

} // namespace

// Accented letters, spaces and slashes are dropped, not replaced, so "Résumé/FR v2" shrinks to
// "rsumfrv2". Dots, underscores and hyphens stay, text with nothing left becomes "chat", and 70
// characters are cut to 64.
TEST(MindraAuditLog, TaskTypes) {
    for (auto [given, stored] : std::initializer_list<std::pair<std::string, std::string>>{
             {"  Résumé/FR v2 ", "rsumfrv2"}, {"!?/ ", "chat"}, {"", "chat"}, {"A.b_c-D", "a.b_c-d"},
             {std::string(70, 'x'), std::string(64, 'x')}})
        EXPECT_EQ(sanitize_task_type(given), stored) << given;
}

TEST(MindraAuditLog, ErrorClassComesFromTheKind) {
    using Cause = MindraError::Cause;
    EXPECT_EQ(mindra::audit_error_kind(MindraError::invalid_input("x")), "invalid_input");
    EXPECT_EQ(mindra::audit_error_kind({MindraError::Kind::ApiKeyMissing, "x"}), "api_key_missing");
    // The message looks like an HTTP status, yet the class follows the kind alone.
    EXPECT_EQ(mindra::audit_error_kind({MindraError::Kind::Keyring, "401"}), "internal");
    EXPECT_EQ(mindra::audit_error_kind(MindraError::cloud(Cause::RateLimit, "erreur 403")), "rate_limit");
    EXPECT_EQ(mindra::audit_error_kind(MindraError::cloud(Cause::CloudError, "401 429 réseau illisible")),
              "cloud_error");
}

TEST(MindraAuditLog, ListsNewestFirstWithinItsLimits) {
    SessionFixture s;
    EXPECT_EQ(s.ok("cmd_mindra_list_audit_log"), json::array());
    EXPECT_EQ(s.ok("cmd_mindra_clear_audit_log"), 0);
    // One row more than the largest page, so that the limit of 10000 is seen to be cut to 500.
    insert_rows(s, 501);
    // A null limit means 100, and 0 or a negative number is raised to 1.
    for (auto [limit, count] : std::initializer_list<std::pair<json, size_t>>{
             {nullptr, 100u}, {0, 1u}, {-5, 1u}, {10000, 500u}, {7, 7u}})
        EXPECT_EQ(s.ok("cmd_mindra_list_audit_log", {{"limit", limit}}).size(), count) << limit;
    auto rows = s.ok("cmd_mindra_list_audit_log", {{"limit", 500}});
    // Rows written within the same tick may share a time; this check accepts equal neighbours.
    EXPECT_TRUE(std::ranges::is_sorted(rows, std::greater<>(), [](auto const& row) { return row["created_at"].template get<int64_t>(); }));
    EXPECT_EQ(s.error("cmd_mindra_list_audit_log", {{"limit", 1.5}}).type(), json::value_t::string);
}

TEST(MindraAuditLog, RowShapeAndClearingOneTenant) {
    SessionFixture s;
    insert_rows(s, 1,
                {.provider = "openrouter", .model = "m", .ok = false, .request_bytes = 12, .duration_ms = 3,
                 .error_kind = "server"});
    auto row = s.ok("cmd_mindra_list_audit_log")[0];
    std::vector<std::string> keys;
    for (auto const& item : row.items())
        keys.push_back(item.key());
    // The comparison covers the order of the keys as well as their names.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "created_at", "provider", "model", "task_type", "outcome",
                                              "request_bytes", "response_bytes", "tokens_in", "tokens_out",
                                              "duration_ms", "error_kind"}));
    EXPECT_EQ(row["outcome"], "error");
    EXPECT_TRUE(row["tokens_in"].is_null());
    EXPECT_EQ(row["id"].get<std::string>().size(), 32u);

    auto other = new_uuid_v7();
    s.login_as(other);
    insert_rows(s, 2);
    s.login_as(s.tenant_id());
    // Three rows exist by now, but only the one of the first tenant is counted and removed.
    EXPECT_EQ(s.ok("cmd_mindra_clear_audit_log"), 1);
    s.login_as(other);
    EXPECT_EQ(s.ok("cmd_mindra_list_audit_log").size(), 2u);
}
