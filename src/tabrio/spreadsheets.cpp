// Workbook rows (see spreadsheets.h).
#include "tabrio/spreadsheets.h"

#include "core/ids.h"
#include "core/time.h"
#include "db/sql_text.h"
#include "tabrio/queries.h"
#include "tabrio/rules.h"
#include "tabrio/sheets.h"
#include "tabrio/tabrio_error.h"
#include "tabrio/joined_transaction.h"

namespace varelix::tabrio {

namespace {

// Creates, opens, lists, changes and deletes a tenant's workbooks. Creation writes the workbook
// and its first sheet in one transaction, and opening combines the row with its sheets and then
// stamps the time of opening. Changes are merged in memory: the stored row is loaded, the patch is
// laid over it, and name and description are written back together. Opening and changing share one
// plain row loader, so loading a workbook in order to change it does not count as opening it.
constexpr std::string_view insert_spreadsheet_sql =
    "INSERT INTO tabrio_spreadsheets (id, tenant_id, name, description, created_at, updated_at) "
    "VALUES (:id, :thex, :name, :description, :now, :now)";

// The position is a literal 0, which is what the next-position query in tabrio_create_sheet would
// give for a workbook without sheets, so neither that query nor the workbook count is needed.
constexpr std::string_view insert_first_sheet_sql =
    "INSERT INTO tabrio_sheets (id, spreadsheet_id, tenant_id, name, order_index, row_count, col_count, "
    "created_at, updated_at) VALUES (:id, :spreadsheet_id, :thex, :name, 0, :rows, :cols, :now, :now)";

constexpr auto load_spreadsheet_sql =
    db::sql_concat("SELECT ", spreadsheet_columns, " FROM tabrio_spreadsheets WHERE id = :id AND tenant_id = :thex");

// Leaves updated_at alone, so merely opening a workbook does not move it up the list, which sorts
// on that column.
constexpr std::string_view stamp_opened_sql =
    "UPDATE tabrio_spreadsheets SET last_opened_at = :now WHERE id = :id AND tenant_id = :thex";

constexpr auto list_spreadsheets_sql = db::sql_concat(
    "SELECT ", spreadsheet_columns, " FROM tabrio_spreadsheets WHERE tenant_id = :thex ORDER BY updated_at DESC");

// Writes both columns each time, so the caller must bind the stored value for whichever one the
// patch leaves unchanged.
constexpr std::string_view update_spreadsheet_sql =
    "UPDATE tabrio_spreadsheets SET name = :name, description = :description, updated_at = :now "
    "WHERE id = :id AND tenant_id = :thex";

constexpr std::string_view delete_spreadsheet_sql =
    "DELETE FROM tabrio_spreadsheets WHERE id = :id AND tenant_id = :thex";

} // namespace

std::expected<Spreadsheet, CommandError> tabrio_create_spreadsheet(db::TenantScopedConn& conn,
                                                                   SpreadsheetInput const& input) {
    // Checked before the transaction opens, so a refused name costs no database work.
    auto name = checked_workbook_name(input.name);
    if (!name)
        return std::unexpected(name.error());
    Spreadsheet spreadsheet;
    spreadsheet.id = new_id();
    spreadsheet.name = std::move(*name);
    spreadsheet.description = input.description;
    auto sheet_id = new_id();
    // One clock reading serves both fields here and, through :now, the timestamps of the first
    // sheet too.
    spreadsheet.created_at = spreadsheet.updated_at = now_ms();

    // A workbook must never exist without a sheet: both rows commit together or not at all.
    auto transaction = JoinedTransaction::open(conn);
    if (!transaction)
        return db_failure(transaction);
    auto workbook = run_write(conn, insert_spreadsheet_sql,
                              {{":id", spreadsheet.id},
                               {":name", spreadsheet.name},
                               {":description", spreadsheet.description},
                               {":now", spreadsheet.created_at}});
    if (!workbook)
        return std::unexpected(workbook.error());
    // Comes second because the sheet row refers to the workbook id inserted just above. Neither
    // insert sets active_sheet_id.
    auto sheet = run_write(conn, insert_first_sheet_sql,
                           {{":id", sheet_id},
                            {":spreadsheet_id", spreadsheet.id},
                            {":name", FIRST_SHEET_NAME},
                            {":rows", FIRST_SHEET_ROWS},
                            {":cols", FIRST_SHEET_COLS},
                            {":now", spreadsheet.created_at}});
    if (!sheet)
        return std::unexpected(sheet.error());
    if (auto committed = transaction->commit(); !committed)
        return db_failure(committed);
    return spreadsheet;
}

// Reports a missing row as an empty optional and leaves its meaning to the caller:
// tabrio_get_spreadsheet passes the absence on as a normal answer, while tabrio_update_spreadsheet
// turns it into a not-found error.
std::expected<std::optional<Spreadsheet>, CommandError> load_spreadsheet_row(db::TenantScopedConn& conn,
                                                                             std::string_view id) {
    return query_record<Spreadsheet>(conn, load_spreadsheet_sql, {{":id", id}}, spreadsheet_from_row);
}

std::expected<std::optional<SpreadsheetWithSheets>, CommandError> tabrio_get_spreadsheet(db::TenantScopedConn& conn,
                                                                                         std::string_view id) {
    if (id.empty())
        return std::unexpected(tabrio_error(TabrioError::EmptyId));
    auto opened_at = now_ms();
    auto row = load_spreadsheet_row(conn, id);
    if (!row)
        return std::unexpected(row.error());
    // Returns before the stamp, so an unknown id causes no write.
    if (!*row)
        return std::optional<SpreadsheetWithSheets>{};
    auto sheets = tabrio_list_sheets(conn, id);
    if (!sheets)
        return std::unexpected(sheets.error());
    // The stamp is a courtesy to the list's "recently opened": its failure must not fail
    // the read.
    (void)conn.execute(stamp_opened_sql, {{":now", opened_at}, {":id", id}});
    SpreadsheetWithSheets found{std::move(**row), std::move(*sheets)};
    // The row was read before the stamp, so it still holds the previous opening time. This puts in
    // the new one, and does so even when the stamp failed.
    found.spreadsheet.last_opened_at = opened_at;
    return std::optional<SpreadsheetWithSheets>(std::move(found));
}

std::expected<std::vector<Spreadsheet>, CommandError> tabrio_list_spreadsheets(db::TenantScopedConn& conn) {
    return query_records<Spreadsheet>(conn, list_spreadsheets_sql, {}, spreadsheet_from_row);
}

std::expected<Spreadsheet, CommandError> tabrio_update_spreadsheet(db::TenantScopedConn& conn, std::string_view id,
                                                                   SpreadsheetPatch const& patch) {
    if (id.empty())
        return std::unexpected(tabrio_error(TabrioError::EmptyId));
    // The name is checked before the row is loaded, so a bad name is reported even when the
    // workbook does not exist.
    std::optional<std::string> new_name;
    if (patch.name) {
        auto checked = checked_workbook_name(*patch.name);
        if (!checked)
            return std::unexpected(checked.error());
        new_name = std::move(*checked);
    }
    auto stored = load_spreadsheet_row(conn, id);
    if (!stored)
        return std::unexpected(stored.error());
    if (!*stored)
        return std::unexpected(not_found_id(id));
    auto spreadsheet = std::move(**stored);
    // A patch that changes neither field returns the stored row without a write, so updated_at
    // stays as it was. A name equal to the stored one is still written and does move it.
    if (!new_name && patch.description.leaves())
        return spreadsheet;

    if (new_name)
        spreadsheet.name = std::move(*new_name);
    // The description has three outcomes. With "Q1" stored, a patch that leaves it keeps "Q1", one
    // that sets "Q2" stores "Q2", and one that does neither stores null.
    if (!patch.description.leaves())
        spreadsheet.description =
            patch.description.sets() ? std::optional<std::string>(patch.description.value) : std::nullopt;
    spreadsheet.updated_at = now_ms();
    auto changed = run_write(conn, update_spreadsheet_sql,
                             {{":name", spreadsheet.name},
                              {":description", spreadsheet.description},
                              {":now", spreadsheet.updated_at},
                              {":id", id}});
    if (!changed)
        return std::unexpected(changed.error());
    // The load and the update are separate statements, so the row can vanish between them. Zero
    // changed rows catches that, and the merged copy is not returned as if it had been saved.
    if (*changed == 0)
        return std::unexpected(not_found_id(id));
    return spreadsheet;
}

std::expected<void, CommandError> tabrio_delete_spreadsheet(db::TenantScopedConn& conn, std::string_view id) {
    if (id.empty())
        return std::unexpected(tabrio_error(TabrioError::EmptyId));
    auto deleted = run_write(conn, delete_spreadsheet_sql, {{":id", id}});
    if (!deleted)
        return std::unexpected(deleted.error());
    // A second delete of the same id ends here with not found, unlike tabrio_delete_setting, where
    // removing something absent succeeds.
    if (*deleted == 0)
        return std::unexpected(not_found_id(id));
    return {};
}

} // namespace varelix::tabrio
