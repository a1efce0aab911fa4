// Action-plan benchmarks through the dispatcher on a real encrypted database of 10,000
// actions: paging through all of them 200 at a time in each sort order, against the plain
// keyset statement of that order stepped through the library's C API alone; and the
// statistics, against their one statement run bare.
#include "core/time.h"
#include "db/tenant.h"
#include "support/session_fixture.h"

#include "bare_statement.h"
#include "baseline.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace varelix;
using nlohmann::json;

// Both paging sides read this many rows: at 200 a page, an order that takes in every action needs
// 50 pages.
constexpr int action_count = 10'000;
constexpr int page_size = 200;

// The database is built inside the initialiser of a static local, so the first benchmark to ask
// pays for it and the others share it. It is never deleted. All of them must only read, or one
// benchmark's writes would change what the next one measures.
testing::SessionFixture& session_with_actions() {
    static testing::SessionFixture* session = [] {
        auto* s = new testing::SessionFixture();
        auto conn = s->conn();
        // One transaction covers the whole filling; without it each insert would be its own
        // commit.
        auto transaction = conn.transaction();
        std::array<char const*, 5> const statuses{"todo", "in_progress", "waiting", "done", "cancelled"};
        std::array<char const*, 4> const priorities{"critical", "high", "medium", "low"};
        int64_t const now = now_ms();
        for (int i = 0; i < action_count; ++i) {
            // Status turns with i and priority with i / 5, so the 20 combinations get 500 actions
            // each. For i = 7 that is "waiting" (7 % 5 = 2), "high" (7 / 5 = 1) and a due date 13
            // days ago (7 - 20); every third action has none. Sort keys repeat on purpose-sized
            // groups, for example 2,500 actions per priority, so pages depend on the id to break
            // ties.
            auto inserted = conn.execute(
                "INSERT INTO actions (id, tenant_id, title, status, priority, due_date, depth, created_at, updated_at)"
                " VALUES (:id, :thex, :title, :status, :priority, :due, 0, :created, :updated)",
                {{":id", new_id()},
                 {":title", "Action " + std::to_string(i)},
                 {":status", statuses[i % 5]},
                 {":priority", priorities[(i / 5) % 4]},
                 {":due", i % 3 == 0 ? db::Value(nullptr) : db::Value(now + (i % 40 - 20) * 86'400'000LL)},
                 {":created", now - i % 500},
                 {":updated", now - i % 300}});
            // A missing row would silently shorten every measurement, so a failed insert ends the
            // program.
            if (!inserted) {
                fprintf(stderr, "insert: %s\n", inserted.error().message.c_str());
                std::abort();
            }
        }
        (void)transaction->commit();
        return s;
    }();
    return *session;
}

// One iteration is a complete walk from the first page to the last, so the reported time is that
// of all pages together.
void paging(benchmark::State& state, char const* sort, char const* baseline) {
    auto& s = session_with_actions();
    for (auto _ : state) {
        json request = {{"sort", sort}, {"limit", page_size}};
        size_t rows = 0;
        // The cursor of one answer goes back unopened as "after" in the next request. The walk
        // leaves before touching next_cursor once has_more is false, and the request is rebuilt
        // for each iteration so that it starts again without a cursor.
        while (true) {
            auto page = s.ok("cmd_plan_action_list_actions", {{"request", request}});
            rows += page["actions"].size();
            if (!page["has_more"].get<bool>())
                break;
            request["after"] = page["next_cursor"];
        }
        benchmark::DoNotOptimize(rows);
    }
    // The baseline is found by its registered name: BENCHMARK_CAPTURE joins function and case with
    // a slash, as in "bare_paging/due_date_asc". Renaming either side means changing the string
    // too.
    bench::measured_against(state, baseline);
}
BENCHMARK_CAPTURE(paging, priority_desc, "priority_desc", "bare_paging/priority_desc")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(paging, due_date_asc, "due_date_asc", "bare_paging/due_date_asc")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(paging, created_at_desc, "created_at_desc", "bare_paging/created_at_desc")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(paging, updated_at_desc, "updated_at_desc", "bare_paging/updated_at_desc")
    ->Unit(benchmark::kMillisecond);

// The keyset statement of one order with no filter machinery: the twelve columns and the
// sort key, continuing after (?3, ?4) once ?2 is 1.
constexpr char bare_columns[] =
    "id, tenant_id, parent_id, title, description, status, priority, due_date, depth, created_at, updated_at, "
    "completed_at";

// Priority is the starting case, so any sort not matched below gets the priority statement. The
// descending orders flip both the comparison and the direction of the key, while the id stays
// ascending in each order; that is why the tie test is always id > ?4.
std::string bare_sql(std::string_view sort) {
    // The text values would sort alphabetically, so they are ranked: critical is 1 and everything
    // not named, low included, is 4.
    std::string key = "CASE priority WHEN 'critical' THEN 1 WHEN 'high' THEN 2 WHEN 'medium' THEN 3 ELSE 4 END";
    std::string past = ">";
    std::string order = "ASC";
    std::string fixed;
    if (sort == "due_date_asc") {
        key = "due_date";
        // NULL sorts first in SQLite's ascending order. Without this filter the 3,334 undated
        // actions would open the list, the key of the first page's last row would be read as 0,
        // and "k > 0" would then skip the rest of them. With it, 6,666 rows remain, which makes 34
        // pages.
        fixed = " AND due_date IS NOT NULL";
    } else if (sort == "created_at_desc") {
        key = "created_at", past = "<", order = "DESC";
    } else if (sort == "updated_at_desc") {
        key = "updated_at", past = "<", order = "DESC";
    }
    // SQLite lets WHERE refer to the alias k, so the key expression is written once. The order (k,
    // id) and the continuation test must agree, or rows would be skipped or repeated between
    // pages.
    return "SELECT " + std::string(bare_columns) + ", " + key + " AS k FROM actions WHERE tenant_id = ?1" +
           " AND deleted_at IS NULL" + fixed + " AND (?2 = 0 OR k " + past + " ?3 OR (k = ?3 AND id > ?4))" +
           " ORDER BY k " + order + ", id ASC LIMIT ?5";
}

