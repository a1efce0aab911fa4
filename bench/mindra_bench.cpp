// Assistant benchmarks, each against its baseline in the same run: building and sizing the
// request body of a 400-message conversation in the OpenAI-style dialect against writing
// the same messages as JSON once; listing the 500 newest of 20,000 audit rows through the
// dispatcher against the bare SELECT.
#include "support/session_fixture.h"
#include "baseline.h"
#include "mindra/audit_log.h"
#include "mindra/chat.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace varelix;
using nlohmann::json;

// Even messages come from the user and odd ones from the assistant, each with 400 repeated letters
// (message 27 is all "b"). Assistant messages also carry a tool call, so the body builder has more
// than plain text to handle.
mindra::MindraChatInput long_conversation() {
    mindra::MindraChatInput input;
    input.task_type = "chat";
    input.system = "Tu es un assistant.";
    for (int i = 0; i < 400; ++i) {
        json text = {{"type", "text"}, {"text", std::string(400, 'a' + i % 26)}};
        if (i % 2 == 0)
            input.messages.push_back({"user", {text}});
        else
            input.messages.push_back({"assistant", {text, {{"type", "tool_use"}, {"id", std::to_string(i)},
                                                             {"name", "lire"}, {"input", {{"page", i}}}}}});
    }
    // Message 399 is the assistant's, so this closing user message keeps the turns alternating and
    // brings the total to 401.
    input.messages.push_back({"user", {{{"type", "text"}, {"text", "fin"}}}});
    return input;
}

void BM_ChatCompletionsBody(benchmark::State& state) {
    // Built once outside the loop; only building the body and checking its size are timed.
    auto input = long_conversation();
    for (auto _ : state) {
        auto body = mindra::chat_completions_body(input, "m");
        benchmark::DoNotOptimize(mindra::check_chat_body_size(body));
    }
    varelix::bench::measured_against(state, "BM_MessagesDumpedOnce");
}

void BM_MessagesDumpedOnce(benchmark::State& state) {
    auto input = long_conversation();
    for (auto _ : state) {
        // The array is rebuilt in each iteration, so copying the messages counts as well as
        // writing them out. Content goes in as it stands, without the system text or any change of
        // dialect.
        auto messages = json::array();
        for (auto const& message : input.messages)
            messages.push_back({{"role", message.role}, {"content", message.content}});
        benchmark::DoNotOptimize(messages.dump().size());
    }
}

testing::SessionFixture& audited_session() {
    // The lambda runs on first use only, so both audit benchmarks read the same 20,000 rows and
    // whichever runs first fills them, outside its timed loop. The fixture is never deleted.
    static testing::SessionFixture* session = [] {
        auto* s = new testing::SessionFixture();
        auto conn = s->conn();
        // A single transaction spares the fill 20,000 separate commits.
        auto transaction = conn.transaction(db::TransactionKind::Immediate);
        for (int i = 0; i < 20'000; ++i)
            if (!mindra::insert_audit_entry(conn, {.provider = "anthropic", .model = "m", .ok = true}, "chat")) {
                fprintf(stderr, "audit insert failed\n");
                std::abort();
            }
        // Without the commit the rows would be lost and both benchmarks would time an empty list.
        if (!transaction->commit())
            std::abort();
        return s;
    }();
    return *session;
}

void BM_ListAuditLog(benchmark::State& state) {
    auto& s = audited_session();
    for (auto _ : state)
        benchmark::DoNotOptimize(s.ok("cmd_mindra_list_audit_log", {{"limit", 500}}).size());
    varelix::bench::measured_against(state, "BM_BareAuditSelect");
}

// Asks for the same 500 rows as the command through a connection opened before timing, leaving out
// the dispatcher and the building of JSON.
void BM_BareAuditSelect(benchmark::State& state) {
    auto& s = audited_session();
    auto conn = s.conn();
    for (auto _ : state)
        benchmark::DoNotOptimize(conn.query("SELECT id, created_at, provider, model, task_type, outcome, request_bytes, "
                                            "response_bytes, tokens_in, tokens_out, duration_ms, error_kind FROM "
                                            "mindra_audit_log WHERE tenant_id = :thex ORDER BY created_at DESC "
                                            "LIMIT 500")
                                     ->size());
}

} // namespace

BENCHMARK(BM_ChatCompletionsBody)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MessagesDumpedOnce)->Unit(benchmark::kMillisecond);
// Wall-clock time is used for this pair because the default CPU time counts the benchmark's own
// thread alone and would miss work done, or waited for, elsewhere.
BENCHMARK(BM_ListAuditLog)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareAuditSelect)->Unit(benchmark::kMillisecond)->UseRealTime();
