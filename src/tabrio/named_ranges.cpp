// Named ranges (see named_ranges.h).
#include "tabrio/named_ranges.h"

#include "core/ids.h"
#include "core/time.h"
#include "core/unicode_text.h"
#include "db/sql_text.h"
#include "tabrio/queries.h"
#include "tabrio/rules.h"
#include "tabrio/tabrio_error.h"

namespace varelix::tabrio {

namespace {

// Stores and resolves named ranges under one pattern: check the input, open a write transaction,
// check against stored rows, write, commit. Create and update share the free-name check and the
// translation of write errors, so a clash reads the same whether the query or the unique index
// finds it. Delete is a single statement and needs no explicit transaction, while list and resolve
// only read. Statements filter on the tenant, so a row of another tenant looks the same as one
// that does not exist.
constexpr std::string_view count_spreadsheet_sql =
    "SELECT COUNT(*) FROM tabrio_spreadsheets WHERE id = :spreadsheet_id AND tenant_id = :thex";

// Matching the workbook as well as the id means a sheet of another workbook counts as 0 and is
// refused as not found.
constexpr std::string_view sheet_belongs_to_spreadsheet_sql =
    "SELECT COUNT(*) FROM tabrio_sheets WHERE id = :sheet_id AND spreadsheet_id = :spreadsheet_id "
    "AND tenant_id = :thex";

// Accepted names are ASCII, so NOCASE is exactly the formulas' case-insensitive match.
constexpr std::string_view name_taken_sql =
    "SELECT COUNT(*) FROM tabrio_named_ranges WHERE tenant_id = :thex AND spreadsheet_id = :spreadsheet_id "
    "AND name = :name COLLATE NOCASE AND id <> :id";

constexpr std::string_view insert_named_range_sql =
    "INSERT INTO tabrio_named_ranges (id, tenant_id, spreadsheet_id, sheet_id, name, range_ref, description, "
    "created_at, updated_at) VALUES (:id, :thex, :spreadsheet_id, :sheet_id, :name, :range_ref, :description, "
    ":now, :now)";

constexpr auto list_named_ranges_sql = db::sql_concat(
    "SELECT ", named_range_columns,
    " FROM tabrio_named_ranges WHERE tenant_id = :thex AND spreadsheet_id = :spreadsheet_id ORDER BY name ASC");

constexpr auto load_named_range_sql =
    db::sql_concat("SELECT ", named_range_columns, " FROM tabrio_named_ranges WHERE id = :id AND tenant_id = :thex");

// The workbook and sheet of a range are not among the columns set, so an update cannot move a
// range elsewhere.
constexpr std::string_view update_named_range_sql =
    "UPDATE tabrio_named_ranges SET name = :name, range_ref = :range_ref, description = :description, "
    "updated_at = :now WHERE id = :id AND tenant_id = :thex";

constexpr std::string_view delete_named_range_sql =
    "DELETE FROM tabrio_named_ranges WHERE id = :id AND tenant_id = :thex";

// The sheet scope plays no part in the lookup: a range tied to one sheet is found by workbook and
// name like any other.
constexpr std::string_view resolve_named_range_sql =
    "SELECT range_ref FROM tabrio_named_ranges WHERE spreadsheet_id = :spreadsheet_id AND tenant_id = :thex "
    "AND name = :name LIMIT 1";

CommandError name_exists(std::string_view name) { return tabrio_error(TabrioError::RangeNameExists, name); }

// A unique-index failure is the same refusal as the case-insensitive check.
CommandError write_failure(CommandError error, std::string_view name) {
    // The case is recognised by the word in the database's message text; if that wording changed,
    // callers would get the plain DatabaseError instead.
    if (error.kind == CommandError::Kind::DatabaseError && error.message.find("UNIQUE") != std::string::npos)
        return name_exists(name);
    return error;
}

// Counts the rows holding the name in any letter case, leaving out own_id. On update this lets
// "Total" become "TOTAL": the only match is the range itself, so the count is 0. On create the id
// is fresh and excludes nothing. The answer holds only while the caller keeps its write
// transaction open.
std::expected<void, CommandError> require_free_name(db::TenantScopedConn& conn, std::string_view spreadsheet_id,
                                                    std::string_view name, std::string_view own_id) {
    auto taken =
        count_rows(conn, name_taken_sql, {{":spreadsheet_id", spreadsheet_id}, {":name", name}, {":id", own_id}});
    if (!taken)
        return std::unexpected(taken.error());
    if (*taken > 0)
        return std::unexpected(name_exists(name));
    return {};
}

// Confirms that the workbook exists and, for a sheet-scoped range, that the sheet is part of it.
// The workbook is checked first, so when both ids are unknown the error names the workbook. A
// range without a sheet id belongs to the whole workbook and needs no second query.
std::expected<void, CommandError> require_owner(db::TenantScopedConn& conn, NamedRangeInput const& input) {
    auto workbooks = count_rows(conn, count_spreadsheet_sql, {{":spreadsheet_id", input.spreadsheet_id}});
    if (!workbooks)
        return std::unexpected(workbooks.error());
    if (*workbooks == 0)
        return std::unexpected(tabrio_error(TabrioError::SpreadsheetNotFound, input.spreadsheet_id));
    if (!input.sheet_id)
        return {};
    auto sheets = count_rows(conn, sheet_belongs_to_spreadsheet_sql,
                             {{":sheet_id", *input.sheet_id}, {":spreadsheet_id", input.spreadsheet_id}});
    if (!sheets)
        return std::unexpected(sheets.error());
    if (*sheets == 0)
        return std::unexpected(tabrio_error(TabrioError::SheetNotFound, *input.sheet_id));
    return {};
}

} // namespace

std::expected<NamedRange, CommandError> tabrio_create_named_range(db::TenantScopedConn& conn,
                                                                  NamedRangeInput const& input) {
    // Input rules run before the transaction begins, so malformed input never takes the write
    // lock.
    if (auto ok = validate_named_range_name(input.name); !ok)
        return std::unexpected(ok.error());
    if (auto ok = validate_range_ref(input.range_ref); !ok)
        return std::unexpected(ok.error());
    if (input.spreadsheet_id.empty())
        return std::unexpected(tabrio_error(TabrioError::EmptySpreadsheetId));

    NamedRange range;
    range.id = new_id();
    range.spreadsheet_id = input.spreadsheet_id;
    range.sheet_id = input.sheet_id;
    // Trimmed once here, so the free-name check, the insert and the returned record all use the
    // same text: " Total " is checked and stored as "Total".
    range.name = trim_white_space(input.name);
    range.range_ref = trim_white_space(input.range_ref);
    range.description = input.description;
    // One reading of the clock serves both times; the insert likewise binds :now to both columns,
    // so the returned record agrees with the row.
    range.created_at = range.updated_at = now_ms();

    // Immediate takes the write lock at the start rather than at the first write, so no other
    // connection can add the same name or remove the workbook between the checks and the insert.
    // Each early return below drops the transaction uncommitted.
    auto transaction = conn.transaction(db::TransactionKind::Immediate);
    if (!transaction)
        return db_failure(transaction);
    if (auto ok = require_owner(conn, input); !ok)
        return std::unexpected(ok.error());
    if (auto ok = require_free_name(conn, range.spreadsheet_id, range.name, range.id); !ok)
        return std::unexpected(ok.error());
    auto inserted = run_write(conn, insert_named_range_sql,
                              {{":id", range.id},
                               {":spreadsheet_id", range.spreadsheet_id},
                               {":sheet_id", range.sheet_id},
                               {":name", range.name},
                               {":range_ref", range.range_ref},
                               {":description", range.description},
                               {":now", range.created_at}});
    if (!inserted)
        return std::unexpected(write_failure(inserted.error(), range.name));
    if (auto committed = transaction->commit(); !committed)
        return db_failure(committed);
    return range;
}

std::expected<std::vector<NamedRange>, CommandError> tabrio_list_named_ranges(db::TenantScopedConn& conn,
                                                                              std::string_view spreadsheet_id) {
    if (spreadsheet_id.empty())
        return std::unexpected(tabrio_error(TabrioError::EmptySpreadsheetId));
    return query_records<NamedRange>(conn, list_named_ranges_sql, {{":spreadsheet_id", spreadsheet_id}},
                                     named_range_from_row);
}

// Loads the stored row, lays the sent fields over it and writes name, reference and description
// back together. With "Total" on A1:A9 stored, a patch holding only the reference A1:B9 writes
// "Total" again with the new reference. Load and write share one immediate transaction, so no
// other writer's change can slip in between and be overwritten by stale fields.
std::expected<NamedRange, CommandError> tabrio_update_named_range(db::TenantScopedConn& conn, std::string_view id,
                                                                  NamedRangePatch const& patch) {
    if (id.empty())
        return std::unexpected(tabrio_error(TabrioError::EmptyId));
    if (patch.name)
        if (auto ok = validate_named_range_name(*patch.name); !ok)
            return std::unexpected(ok.error());
    if (patch.range_ref)
        if (auto ok = validate_range_ref(*patch.range_ref); !ok)
            return std::unexpected(ok.error());

    auto transaction = conn.transaction(db::TransactionKind::Immediate);
    if (!transaction)
        return db_failure(transaction);
    auto stored = query_record<NamedRange>(conn, load_named_range_sql, {{":id", id}}, named_range_from_row);
    if (!stored)
        return std::unexpected(stored.error());
    // A missing row is a successful read with an empty result, so it has to be told apart from the
    // database error above.
    if (!*stored)
        return std::unexpected(not_found_id(id));
    auto range = std::move(**stored);
    // A range keeping its name is not held to names its workbook gained before the
    // case-insensitive rule existed.
    bool renamed = patch.name && trim_white_space(*patch.name) != range.name;
    if (patch.name)
        range.name = trim_white_space(*patch.name);
    if (patch.range_ref)
        range.range_ref = trim_white_space(*patch.range_ref);
    // Three outcomes: an untouched description keeps the stored text, a set one replaces it, and
    // the remaining case, a clear, stores no description.
    if (!patch.description.leaves())
        range.description =
            patch.description.sets() ? std::optional<std::string>(patch.description.value) : std::nullopt;
    range.updated_at = now_ms();
    if (renamed)
        if (auto ok = require_free_name(conn, range.spreadsheet_id, range.name, range.id); !ok)
            return std::unexpected(ok.error());
    auto changed = run_write(conn, update_named_range_sql,
                             {{":name", range.name},
                              {":range_ref", range.range_ref},
                              {":description", range.description},
                              {":now", range.updated_at},
                              {":id", id}});
    if (!changed)
        return std::unexpected(write_failure(changed.error(), range.name));
    if (*changed == 0)
        return std::unexpected(not_found_id(id));
    if (auto committed = transaction->commit(); !committed)
        return db_failure(committed);
    return range;
}

// Success means a row was removed; deleting the same id a second time changes 0 rows and answers
// NotFound.
std::expected<void, CommandError> tabrio_delete_named_range(db::TenantScopedConn& conn, std::string_view id) {
    if (id.empty())
        return std::unexpected(tabrio_error(TabrioError::EmptyId));
    auto deleted = run_write(conn, delete_named_range_sql, {{":id", id}});
    if (!deleted)
        return std::unexpected(deleted.error());
    if (*deleted == 0)
        return std::unexpected(not_found_id(id));
    return {};
}

std::expected<std::optional<std::string>, CommandError> tabrio_resolve_named_range(db::TenantScopedConn& conn,
                                                                                   std::string_view spreadsheet_id,
                                                                                   std::string_view name) {
    if (spreadsheet_id.empty() || name.empty())
        return std::optional<std::string>{};
    auto row = conn.query_optional(resolve_named_range_sql, {{":spreadsheet_id", spreadsheet_id}, {":name", name}});
    if (!row)
        return db_failure(row);
    // An unknown name is a successful empty answer, not an error, so callers must look inside the
    // optional before using the reference.
    if (!*row)
        return std::optional<std::string>{};
    auto range_ref = (*row)->get<std::string>(0);
    if (!range_ref)
        return db_failure(range_ref);
    return std::optional<std::string>(std::move(*range_ref));
}

} // namespace varelix::tabrio
