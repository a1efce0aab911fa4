// A workbook of 1,000,000 cells (50,000 rows of 20 columns, 35 % formulas) going into the
// store and coming back out, as an import and the opening after it do, through the
// dispatcher on a real encrypted database, each against the bare statements doing the same
// writes or reads on the same database in the same run:
//   - written in ten calls of 100,000 cells, each from the JSON text a page sends, so the
//     reading of the call is counted;
//   - every cell read back as its place and text, up to the answer's text as the window
//     bridge sends it.
// Each benchmark ends with the process's resident size (peak and current) as counters.
#include "baseline.h"
#include "ipc/call_body.h"
#include "ipc/dispatcher.h"
#include "tabrio_bench_support.h"

#include <fstream>
#include <sstream>

namespace {

using namespace varelix;
using namespace varelix::bench;
using nlohmann::json;

constexpr int rows = 50'000;
constexpr int cols = 20;
constexpr int slice = 100'000;
constexpr int formula_cols = 7;

// Column letters of the first 20 columns.
std::string column_name(int col) { return std::string(1, static_cast<char>('A' + col)); }

// The text of one cell: numbers in the first 13 columns, formulas of the kinds the issue's
// book holds in the last 7.
std::string cell_value(int row, int col) {
    auto r = std::to_string(row + 1);
    if (col < cols - formula_cols)
        return std::to_string(row * 7 + col * 13 % 1000) + "." + std::to_string((row + col) % 100);
    switch (col - (cols - formula_cols)) {
    case 0:
        return "=A" + r + "*B" + r;
    case 1:
        return "=SUM(C$2:C" + r + ")";
    case 2:
        return "=IF(D" + r + ">100,\"grand\",\"petit\")";
    case 3:
        return "=ROUND($A$1*E" + r + ",2)";
    case 4:
        return row % 10 == 0 ? "=VLOOKUP(F" + r + ",$A$1:$B$50000,2,FALSE)" : "=F" + r + "+1";
    default:
        return "=SUM(A" + r + ":" + column_name(cols - formula_cols - 1) + r + ")";
    }
}

// The JSON texts of the ten calls, as the page's transport writes them: each slice in columns
// (rows, cols, values; every cell a "text" cell, as an import writes them).
std::vector<std::string> slice_texts(std::string const& sheet) {
    std::vector<std::string> texts;
    json rows_of = json::array(), cols_of = json::array(), values = json::array();
    for (int i = 0; i < rows * cols; ++i) {
        rows_of.push_back(i / cols);
        cols_of.push_back(i % cols);
        values.push_back(cell_value(i / cols, i % cols));
        if (values.size() == slice) {
            texts.push_back(
                json{{"sheetId", sheet}, {"cells", {{"rows", rows_of}, {"cols", cols_of}, {"values", values}}}}.dump());
            rows_of = json::array();
            cols_of = json::array();
            values = json::array();
        }
    }
    return texts;
}

// The resident sizes of this process, in MiB, from /proc.
void resident_counters(benchmark::State& state) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        std::istringstream fields(line);
        std::string name;
        double kib = 0;
        fields >> name >> kib;
        if (name == "VmHWM:")
            state.counters["peak_rss_mib"] = kib / 1024;
        if (name == "VmRSS:")
            state.counters["rss_mib"] = kib / 1024;
    }
}

// The peak of the resident size starts again from the current size (each benchmark of this
// program runs in the same process).
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void empty_sheet(testing::SessionFixture& s, std::string const& sheet) {
    RawSql raw(s);
    raw.exec("DELETE FROM tabrio_cells WHERE sheet_id = '" + sheet + "'");
}

void write_1000000_cells_in_slices(benchmark::State& state) {
    reset_peak();
    testing::SessionFixture s;
    auto book = new_book(s);
    auto texts = slice_texts(book.sheet);
    for (auto _ : state) {
        for (auto const& text : texts) {
            auto body = parse_call_body(text);
            if (!body)
                die("body", nullptr);
            auto outcome = testing::answered_call(s.app(), "cmd_tabrio_set_cells_batch", std::move(*body));
            if (outcome.kind != InvokeOutcome::Kind::Ok)
                die("set_cells_batch", nullptr);
            benchmark::DoNotOptimize(wire_answer_text(std::move(outcome), "cmd_tabrio_set_cells_batch"));
        }
        state.PauseTiming();
        empty_sheet(s, book.sheet);
        state.ResumeTiming();
    }
    resident_counters(state);
    measured_against(state, "bare_write_1000000_cells_in_slices");
}
BENCHMARK(write_1000000_cells_in_slices)->Unit(benchmark::kMillisecond)->Iterations(3);

