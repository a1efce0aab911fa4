// Presentation benchmarks through the dispatcher on a real encrypted database, each against
// the least its work costs in the same run: saving a 20 MB deck against the bare UPDATE of
// those bytes; listing 50 decks of 20 MB against the list's statement run bare (and, beside
// it, the statement that measured sizes by reading every document); and a version of a
// 64 MB deck of images against hashing its bytes and inserting them in one row.
#include "core/ids.h"
#include "db/tenant.h"
#include "support/session_fixture.h"

#include "bare_hash_and_insert.h"
#include "bare_statement.h"
#include "baseline.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace varelix;
using nlohmann::json;

// Slides of distinct images of 2 MB each, as the page stores them (data URLs inline).
std::string deck_of_images(int images, char first) {
    json deck = {{"slides", json::array()}};
    for (int i = 0; i < images; ++i) {
        std::string image = "data:image/png;base64,";
        image.resize(2'000'000, static_cast<char>(first + i));
        deck["slides"].push_back({{"id", "s" + std::to_string(i)}, {"elements", {{{"type", "image"}, {"src", image}}}}});
    }
    return deck.dump();
}

void check(std::expected<int64_t, AppError> const& done) {
    if (!done) {
        fprintf(stderr, "statement: %s\n", done.error().message.c_str());
        std::abort();
    }
}

void save_20_mb_deck(benchmark::State& state) {
    testing::SessionFixture s;
    std::string const deck = deck_of_images(10, 'A');
    std::string id = s.ok("cmd_deckaro_create_deck", {{"input", {{"name", "Album"}, {"deck_json", "{}"}}}})["id"];
    json const args = {{"id", id}, {"patch", {{"deck_json", deck}}}};
    // Both sides write the document once before the timing: every timed save then rewrites
    // the same stored bytes, on either side. Without it the first save of each run, which
    // replaces "{}" with 20 MB, weighed a quarter of the command's few iterations against a
    // twenty-fifth of the baseline's many.
    s.ok("cmd_deckaro_update_deck", args);
    for (auto _ : state) {
        // The caller hands its arguments over; the copy it makes of them is the harness's,
        // not the command's (the page sends text, which the bridge reads into this value).
        state.PauseTiming();
        json call = args;
        state.ResumeTiming();
        auto saved = s.ok("cmd_deckaro_update_deck", std::move(call));
        benchmark::DoNotOptimize(saved);
    }
    bench::measured_against(state, "bare_save_20_mb_deck");
}
BENCHMARK(save_20_mb_deck)->Unit(benchmark::kMillisecond)->UseRealTime();

void bare_save_20_mb_deck(benchmark::State& state) {
    testing::SessionFixture s;
    std::string const deck = deck_of_images(10, 'A');
    auto conn = s.conn();
    std::string id = new_id();
    check(conn.execute("INSERT INTO deckaro_decks (tenant_id, id, name, deck_json, created_at, updated_at) "
                       "VALUES (:thex, :id, 'Album', '{}', 1, 1)",
                       {{":id", id}}));
    bench::BareStatement update(conn.connection().handle(),
                                "UPDATE deckaro_decks SET deck_json = :deck WHERE id = :id");
    update.bind(":id", id);
    update.bind(":deck", deck);
    if (update.run() != 0)
        state.SkipWithError("bare update failed");
    for (auto _ : state) {
        update.bind(":deck", deck);
        if (update.run() != 0)
            state.SkipWithError("bare update failed");
    }
}
BENCHMARK(bare_save_20_mb_deck)->Unit(benchmark::kMillisecond)->UseRealTime();

testing::SessionFixture& session_with_50_decks_of_20_mb() {
    static testing::SessionFixture* session = [] {
        auto* s = new testing::SessionFixture();
        auto conn = s->conn();
        auto transaction = conn.transaction();
        for (int i = 0; i < 50; ++i)
            check(conn.execute("INSERT INTO deckaro_decks (tenant_id, id, name, deck_json, created_at, updated_at) "
                               "VALUES (:thex, :id, :name, :deck, :t, :t)",
                               {{":id", new_id()},
                                {":name", "Deck " + std::to_string(i)},
                                {":deck", deck_of_images(10, static_cast<char>('A' + i % 16))},
                                {":t", i}}));
        (void)transaction->commit();
        return s;
    }();
    return *session;
}

void list_50_decks_of_20_mb(benchmark::State& state) {
    auto& s = session_with_50_decks_of_20_mb();
    for (auto _ : state) {
        auto list = s.ok("cmd_deckaro_list_decks");
        benchmark::DoNotOptimize(list);
    }
    bench::measured_against(state, "bare_list_50_decks");
}
BENCHMARK(list_50_decks_of_20_mb)->Unit(benchmark::kMicrosecond)->UseRealTime();

void bare_list(benchmark::State& state, char const* size_expression, char const* baseline) {
    auto& s = session_with_50_decks_of_20_mb();
    auto conn = s.conn();
    bench::BareStatement list(conn.connection().handle(),
                              std::string("SELECT id, name, created_at, updated_at, ") + size_expression +
                                  " FROM deckaro_decks WHERE tenant_id = :thex AND deleted_at IS NULL "
                                  "ORDER BY updated_at DESC, id DESC");
    list.bind(":thex", to_hex(s.tenant_id()));
    for (auto _ : state)
        if (list.run() != 50)
            state.SkipWithError("bare list failed");
    if (baseline)
        bench::measured_against(state, baseline);
}
BENCHMARK_CAPTURE(bare_list, bare_list_50_decks, "octet_length(deck_json)", nullptr)
    ->Name("bare_list_50_decks")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
// What the list cost when it measured sizes by reading each document, against today's.
BENCHMARK_CAPTURE(bare_list, list_reading_every_document, "LENGTH(CAST(deck_json AS BLOB))", "bare_list_50_decks")
    ->Name("list_reading_every_document")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void version_of_64_mb_deck(benchmark::State& state) {
    testing::SessionFixture s;
    std::string id = s.ok("cmd_deckaro_create_deck",
                          {{"input", {{"name", "Album"}, {"deck_json", deck_of_images(32, 'A')}}}})["id"];
    json const args = {{"input", {{"deck_id", id}, {"kind", "auto"}}}};
    for (auto _ : state) {
        auto version = s.ok("cmd_deckaro_create_deck_snapshot", args);
        benchmark::DoNotOptimize(version);
    }
    bench::measured_against(state, "bare_hash_and_insert_64_mb");
}
BENCHMARK(version_of_64_mb_deck)->Unit(benchmark::kMillisecond)->UseRealTime();

void bare_hash_and_insert_64_mb(benchmark::State& state) {
    bench::bare_hash_and_insert(state, deck_of_images(32, 'A'));
}
BENCHMARK(bare_hash_and_insert_64_mb)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
