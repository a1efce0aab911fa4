// Tool calls carried from an outside client to the page and back: the round trip through
// the real server and dispatcher, the audit rows, the registry's limit, stops and silence.
#include "mcp/mcp_bridge.h"
#include "mcp_http_client.h"
#include "mcp_server_fixture.h"

#include <gtest/gtest.h>

#include <future>
#include <vector>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;

namespace {

// Leaves the arguments key out entirely when none are given, instead of sending null, so that a
// call without arguments can be tested. The id "c1" is the client's own and must come back in the
// reply.
std::string call_request(std::string const& tool, std::optional<json> arguments) {
    json params = {{"name", tool}};
    if (arguments)
        params["arguments"] = *arguments;
    return json{{"jsonrpc", "2.0"}, {"id", "c1"}, {"method", "tools/call"}, {"params", params}}.dump();
}

// The audit rows of the session's tenant, oldest first.
std::vector<json> audit_rows(McpServerFixture& f) {
    // Rows may share the same created_at, so rowid settles their order.
    auto rows = f.conn().query("SELECT task_type, outcome, request_bytes, response_bytes, error_kind, provider, model, "
                               "duration_ms FROM mindra_audit_log WHERE tenant_id = :thex ORDER BY created_at, rowid");
    EXPECT_TRUE(rows) << rows.error().message;
    std::vector<json> out;
    for (auto const& row : *rows) {
        json item;
        item["task_type"] = row.get<std::string>(0).value();
        item["outcome"] = row.get<std::string>(1).value();
        item["request_bytes"] = row.get<int64_t>(2).value();
        item["response_bytes"] = row.get<int64_t>(3).value();
        // Read as optional because a call that went well has NULL here; it becomes a JSON null so
        // that rows can be compared whole.
        auto kind = row.get<std::optional<std::string>>(4).value();
        item["error_kind"] = kind ? json(*kind) : json(nullptr);
        item["source"] = row.get<std::string>(5).value() + "/" + row.get<std::string>(6).value();
        // The duration changes from run to run, so it is checked on its own and left out of the
        // item.
        EXPECT_GE(row.get<int64_t>(7).value(), 0);
        out.push_back(item);
    }
    return out;
}

// Filled from the threads that make the calls and read by the test, so the mutex has to be held
// while calls are still running.
struct Recorded {
    std::mutex mutex;
    std::vector<McpCallRecord> calls;
    std::vector<uint64_t> emitted_ids;
};

// Both functions share ownership of the record, so it lasts as long as the bridge may call them.
// The first returns true to report that the call was delivered.
McpBridgeOutlets recording_outlets(std::shared_ptr<Recorded> recorded) {
    return {[recorded](nlohmann::ordered_json const& call) {
                std::lock_guard lock(recorded->mutex);
                recorded->emitted_ids.push_back(call["id"].get<uint64_t>());
                return true;
            },
            [recorded](McpCallRecord const& call) {
                std::lock_guard lock(recorded->mutex);
                recorded->calls.push_back(call);
            }};
}

} // namespace