void bare_paging(benchmark::State& state, char const* sort) {
    auto& s = session_with_actions();
    auto conn = s.conn();
    sqlite3* db = conn.connection().handle();
    std::string const sql = bare_sql(sort);
    sqlite3_stmt* statement = nullptr;
    // Prepared once, outside the timed loop: pages and iterations reuse the same statement by
    // resetting and rebinding it.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        fprintf(stderr, "prepare: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
    std::string const tenant = to_hex(s.tenant_id());
    for (auto _ : state) {
        bool started = false;
        int64_t last_key = 0;
        std::string last_id;
        size_t rows = 0;
        while (true) {
            sqlite3_bind_text(statement, 1, tenant.data(), static_cast<int>(tenant.size()), SQLITE_TRANSIENT);
            // With 0 here the continuation test is true for every row, so the starting values of
            // the key and id have no effect on the first page.
            sqlite3_bind_int(statement, 2, started ? 1 : 0);
            sqlite3_bind_int64(statement, 3, last_key);
            sqlite3_bind_text(statement, 4, last_id.data(), static_cast<int>(last_id.size()), SQLITE_TRANSIENT);
            // One row more than the page holds is asked for, as a sign that another page follows.
            sqlite3_bind_int(statement, 5, page_size + 1);
            int in_page = 0;
            // The step comes before the count test, so after 200 rows a 201st step is still made
            // and its row, if there is one, is left unread. The saved key and id therefore remain
            // those of the 200th row.
            while (sqlite3_step(statement) == SQLITE_ROW && in_page < page_size) {
                ++in_page;
                // Fetching every column as text makes SQLite produce the values; stepping alone
                // would leave that work out. Column 12, the sort key, is read separately below.
                for (int column = 0; column < 12; ++column)
                    (void)sqlite3_column_text(statement, column);
                last_key = sqlite3_column_int64(statement, 12);
                // The text belongs to SQLite and lasts only until the next step or reset, hence
                // the copy into a string.
                last_id = reinterpret_cast<char const*>(sqlite3_column_text(statement, 0));
            }
            // The statement is still busy if the 201st step gave a row, and no longer busy once it
            // has run to its end. On the 50th page of 10,000 rows that step finds nothing, so the
            // walk ends without fetching an empty page.
            bool const more = sqlite3_stmt_busy(statement) && in_page == page_size;
            // SQLite refuses new bindings on a statement that is in mid-run, so this must precede
            // the next page's binds.
            sqlite3_reset(statement);
            rows += in_page;
            started = true;
            if (!more)
                break;
        }
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_finalize(statement);
}
BENCHMARK_CAPTURE(bare_paging, priority_desc, "priority_desc")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bare_paging, due_date_asc, "due_date_asc")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bare_paging, created_at_desc, "created_at_desc")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bare_paging, updated_at_desc, "updated_at_desc")->Unit(benchmark::kMillisecond);

void stats(benchmark::State& state) {
    auto& s = session_with_actions();
    for (auto _ : state) {
        auto answer = s.ok("cmd_plan_action_get_stats");
        benchmark::DoNotOptimize(answer);
    }
    bench::measured_against(state, "bare_stats");
}
BENCHMARK(stats)->Unit(benchmark::kMillisecond);

void bare_stats(benchmark::State& state) {
    auto& s = session_with_actions();
    auto conn = s.conn();
    // A comparison yields 1 or 0 in SQLite, so each sum counts the rows that meet it and one pass
    // over the table gives all thirteen figures. An action due exactly at :now counts in the
    // coming week, not as overdue.
    bench::BareStatement statement(
        conn.connection().handle(),
        "SELECT count(*), sum(status = 'todo'), sum(status = 'in_progress'), sum(status = 'waiting'),"
        " sum(status = 'done'), sum(status = 'cancelled'), sum(priority = 'critical'), sum(priority = 'high'),"
        " sum(priority = 'medium'), sum(priority = 'low'),"
        " sum(due_date IS NOT NULL AND due_date < :now AND status NOT IN ('done', 'cancelled')),"
        " sum(due_date IS NOT NULL AND due_date >= :now AND due_date <= :week_end"
        "     AND status NOT IN ('done', 'cancelled')),"
        " sum(parent_id IS NULL) FROM actions WHERE tenant_id = :thex AND deleted_at IS NULL");
    statement.bind(":thex", to_hex(s.tenant_id()));
    int64_t const now = now_ms();
    statement.bind(":now", now);
    // Seven days in milliseconds (7 x 86,400,000), the unit the due dates are stored in.
    statement.bind(":week_end", now + 604'800'000);
    for (auto _ : state)
        if (statement.run() < 0)
            state.SkipWithError("bare statistics failed");
}
BENCHMARK(bare_stats)->Unit(benchmark::kMillisecond);

} // namespace
