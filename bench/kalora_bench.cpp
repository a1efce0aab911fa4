// Calendar speed against the bare work underneath, measured in the same run:
//   month view over 10,000 events of which 300 recur   vs the bare SQL of its window query;
//   search over 100,000 events                          vs the bare FTS5 query;
//   import of 5,000 events                              vs libical parsing the same file.
#include "kalora/occurrences.h"
#include "kalora/utc_time.h"
#include "support/session_fixture.h"
#include "support/temp_dir.h"

#include "baseline.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <libical/ical.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

using namespace varelix;
using namespace varelix::testing;

// Must stay 64-bit: `fill` multiplies it by a day number up to 364, which gives 31,449,600,000 ms,
// far beyond a 32-bit int.
constexpr int64_t day_ms = 86'400'000;
const int64_t year_start = kalora::epoch_ms_of({2024, 1, 1});

// Events spread over a year: `count` of them, every `recur_every`-th one a weekly series.
void fill(SessionFixture& s, int count, int recur_every, char const* word) {
    auto conn = s.conn();
    auto device = conn.device_id().value();
    // One transaction holds all the inserts, so a fill of 100,000 events pays for one commit and
    // not for one per row.
    auto transaction = conn.transaction(db::TransactionKind::Immediate).value();
    for (int i = 0; i < count; ++i) {
        // 7919 leaves 254 modulo 365 and shares no factor with it, so 365 consecutive values of i
        // land on 365 different days. The start hour cycles from 0 to 11. For example i = 1 gives
        // day 254 at 01:00 and i = 2 gives day 143 at 02:00, counted from 1 January.
        int64_t start = year_start + (static_cast<int64_t>(i) * 7919 % 365) * day_ms + (i % 12) * 3'600'000;
        // The test for zero comes first because `i % 0` is undefined; a `recur_every` of 0
        // therefore means no series at all.
        bool recurs = recur_every > 0 && i % recur_every == 0;
        (void)conn.execute(
            "INSERT INTO kalora_events (id, tenant_id, title, description, location, starts_at, ends_at, all_day, "
            "recurrence_rule, created_at, updated_at, device_id) VALUES (:id, :tenant, :title, :description, "
            ":location, :start, :end, 0, :rule, 0, 0, :device_id)",
            {{":id", new_uuid_v7()},
             {":title", fmt::format("{} {} réunion équipe", word, i)},
             {":description", fmt::format("ordre du jour numéro {} budget projet", i % 997)},
             {":location", fmt::format("Salle {}", i % 40)},
             {":start", start},
             {":end", start + 3'600'000},
             {":rule", recurs ? db::Value("FREQ=WEEKLY;BYDAY=MO,WE") : db::Value(nullptr)},
             {":device_id", device}});
    }
    (void)transaction.commit();
}

SessionFixture& month_session() {
    static SessionFixture s;
    // The comma expression runs `fill` once, when the static is initialised, however often the
    // session is asked for. The integer division 10,000 / 300 gives 33, so events 0, 33, 66 and so
    // on up to 9,999 recur: 304 series.
    static bool filled = (fill(s, 10'000, 10'000 / 300, "evt"), true);
    (void)filled;
    return s;
}

