// Spreadsheet store benchmarks through the dispatcher on a real encrypted database, each
// against its baseline measured in the same run: the same statements run directly on the
// SQLCipher connection with the C API (no JSON, no dispatcher, no checks).
//   - a batch of 100,000 cells in one call;
//   - inserting a row at the top of a sheet of 1,000,000 cells;
//   - listing the cells of a sheet of 100,000 cells, to the answer's text.
#include "baseline.h"
#include "ipc/dispatcher.h"
#include "tabrio_bench_support.h"

namespace {

using namespace varelix;
using namespace varelix::bench;
using nlohmann::json;

// Shared by both batch benchmarks so that they write the same cells: 1,000 rows of 100 columns.
// Cell 12,345 lands in row 123, column 45.
constexpr int batch_cell_count = 100'000;

// The arguments are built before timing starts. The sheet is not emptied between iterations, so
// the first call meets an empty sheet and later ones write over the same cells. The values carry a
// space on each side, whereas the bare loop binds them without.
void batch_of_100000_cells(benchmark::State& state) {
    testing::SessionFixture s;
    auto book = new_book(s);
    json cells = json::array();
    for (int i = 0; i < batch_cell_count; ++i)
        cells.push_back({{"row", i / 100}, {"col", i % 100}, {"value", " valeur " + std::to_string(i) + " "}});
    json args = {{"sheetId", book.sheet}, {"cells", cells}};
    for (auto _ : state)
        benchmark::DoNotOptimize(s.ok("cmd_tabrio_set_cells_batch", args));
    measured_against(state, "bare_batch_of_100000_cells");
}
BENCHMARK(batch_of_100000_cells)->Unit(benchmark::kMillisecond);

void bare_batch_of_100000_cells(benchmark::State& state) {
    testing::SessionFixture s;
    auto book = new_book(s);
    RawSql raw(s);
    auto tenant = raw.tenant();
    for (auto _ : state) {
        // All 100,000 upserts share one transaction, so each iteration pays for a single commit.
        raw.exec("BEGIN");
        // The first iteration inserts, and later ones take the conflict branch on (sheet_id, row,
        // col), which leaves created_at as it was. Preparing inside the loop counts the
        // statement's compilation as well.
        auto* upsert = raw.prepare(
            "INSERT INTO tabrio_cells (sheet_id, tenant_id, \"row\", col, value, formatted_value, data_type, "
            "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, NULL, 'text', ?6, ?6) ON CONFLICT(sheet_id, "
            "\"row\", col) DO UPDATE SET value = excluded.value, data_type = excluded.data_type, "
            "updated_at = excluded.updated_at");
        for (int i = 0; i < batch_cell_count; ++i) {
            bind_text(upsert, 1, book.sheet);
            bind_text(upsert, 2, tenant);
            sqlite3_bind_int64(upsert, 3, i / 100);
            sqlite3_bind_int64(upsert, 4, i % 100);
            bind_text(upsert, 5, "valeur " + std::to_string(i));
            sqlite3_bind_int64(upsert, 6, 1);
            raw.step_done(upsert);
        }
        sqlite3_finalize(upsert);
        raw.exec("UPDATE tabrio_spreadsheets SET updated_at = 1 WHERE id = '" + book.id + "'");
        raw.exec("COMMIT");
    }
}
BENCHMARK(bare_batch_of_100000_cells)->Unit(benchmark::kMillisecond);

void insert_row_at_top_of_1000000_cells(benchmark::State& state) {
    testing::SessionFixture s;
    auto book = new_book(s);
    fill_sheet(s, book.sheet, 10'000, 100);
    json args = {
        {"input", {{"sheet_id", book.sheet}, {"axis", "row"}, {"mode", "insert"}, {"index", 0}, {"count", 1}}}};
    // Each iteration inserts one more row at the top and nothing is put back: the number of filled
    // cells stays at 1,000,000 while they move down a row every time.
    for (auto _ : state)
        benchmark::DoNotOptimize(s.ok("cmd_tabrio_apply_structural_change", args));
    measured_against(state, "bare_insert_row_at_top_of_1000000_cells");
}
BENCHMARK(insert_row_at_top_of_1000000_cells)->Unit(benchmark::kMillisecond);

void bare_insert_row_at_top_of_1000000_cells(benchmark::State& state) {
    testing::SessionFixture s;
    auto book = new_book(s);
    fill_sheet(s, book.sheet, 10'000, 100);
    RawSql raw(s);
    auto where = " WHERE sheet_id = '" + book.sheet + "' AND tenant_id = '" + raw.tenant() + "'";
    // Last occupied row of the freshly filled sheet, rows counting from 0. It must grow with each
    // inserted row, because the parking distance below is computed from it.
    int64_t highest = 9'999;
    for (auto _ : state) {
        // IMMEDIATE takes the write lock at once, before the two MAX reads, so the transaction
        // never has to turn from reader into writer.
        raw.exec("BEGIN IMMEDIATE");
        for (auto const* table : {"tabrio_cells", "tabrio_cell_metadata"}) {
            // Run for its cost: the value is not read, since highest already holds it.
            auto* max_row = raw.prepare(std::string("SELECT MAX(\"row\") FROM ") + table + where);
            if (sqlite3_step(max_row) != SQLITE_ROW)
                die("max", raw.handle());
            sqlite3_finalize(max_row);
        }
        // Adding 1 directly could land a row on a neighbour that has not moved yet, and the cells
        // are unique by sheet, row and column. So the rows are first parked beyond every old and
        // new position, then brought back one lower than they were. With highest = 9,999 the
        // distance is 10,001: rows 0 to 9,999 go to 10,001 to 20,000, then return as 1 to 10,000.
        // A distance of highest + 1 would let the parked range touch the last destination.
        auto park = std::to_string(highest + 2);
        for (auto const* table : {"tabrio_cells", "tabrio_cell_metadata"}) {
            raw.exec(std::string("UPDATE ") + table + " SET \"row\" = \"row\" + " + park + where + " AND \"row\" >= 0");
            raw.exec(std::string("UPDATE ") + table + " SET \"row\" = \"row\" - " + park + " + 1" + where +
                     " AND \"row\" >= " + park);
        }
        raw.exec("UPDATE tabrio_sheets SET row_count = row_count + 1, updated_at = 1 WHERE id = '" + book.sheet + "'");
        raw.exec("COMMIT");
        // Keeps the count in step with the table: the second iteration parks by 10,002.
        ++highest;
    }
}
BENCHMARK(bare_insert_row_at_top_of_1000000_cells)->Unit(benchmark::kMillisecond);

// A sheet of 100,000 cells listed by the command, with `extra` among its arguments, up to
// the text the page receives, as the window bridge writes it.
void list_100000_cell_sheet(benchmark::State& state, json extra, char const* baseline) {
    testing::SessionFixture s;
    auto book = new_book(s);
    fill_sheet(s, book.sheet, 1'000, 100);
    json args = std::move(extra);
    // The sheet id is added last, to whatever options the caller passed; an empty object lists the
    // cells with no option set.
    args["sheetId"] = book.sheet;
    // The whole outcome of the call is needed here, because turning it into the answer's text is
    // part of what is timed.
    for (auto _ : state)
        benchmark::DoNotOptimize(wire_answer_text(s.call("cmd_tabrio_list_cells", args), "cmd_tabrio_list_cells"));
    measured_against(state, baseline);
}

// The same sheet read by the bare statement selecting `columns`, each column's integer or
// length summed.
void bare_list_100000_cell_sheet(benchmark::State& state, std::string const& columns) {
    // The column list is spliced into the SQL as it stands, so callers pass SQL with "row" already
    // quoted. The ORDER BY is fixed, whichever columns are chosen.
    testing::SessionFixture s;
    auto book = new_book(s);
    fill_sheet(s, book.sheet, 1'000, 100);
    RawSql raw(s);
    for (auto _ : state) {
        auto* select = raw.prepare("SELECT " + columns + " FROM tabrio_cells WHERE sheet_id = ?1 AND tenant_id = ?2 "
                                   "ORDER BY \"row\" ASC, col ASC");
        bind_text(select, 1, book.sheet);
        bind_text(select, 2, raw.tenant());
        int64_t checksum = 0;
        while (sqlite3_step(select) == SQLITE_ROW) {
            // Taking the column count from the statement lets one loop serve both the eight-column
            // and the three-column reading. An integer adds its value, a text its length in bytes
            // and a NULL adds 0. Touching each value this way keeps the read from being reduced to
            // bare stepping.
            for (int column = 0; column < sqlite3_column_count(select); ++column)
                checksum += sqlite3_column_type(select, column) == SQLITE_INTEGER ? sqlite3_column_int64(select, column)
                                                                                   : sqlite3_column_bytes(select, column);
        }
        sqlite3_finalize(select);
        benchmark::DoNotOptimize(checksum);
    }
}

void list_cells_of_100000_cell_sheet(benchmark::State& state) {
    list_100000_cell_sheet(state, json::object(), "bare_list_cells_of_100000_cell_sheet");
}
BENCHMARK(list_cells_of_100000_cell_sheet)->Unit(benchmark::kMillisecond);

// The eight columns of a full cell, to stand against the listing called without options.
void bare_list_cells_of_100000_cell_sheet(benchmark::State& state) {
    bare_list_100000_cell_sheet(state, "sheet_id, \"row\", col, value, formatted_value, data_type, created_at, updated_at");
}
BENCHMARK(bare_list_cells_of_100000_cell_sheet)->Unit(benchmark::kMillisecond);

// What an opening workbook reads: each cell's place and text.
void list_cell_texts_of_100000_cell_sheet(benchmark::State& state) {
    list_100000_cell_sheet(state, {{"textsOnly", true}}, "bare_list_cell_texts_of_100000_cell_sheet");
}
BENCHMARK(list_cell_texts_of_100000_cell_sheet)->Unit(benchmark::kMillisecond);

// Only the three columns that place and text need, so this baseline is lighter than the full one
// and the two listings must not swap theirs.
void bare_list_cell_texts_of_100000_cell_sheet(benchmark::State& state) {
    bare_list_100000_cell_sheet(state, "\"row\", col, value");
}
BENCHMARK(bare_list_cell_texts_of_100000_cell_sheet)->Unit(benchmark::kMillisecond);

} // namespace