TEST(McpBridge, ACallReachesThePageAndItsAnswerGoesBackWithAnAuditRow) {
    McpServerFixture f;
    auto [port, token] = f.start(json::array({tool_definition("Word_Count")}));
    auto const arguments = json{{"texte", "un deux"}};

    // The request blocks until the page answers, so it runs on another thread while this one plays
    // the page. Port and token are copied into the lambda.
    auto reply = std::async(std::launch::async, [&, port = port, token = token] {
        return http_exchange(port, mcp_post(port, token, call_request("Word_Count", arguments)));
    });
    auto call = f.wait_for_call(1);
    ASSERT_TRUE(call);
    auto const first_id = (*call)["id"].get<uint64_t>();
    // The page gets a number chosen by the bridge, not the client's "c1". The dumped text also
    // fixes the key order: id, tool, arguments.
    EXPECT_EQ(call->dump(), R"({"id":)" + std::to_string(first_id) + R"(,"tool":"Word_Count","arguments":{"texte":"un deux"}})");
    EXPECT_TRUE(f.ok("cmd_mcp_respond", {{"id", first_id}, {"text", "2 mots"}, {"isError", false}}).is_null());
    EXPECT_EQ(body_of(reply.get()),
              R"({"id":"c1","jsonrpc":"2.0","result":{"content":[{"text":"2 mots","type":"text"}],"isError":false}})");
    // Answered once: a second answer changes nothing.
    EXPECT_TRUE(f.ok("cmd_mcp_respond", {{"id", first_id}, {"text", "encore"}, {"isError", true}}).is_null());

    // Without arguments the page gets an empty object; a refusal comes back flagged.
    reply = std::async(std::launch::async, [&, port = port, token = token] {
        return http_exchange(port, mcp_post(port, token, call_request("Word_Count", std::nullopt)));
    });
    call = f.wait_for_call(2);
    ASSERT_TRUE(call);
    // Numbers are given one after the other, and the ignored second answer has not used one up.
    EXPECT_EQ((*call)["id"].get<uint64_t>(), first_id + 1);
    EXPECT_EQ((*call)["arguments"], json::object());
    EXPECT_TRUE(f.ok("cmd_mcp_respond", {{"id", first_id + 1}, {"text", "refusé"}, {"isError", true}}).is_null());
    EXPECT_EQ(body_of(reply.get()),
              R"({"id":"c1","jsonrpc":"2.0","result":{"content":[{"text":"refusé","type":"text"}],"isError":true}})");

    auto rows = audit_rows(f);
    ASSERT_EQ(rows.size(), 2U);
    // The tool name is stored in lower case. Sizes are seen from the page's side: request_bytes is
    // the answer text, 6 for "2 mots", and response_bytes is the arguments as JSON, 19 for
    // {"texte":"un deux"}.
    EXPECT_EQ(rows[0], (json{{"task_type", "word_count"}, {"outcome", "ok"}, {"request_bytes", 6},
                             {"response_bytes", arguments.dump().size()}, {"error_kind", nullptr},
                             {"source", "mcp/ia-externe"}}));
    // "refusé" has 6 characters but 7 bytes, as é takes two in UTF-8. The missing arguments count
    // as {} and so as 2 bytes.
    EXPECT_EQ(rows[1], (json{{"task_type", "word_count"}, {"outcome", "error"}, {"request_bytes", 7},
                             {"response_bytes", 2}, {"error_kind", "refused"}, {"source", "mcp/ia-externe"}}));
}

TEST(McpBridge, AStopEndsAWaitingCallAtOnceAndIdsKeepGrowing) {
    // Threads are counted below, so any left over from an earlier test would falsify the numbers;
    // the test ends here in that case.
    ASSERT_EQ(mcp_threads_after_ending(), 0U) << "threads of an earlier server";
    McpServerFixture f;
    auto [port, token] = f.start();
    auto reply = std::async(std::launch::async, [&, port = port, token = token] {
        return http_exchange(port, mcp_post(port, token, call_request("word_count", json{{"a", 1}})));
    });
    auto call = f.wait_for_call(1);
    ASSERT_TRUE(call);
    EXPECT_EQ(mcp_thread_count(), 2U) << "the accept thread and the waiting connection";
    auto const stopped_at = std::chrono::steady_clock::now();
    // The waiting client must get a reply through the stop, not a dropped connection. The 5
    // seconds only need to be short enough to tell this from waiting for the page.
    EXPECT_TRUE(f.ok("cmd_mcp_stop").is_null());
    auto const body = json::parse(body_of(reply.get()));
    EXPECT_LT(std::chrono::steady_clock::now() - stopped_at, std::chrono::seconds(5));
    // The failure travels inside a normal result with isError set, so the client reads it like any
    // answer of a tool.
    EXPECT_EQ(body["result"]["content"][0]["text"], MCP_NO_REPLY);
    EXPECT_EQ(body["result"]["isError"], true);
    EXPECT_EQ(mcp_threads_after_ending(), 0U);
    auto rows = audit_rows(f);
    ASSERT_EQ(rows.size(), 1U);
    // A call ended by the stop is recorded as a timeout, and request_bytes is 0 because no answer
    // text came.
    EXPECT_EQ(rows[0]["error_kind"], "timeout");
    EXPECT_EQ(rows[0]["request_bytes"], 0);

    // A new server goes on from the last id.
    auto [new_port, new_token] = f.start();
    reply = std::async(std::launch::async, [&, port = new_port, token = new_token] {
        return http_exchange(port, mcp_post(port, token, call_request("word_count", json::object())));
    });
    // The count goes on across servers: this is the second call of the fixture though the first of
    // the new server.
    auto next = f.wait_for_call(2);
    ASSERT_TRUE(next);
    EXPECT_EQ((*next)["id"].get<uint64_t>(), (*call)["id"].get<uint64_t>() + 1);
    EXPECT_TRUE(f.ok("cmd_mcp_respond", {{"id", (*next)["id"]}, {"text", "ok"}, {"isError", false}}).is_null());
    EXPECT_EQ(status_of(reply.get()), 200);
}

