// Workbook versions and templates through the dispatcher on a real encrypted database,
// each against copying the same rows with plain SQL on the same connection in the same
// run (no JSON, no checks). Reported per benchmark: the command's time, `baseline_ms` and
// `ratio` (command / baseline).
//   - an automatic version of a 100,000-cell workbook (a cell changes before each one);
//   - restoring that version;
//   - creating a workbook from the largest template.
#include "tabrio/templates/registry.h"
#include "tabrio_bench_support.h"

namespace {

using namespace varelix;
using namespace varelix::bench;
using nlohmann::json;

// Copies the sheet's cells into a scratch table and back out of it: what a version and a
// restore do with the rows, in plain SQL.
class CellCopy {
public:
    CellCopy(testing::SessionFixture& s, std::string sheet) : m_raw(s), m_sheet(std::move(sheet)) {
        m_raw.exec("CREATE TEMP TABLE IF NOT EXISTS bench_cells AS SELECT * FROM tabrio_cells WHERE 0");
    }
    void copy_out() {
        m_raw.exec("BEGIN");
        m_raw.exec("DELETE FROM bench_cells");
        m_raw.exec("INSERT INTO bench_cells SELECT * FROM tabrio_cells WHERE sheet_id = '" + m_sheet + "'");
        m_raw.exec("COMMIT");
    }
    void copy_back() {
        m_raw.exec("BEGIN IMMEDIATE");
        m_raw.exec("DELETE FROM tabrio_cells WHERE sheet_id = '" + m_sheet + "'");
        m_raw.exec("INSERT INTO tabrio_cells SELECT * FROM bench_cells");
        m_raw.exec("COMMIT");
    }

private:
    RawSql m_raw;
    std::string m_sheet;
};

void auto_version_of_100000_cells(benchmark::State& state) {
    testing::SessionFixture s;
    auto book = new_book(s);
    fill_sheet(s, book.sheet, 1'000, 100);
    s.ok("cmd_tabrio_auto_snapshot", {{"spreadsheetId", book.id}});
    CellCopy baseline(s, book.sheet);
    double command_total = 0, baseline_total = 0;
    int changes = 0;
    for (auto _ : state) {
        s.ok("cmd_tabrio_set_cell", {{"sheetId", book.sheet}, {"input", {{"row", 0}, {"col", 0}, {"value", std::to_string(++changes)}}}});
        auto command = seconds_of([&] { benchmark::DoNotOptimize(s.ok("cmd_tabrio_auto_snapshot", {{"spreadsheetId", book.id}})); });
        state.SetIterationTime(command);
        command_total += command;
        baseline_total += seconds_of([&] { baseline.copy_out(); });
    }
    report(state, command_total, baseline_total);
}
BENCHMARK(auto_version_of_100000_cells)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void restore_of_100000_cells(benchmark::State& state) {
    testing::SessionFixture s;
    auto book = new_book(s);
    fill_sheet(s, book.sheet, 1'000, 100);
    std::string version = s.ok("cmd_tabrio_create_snapshot", {{"input", {{"spreadsheet_id", book.id}}}})["id"];
    CellCopy baseline(s, book.sheet);
    baseline.copy_out();
    double command_total = 0, baseline_total = 0;
    for (auto _ : state) {
        auto command = seconds_of([&] { benchmark::DoNotOptimize(s.ok("cmd_tabrio_restore_snapshot", {{"snapshotId", version}})); });
        state.SetIterationTime(command);
        command_total += command;
        baseline_total += seconds_of([&] { baseline.copy_back(); });
    }
    report(state, command_total, baseline_total);
}
BENCHMARK(restore_of_100000_cells)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void create_from_largest_template(benchmark::State& state) {
    auto templates = tabrio::template_registry().value();
    auto cell_count = [](tabrio::TemplateDefinition const& t) {
        size_t cells = 0;
        for (auto const& sheet : t.sheets)
            cells += sheet.cells.size() + sheet.metadata.size();
        return cells;
    };
    auto const& largest = *std::ranges::max_element(templates, {}, cell_count);
    testing::SessionFixture s;
    auto baseline_book = new_book(s);
    double command_total = 0, baseline_total = 0;
    for (auto _ : state) {
        auto command = seconds_of([&] {
            benchmark::DoNotOptimize(
                s.ok("cmd_tabrio_create_from_template", {{"templateId", largest.id}, {"spreadsheetName", "Banc"}}));
        });
        state.SetIterationTime(command);
        command_total += command;
        baseline_total += seconds_of([&] {
            RawSql raw(s);
            auto tenant = raw.tenant();
            raw.exec("BEGIN IMMEDIATE");
            raw.exec("DELETE FROM tabrio_cells WHERE sheet_id = '" + baseline_book.sheet + "'");
            raw.exec("DELETE FROM tabrio_cell_metadata WHERE sheet_id = '" + baseline_book.sheet + "'");
            auto* cell = raw.prepare("INSERT INTO tabrio_cells (sheet_id, tenant_id, \"row\", col, value, data_type, "
                                     "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 1, 1)");
            auto* format = raw.prepare("INSERT INTO tabrio_cell_metadata (sheet_id, tenant_id, \"row\", col, "
                                       "bg_color_hex) VALUES (?1, ?2, ?3, ?4, ?5)");
            int64_t row = 0;
            for (auto const& sheet : largest.sheets) {
                for (auto const& template_cell : sheet.cells) {
                    bind_text(cell, 1, baseline_book.sheet);
                    bind_text(cell, 2, tenant);
                    sqlite3_bind_int64(cell, 3, row++);
                    sqlite3_bind_int64(cell, 4, 0);
                    bind_text(cell, 5, template_cell.value);
                    bind_text(cell, 6, template_cell.data_type);
                    raw.step_done(cell);
                }
                for (auto const& metadata : sheet.metadata) {
                    bind_text(format, 1, baseline_book.sheet);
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
        });
    }
    report(state, command_total, baseline_total);
}
BENCHMARK(create_from_largest_template)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