void bare_write_1000000_cells_in_slices(benchmark::State& state) {
    reset_peak();
    testing::SessionFixture s;
    auto book = new_book(s);
    std::vector<std::string> values;
    values.reserve(rows * cols);
    for (int i = 0; i < rows * cols; ++i)
        values.push_back(cell_value(i / cols, i % cols));
    RawSql raw(s);
    auto tenant = raw.tenant();
    for (auto _ : state) {
        auto* upsert = raw.prepare(
            "INSERT INTO tabrio_cells (sheet_id, tenant_id, \"row\", col, value, formatted_value, data_type, "
            "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, NULL, 'text', ?6, ?6) ON CONFLICT(sheet_id, "
            "\"row\", col) DO UPDATE SET value = excluded.value, data_type = excluded.data_type, "
            "updated_at = excluded.updated_at");
        for (int from = 0; from < rows * cols; from += slice) {
            raw.exec("BEGIN");
            for (int i = from; i < from + slice; ++i) {
                bind_text(upsert, 1, book.sheet);
                bind_text(upsert, 2, tenant);
                sqlite3_bind_int64(upsert, 3, i / cols);
                sqlite3_bind_int64(upsert, 4, i % cols);
                bind_text(upsert, 5, values[i]);
                sqlite3_bind_int64(upsert, 6, 1);
                raw.step_done(upsert);
            }
            raw.exec("UPDATE tabrio_spreadsheets SET updated_at = 1 WHERE id = '" + book.id + "'");
            raw.exec("COMMIT");
        }
        sqlite3_finalize(upsert);
        state.PauseTiming();
        empty_sheet(s, book.sheet);
        state.ResumeTiming();
    }
    resident_counters(state);
}
BENCHMARK(bare_write_1000000_cells_in_slices)->Unit(benchmark::kMillisecond)->Iterations(3);

// The book written once through the commands.
void fill_book(testing::SessionFixture& s, Book const& book) {
    for (auto const& text : slice_texts(book.sheet)) {
        auto body = parse_call_body(text);
        if (!body || testing::answered_call(s.app(), "cmd_tabrio_set_cells_batch", std::move(*body)).kind !=
                         InvokeOutcome::Kind::Ok)
            die("fill", nullptr);
    }
}

void read_1000000_cell_texts(benchmark::State& state) {
    reset_peak();
    testing::SessionFixture s;
    auto book = new_book(s);
    fill_book(s, book);
    auto text = json{{"sheetId", book.sheet}, {"range", nullptr}, {"textsOnly", true}}.dump();
    for (auto _ : state) {
        auto body = parse_call_body(text);
        auto outcome = testing::answered_call(s.app(), "cmd_tabrio_list_cells", std::move(*body));
        if (outcome.kind != InvokeOutcome::Kind::Ok)
            die("list_cells", nullptr);
        benchmark::DoNotOptimize(wire_answer_text(std::move(outcome), "cmd_tabrio_list_cells"));
    }
    resident_counters(state);
    measured_against(state, "bare_read_1000000_cell_texts");
}
BENCHMARK(read_1000000_cell_texts)->Unit(benchmark::kMillisecond);

void bare_read_1000000_cell_texts(benchmark::State& state) {
    reset_peak();
    testing::SessionFixture s;
    auto book = new_book(s);
    fill_book(s, book);
    RawSql raw(s);
    for (auto _ : state) {
        auto* select = raw.prepare("SELECT \"row\", col, value FROM tabrio_cells WHERE sheet_id = ?1 AND "
                                   "tenant_id = ?2 ORDER BY \"row\" ASC, col ASC");
        bind_text(select, 1, book.sheet);
        bind_text(select, 2, raw.tenant());
        int64_t checksum = 0;
        while (sqlite3_step(select) == SQLITE_ROW)
            checksum += sqlite3_column_int64(select, 0) + sqlite3_column_int64(select, 1) +
                        sqlite3_column_bytes(select, 2);
        sqlite3_finalize(select);
        benchmark::DoNotOptimize(checksum);
    }
    resident_counters(state);
}
BENCHMARK(bare_read_1000000_cell_texts)->Unit(benchmark::kMillisecond);

} // namespace