TEST(McpBridge, SixteenCallsMayWaitAndTheSeventeenthIsRefusedWithoutAuditRow) {
    auto state = std::make_shared<McpState>();
    auto active = std::make_shared<std::atomic<bool>>(true);
    auto recorded = std::make_shared<Recorded>();
    // The 60 seconds are far longer than the test should take, so the waits end by an answer or by
    // the stop, not by silence.
    McpBridge bridge(state, active, recording_outlets(recorded), std::chrono::seconds(60));

    std::vector<std::future<std::expected<McpToolAnswer, std::string>>> waiting;
    // Each call blocks in its own thread. The futures are declared after the bridge and so
    // destroyed first; those from std::async wait for their thread, so no call outlives the bridge
    // it refers to.
    for (int i = 0; i < 16; ++i)
        waiting.push_back(std::async(std::launch::async, [&] { return bridge.call_tool("outil", json::object()); }));
    // Returns a copy taken under the lock, so the test can look at it while calls are still being
    // made.
    auto emitted = [&] {
        std::lock_guard lock(recorded->mutex);
        return recorded->emitted_ids;
    };
    // Waits up to 1000 × 5 ms = 5 seconds until the sixteen places are taken. Otherwise the extra
    // call could get a place itself and wait instead of being refused.
    for (int i = 0; i < 1000 && emitted().size() < 16; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(bridge.call_tool("outil", json::object()), std::unexpected(std::string(MCP_TOO_MANY_CALLS)));
    EXPECT_EQ(emitted().size(), 16U);
    // Records are made when a call ends, so sixteen waiting calls and one refused call leave none.
    EXPECT_TRUE(recorded->calls.empty());

    // Ids 1 to 16 were handed out in some order; the refused call used 17.
    auto ids = emitted();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids.front(), 1U);
    EXPECT_EQ(ids.back(), 16U);

    // One answer frees a place; the stop ends the other waits at once.
    ASSERT_TRUE(state->pending_calls.contains(5));
    state->pending_calls[5](McpToolAnswer{"cinq", false});
    // With the flag off, a later call is refused as stopped instead of waiting. The stop then ends
    // the fifteen calls that are still open.
    active->store(false);
    ASSERT_TRUE(stop_mcp_server(*state));
    size_t answered = 0;
    for (auto& call : waiting) {
        auto result = call.get();
        if (result)
            ++answered;
        else
            EXPECT_EQ(result.error(), MCP_NO_REPLY);
    }
    EXPECT_EQ(answered, 1U);
    // One answered call and fifteen ended ones make 16 records; the refused seventeenth is not
    // among them.
    EXPECT_EQ(recorded->calls.size(), 16U);
    // This call is turned away before it waits, so it adds no record, as the unchanged count below
    // shows.
    EXPECT_EQ(bridge.call_tool("outil", json::object()), std::unexpected(std::string(MCP_SERVER_STOPPED)));
    EXPECT_EQ(recorded->calls.size(), 16U);
}

TEST(McpBridge, SilenceEndsInTheNoReplyText) {
    auto state = std::make_shared<McpState>();
    auto recorded = std::make_shared<Recorded>();
    McpBridge bridge(state, std::make_shared<std::atomic<bool>>(true), recording_outlets(recorded),
                     std::chrono::milliseconds(50));
    // Nobody answers, so the 50 ms run out and the caller gets the text for silence.
    EXPECT_EQ(bridge.call_tool("outil", json{{"x", 1}}), std::unexpected(std::string(MCP_NO_REPLY)));
    ASSERT_EQ(recorded->calls.size(), 1U);
    // The call is recorded even without an answer. Its arguments are {"x":1}, which is 7 bytes.
    EXPECT_FALSE(recorded->calls[0].answer);
    EXPECT_EQ(recorded->calls[0].argument_bytes, 7U);
    // The entry must be removed when the wait ends, or silent calls would fill the sixteen places
    // one by one.
    EXPECT_TRUE(state->pending_calls.empty());

    // Without outlets the call cannot be handed to a page. The error differs from the one for
    // silence, and this path must clear its entry as well.
    McpBridge undelivered(state, std::make_shared<std::atomic<bool>>(true), McpBridgeOutlets{}, std::chrono::seconds(1));
    EXPECT_EQ(undelivered.call_tool("outil", json::object()), std::unexpected(std::string(MCP_NOT_DELIVERED)));
    EXPECT_TRUE(state->pending_calls.empty());
}
