// The MCP bridge's dispatcher commands: stop, status and respond, through the dispatcher.
#include "auth/account_fixture.h"
#include "mcp/mcp_state.h"
#include "support/session_fixture.h"

#include <gtest/gtest.h>

#include <optional>

using namespace varelix;
using varelix::testing::SessionFixture;

namespace {

// Drives the status, stop, respond and logout commands against a bridge state the test fills by
// hand, so no socket is opened. The fake server gives fixed values for the status reply and
// reports its stop through a flag owned by the test, which can still be read once the state has
// let go of the server. Each test places a server or a pending call in the state, runs a command
// by name, then checks both the reply and what is left in the state.
class FakeServer final : public McpServer {
public:
    explicit FakeServer(bool* stopped) : m_stopped(stopped) {}
    uint16_t port() const override { return 43117; }
    std::string const& token() const override { return m_token; }
    size_t tool_count() const override { return 3; }
    void stop() override { *m_stopped = true; }

private:
    bool* m_stopped;
    std::string m_token = std::string(64, 'a');
};

// Creates the state only when the app has none yet, so the returned reference is the one the
// commands look up.
McpState& mcp_state(SessionFixture& f) {
    if (!f.app().states.try_get<McpState>())
        f.app().states.emplace<McpState>();
    return f.app().states.get<McpState>();
}

} // namespace

TEST(McpCommands, StatusReportsTheRunningServerAndStopEndsIt) {
    SessionFixture f;
    auto& state = mcp_state(f);
    EXPECT_TRUE(f.ok("cmd_mcp_status").is_null());
    bool stopped = false;
    state.server = std::make_unique<FakeServer>(&stopped);
    EXPECT_EQ(f.ok("cmd_mcp_status").dump(),
              R"({"url":"http://127.0.0.1:43117/mcp","port":43117,"token":")" + std::string(64, 'a') +
                  R"(","tools":3})");
    // A pending call is planted so that the stop has something to clear; its callback ignores
    // whatever answer it gets.
    state.pending_calls[7] = [](McpToolAnswer) {};
    EXPECT_TRUE(f.ok("cmd_mcp_stop").is_null());
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(state.pending_calls.empty());
    EXPECT_TRUE(f.ok("cmd_mcp_status").is_null());
}

TEST(McpCommands, RespondHandsTheAnswerToTheWaitingCallOnly) {
    SessionFixture f;
    auto& state = mcp_state(f);
    std::optional<McpToolAnswer> received;
    state.pending_calls[42] = [&](McpToolAnswer answer) { received = answer; };
    // No call waits under id 41: the command still succeeds with null, and the callback stored
    // under 42 must stay untouched.
    EXPECT_TRUE(f.ok("cmd_mcp_respond", {{"id", 41}, {"text", "ignoré"}, {"isError", false}}).is_null());
    EXPECT_FALSE(received);
    EXPECT_TRUE(f.ok("cmd_mcp_respond", {{"id", 42}, {"text", "3 cellules"}, {"isError", true}}).is_null());
    ASSERT_TRUE(received);
    EXPECT_EQ(received->text, "3 cellules");
    EXPECT_TRUE(received->is_error);
    EXPECT_TRUE(state.pending_calls.empty());
}

TEST(McpCommands, SessionIsNeededForStatusAndRespondButNotForStop) {
    SessionFixture f;
    mcp_state(f);
    f.logout();
    auto const denied = R"json({"kind":"PermissionDenied","message":"no active tenant context (login required)"})json";
    EXPECT_EQ(f.error("cmd_mcp_status").dump(), denied);
    EXPECT_EQ(f.error("cmd_mcp_respond", {{"id", 1}, {"text", "x"}, {"isError", false}}).dump(), denied);
    EXPECT_TRUE(f.ok("cmd_mcp_stop").is_null());
}

TEST(McpCommands, LogoutStopsTheServerThroughTheHookSetupRegisters) {
    varelix::testing::AccountFixture f;
    f.create();
    auto state = f.app().states.try_get<McpState>();
    // The hook has to be registered before the logout below, since it is what links the end of the
    // session to the server's stop.
    register_mcp_session_hooks(f.auth().session_hooks(), state);
    bool stopped = false;
    state->server = std::make_unique<FakeServer>(&stopped);
    EXPECT_TRUE(f.ok("cmd_auth_logout").is_null());
    EXPECT_TRUE(stopped);
    EXPECT_EQ(state->server, nullptr);
}
