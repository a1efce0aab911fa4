// Workbook versions and templates through the dispatcher on a real encrypted database,
// each against copying the same rows with plain SQL on the session's connection (no JSON,
// no checks), measured in the same run. The copies land in a table of the same encrypted
// file, so they pay what the version pays for storing its rows: page encryption, the
// write-ahead log and its checkpoints (a temporary table lives in memory and pays none):
//   - an automatic version of a 100,000-cell workbook (a cell changes before each one),
//     against copying its cells out into a scratch table;
//   - restoring that version, against putting the cells back from the scratch table;
//   - creating a workbook from the largest template, against inserting its cells and
//     formatting rows.
#include "baseline.h"
#include "tabrio/templates/registry.h"
#include "tabrio_bench_support.h"

namespace {

using namespace varelix;
using namespace varelix::bench;
using nlohmann::json;

// A workbook of 100,000 cells and a scratch table, in the same database file, for the
// plain-SQL copy of its cells.
struct FilledWorkbook {
    testing::SessionFixture session;
    Book book = new_book(session);

    FilledWorkbook() {
        fill_sheet(session, book.sheet, 1'000, 100);
        RawSql(session).exec("CREATE TABLE IF NOT EXISTS bench_cells AS SELECT * FROM tabrio_cells WHERE 0");
    }
    void copy_out(RawSql& raw) const {
        raw.exec("BEGIN");
        raw.exec("DELETE FROM bench_cells");
        raw.exec("INSERT INTO bench_cells SELECT * FROM tabrio_cells WHERE sheet_id = '" + book.sheet + "'");
        raw.exec("COMMIT");
    }
    void copy_back(RawSql& raw) const {
        raw.exec("BEGIN IMMEDIATE");
        raw.exec("DELETE FROM tabrio_cells WHERE sheet_id = '" + book.sheet + "'");
        raw.exec("INSERT INTO tabrio_cells SELECT * FROM bench_cells");
        raw.exec("COMMIT");
    }
};

void auto_version_of_100000_cells(benchmark::State& state) {
    FilledWorkbook workbook;
    auto& s = workbook.session;
    s.ok("cmd_tabrio_auto_snapshot", {{"spreadsheetId", workbook.book.id}});
    int changes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.ok("cmd_tabrio_set_cell", {{"sheetId", workbook.book.sheet},
                                     {"input", {{"row", 0}, {"col", 0}, {"value", std::to_string(++changes)}}}});
        state.ResumeTiming();
        benchmark::DoNotOptimize(s.ok("cmd_tabrio_auto_snapshot", {{"spreadsheetId", workbook.book.id}}));
    }
    measured_against(state, "copy_100000_cells_out");
}
BENCHMARK(auto_version_of_100000_cells)->Unit(benchmark::kMillisecond);

void copy_100000_cells_out(benchmark::State& state) {
    FilledWorkbook workbook;
    RawSql raw(workbook.session);
    for (auto _ : state)
        workbook.copy_out(raw);
}
BENCHMARK(copy_100000_cells_out)->Unit(benchmark::kMillisecond);

void restore_of_100000_cells(benchmark::State& state) {
    FilledWorkbook workbook;
    auto& s = workbook.session;
    std::string version = s.ok("cmd_tabrio_create_snapshot", {{"input", {{"spreadsheet_id", workbook.book.id}}}})["id"];
    for (auto _ : state)
        benchmark::DoNotOptimize(s.ok("cmd_tabrio_restore_snapshot", {{"snapshotId", version}}));
    measured_against(state, "copy_100000_cells_back");
}
BENCHMARK(restore_of_100000_cells)->Unit(benchmark::kMillisecond);

void copy_100000_cells_back(benchmark::State& state) {
    FilledWorkbook workbook;
    RawSql raw(workbook.session);
    workbook.copy_out(raw);
    for (auto _ : state)
        workbook.copy_back(raw);
}
BENCHMARK(copy_100000_cells_back)->Unit(benchmark::kMillisecond);

tabrio::TemplateDefinition largest_template() {
    auto templates = tabrio::template_registry().value();
    auto rows = [](tabrio::TemplateDefinition const& t) {
        size_t count = 0;
        for (auto const& sheet : t.sheets)
            count += sheet.cells.size() + sheet.metadata.size();
        return count;
    };
    return *std::ranges::max_element(templates, {}, rows);
}

void create_from_largest_template(benchmark::State& state) {
    auto largest = largest_template();
    testing::SessionFixture s;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            s.ok("cmd_tabrio_create_from_template", {{"templateId", largest.id}, {"spreadsheetName", "Banc"}}));
    measured_against(state, "insert_largest_template_rows");
}
BENCHMARK(create_from_largest_template)->Unit(benchmark::kMillisecond);

// The template's cells and formatting rows inserted into one sheet in one transaction.
void insert_largest_template_rows(benchmark::State& state) {
    auto largest = largest_template();
    testing::SessionFixture s;
    auto book = new_book(s);
    RawSql raw(s);
    auto tenant = raw.tenant();
    for (auto _ : state) {
        raw.exec("BEGIN IMMEDIATE");
        raw.exec("DELETE FROM tabrio_cells WHERE sheet_id = '" + book.sheet + "'");
        raw.exec("DELETE FROM tabrio_cell_metadata WHERE sheet_id = '" + book.sheet + "'");
        auto* cell = raw.prepare("INSERT INTO tabrio_cells (sheet_id, tenant_id, \"row\", col, value, data_type, "
                                 "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 1, 1)");
        auto* format = raw.prepare("INSERT INTO tabrio_cell_metadata (sheet_id, tenant_id, \"row\", col, "
                                   "bg_color_hex) VALUES (?1, ?2, ?3, ?4, ?5)");
        int64_t row = 0;
        for (auto const& sheet : largest.sheets) {
            for (auto const& template_cell : sheet.cells) {
                bind_text(cell, 1, book.sheet);
                bind_text(cell, 2, tenant);
                sqlite3_bind_int64(cell, 3, row++);
                sqlite3_bind_int64(cell, 4, 0);
                bind_text(cell, 5, template_cell.value);
                bind_text(cell, 6, template_cell.data_type);
                raw.step_done(cell);
            }
            for (auto const& metadata : sheet.metadata) {
                bind_text(format, 1, book.sheet);
                bind_text(format, 2, tenant);
                sqlite3_bind_int64(format, 3, row++);
                sqlite3_bind_int64(format, 4, 1);
                bind_text(format, 5, metadata.bg_color_hex.value_or("#FFFFFF"));
                raw.step_done(format);
            }
        }
        sqlite3_finalize(cell);
        sqlite3_finalize(format);
        raw.exec("COMMIT");
    }
}
BENCHMARK(insert_largest_template_rows)->Unit(benchmark::kMillisecond);

} // namespace