// Shared by the search command and its bare query, so both run over the same 100,000 rows, none of
// which recurs.
SessionFixture& search_session() {
    static SessionFixture s;
    static bool filled = (fill(s, 100'000, 0, "doc"), true);
    (void)filled;
    return s;
}

// The window is half-open: an event that starts exactly at `july` is outside it, and so is one
// that ends exactly at `june`.
const int64_t june = kalora::epoch_ms_of({2024, 6, 1});
const int64_t july = kalora::epoch_ms_of({2024, 7, 1});

void month_view(benchmark::State& state) {
    auto& s = month_session();
    for (auto _ : state) {
        auto listed = s.ok("cmd_kalora_list_events", {{"range", {{"from", june}, {"to", july}}}});
        benchmark::DoNotOptimize(listed);
    }
    // The string is the name under which the baseline is registered, which is its function name;
    // renaming that function means changing it here too.
    bench::measured_against(state, "bare_sql_month_window");
}
BENCHMARK(month_view)->Unit(benchmark::kMillisecond);

void bare_sql_month_window(benchmark::State& state) {
    auto& s = month_session();
    auto conn = s.conn();
    // A single event has to overlap the window, but a series only has to start before its end:
    // `ends_at` closes the first occurrence alone, and a series begun in January can still have
    // occurrences in June.
    auto sql = fmt::format("SELECT {} FROM kalora_events WHERE tenant_id = :tenant AND deleted_at IS NULL AND "
                           "((recurrence_rule IS NULL AND starts_at < :to AND ends_at > :from) OR "
                           "(recurrence_rule IS NOT NULL AND starts_at < :to)) ORDER BY starts_at ASC",
                           kalora::event_columns);
    for (auto _ : state) {
        auto rows = conn.query(sql, {{":from", june}, {":to", july}});
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(bare_sql_month_window)->Unit(benchmark::kMillisecond);

void search(benchmark::State& state) {
    auto& s = search_session();
    for (auto _ : state) {
        // Each description ends in "budget projet", so the query fits all 100,000 events and the
        // ranking has the whole table to order.
        auto hits = s.ok("cmd_kalora_search", {{"query", "budget proj"}});
        benchmark::DoNotOptimize(hits);
    }
    bench::measured_against(state, "bare_fts_search");
}
BENCHMARK(search)->Unit(benchmark::kMillisecond);

void bare_fts_search(benchmark::State& state) {
    auto& s = search_session();
    auto conn = s.conn();
    for (auto _ : state) {
        // CROSS JOIN makes SQLite walk the full-text matches first and look each event up by
        // rowid. bm25 gives better matches lower values, so ascending order puts the best first.
        auto rows = conn.query("SELECT e.rowid, bm25(kalora_events_fts) AS rank FROM kalora_events_fts "
                               "CROSS JOIN kalora_events e ON e.rowid = kalora_events_fts.rowid "
                               "WHERE kalora_events_fts MATCH :query ORDER BY rank LIMIT 50",
                               {{":query", "\"budget\"* \"proj\"*"}});
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(bare_fts_search)->Unit(benchmark::kMillisecond);

// Months run from 01 to 09 and days from 10 to 19, so each date is valid in any month. Event 23
// starts at 20240613T090023 and ends an hour later. One event in twenty, 250 in all, carries a
// weekly rule, and the escaped comma and newline give the parser text to unescape.
std::string import_text() {
    std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n";
    for (int i = 0; i < 5'000; ++i)
        text += fmt::format(
            "BEGIN:VEVENT\r\nUID:bench-{}@example.org\r\nDTSTAMP:20240101T000000Z\r\n"
            "DTSTART;TZID=Europe/Paris:20240{}1{}T0900{:02}\r\nDTEND;TZID=Europe/Paris:20240{}1{}T1000{:02}\r\n"
            "SUMMARY:Événement {}\\, suivi\r\nDESCRIPTION:Ligne un\\nligne deux\r\nLOCATION:Salle {}\r\n"
            "{}BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\nEND:VEVENT\r\n",
            i, 1 + i % 9, i % 10, i % 60, 1 + i % 9, i % 10, i % 60, i, i % 30,
            i % 20 == 0 ? "RRULE:FREQ=WEEKLY;BYDAY=TU\r\n" : "");
    return text + "END:VCALENDAR\r\n";
}

void import_5000_events(benchmark::State& state) {
    TempDir dir;
    auto path = dir / "bench.ics";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the first import reads it.
    std::ofstream(path, std::ios::binary) << import_text();
    for (auto _ : state) {
        state.PauseTiming();
        // A second import into the same session would meet the UIDs left by the first, so each
        // iteration gets its own, created and destroyed off the clock.
        auto s = std::make_unique<SessionFixture>();
        state.ResumeTiming();
        auto report = s->ok("cmd_kalora_import_ical", {{"inputPath", path.string()}});
        // An import that stored fewer events would post a time for less work.
        if (report["count_imported"] != 5'000)
            state.SkipWithError("not every event was imported");
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
    bench::measured_against(state, "libical_parse_5000_events");
}
BENCHMARK(import_5000_events)->Unit(benchmark::kMillisecond)->Iterations(3);

void libical_parse_5000_events(benchmark::State& state) {
    auto text = import_text();
    for (auto _ : state) {
        // The text is already in memory, so no file read is timed here. The caller owns the
        // returned component, and freeing it inside the loop is part of the measured time.
        icalcomponent* calendar = icalparser_parse_string(text.c_str());
        benchmark::DoNotOptimize(calendar);
        icalcomponent_free(calendar);
    }
}
BENCHMARK(libical_parse_5000_events)->Unit(benchmark::kMillisecond);

} // namespace
