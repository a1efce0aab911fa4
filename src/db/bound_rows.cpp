// The `bound_rows` table (see bound_rows.h): an eponymous virtual table whose one hidden
// column takes the bound pointer, so only a statement's own binding can give it rows (SQL
// text cannot make such a pointer).
#include "db/bound_rows.h"

#include <sqlite3.h>

#include <cstddef>
#include <new>
#include <type_traits>
#include <variant>

namespace varelix::db {

namespace {

// The library hands a bound pointer back only to a reader that names the same type string, so
// binding and filter share this constant.
constexpr char const* pointer_type = "varelix.bound_rows";
// Value columns are 0 to 7, so the hidden column that connect declares after them has index 8.
constexpr int source_column = bound_row_columns;

// The library sees only `base`, which must stay the first member for the casts between the two
// pointers to hold. The rows are borrowed from the binding, not owned.
struct Cursor {
    sqlite3_vtab_cursor base{};
    BoundRows const* rows = nullptr;
    size_t row = 0;
    size_t row_count = 0;
};

int connect(sqlite3* db, void*, int, char const* const*, sqlite3_vtab** out, char**) {
    // The column list must keep step with bound_row_columns: eight value columns, then source.
    // HIDDEN is what lets source be given as the argument in bound_rows(?1).
    int code = sqlite3_declare_vtab(db, "CREATE TABLE x(c0, c1, c2, c3, c4, c5, c6, c7, source HIDDEN)");
    if (code != SQLITE_OK)
        return code;
    (void)sqlite3_vtab_config(db, SQLITE_VTAB_DIRECTONLY);
    auto* table = static_cast<sqlite3_vtab*>(sqlite3_malloc(sizeof(sqlite3_vtab)));
    if (!table)
        return SQLITE_NOMEM;
    *table = sqlite3_vtab{};
    *out = table;
    return SQLITE_OK;
}

int disconnect(sqlite3_vtab* table) {
    sqlite3_free(table);
    return SQLITE_OK;
}

// Only a scan given its rows is a plan: without them the statement is refused.
int best_index(sqlite3_vtab*, sqlite3_index_info* info) {
    for (int i = 0; i < info->nConstraint; ++i) {
        auto const& constraint = info->aConstraint[i];
        if (constraint.iColumn != source_column || constraint.op != SQLITE_INDEX_CONSTRAINT_EQ)
            continue;
        // This rejects only the plan at hand, in which the source value is not yet known; the
        // planner may still try another join order.
        if (!constraint.usable)
            return SQLITE_CONSTRAINT;
        // argvIndex 1 makes the source value argv[0] in filter. omit drops the library's own
        // recheck of the equality, which would fail because column answers NULL for source.
        info->aConstraintUsage[i].argvIndex = 1;
        info->aConstraintUsage[i].omit = 1;
        info->estimatedCost = 1;
        info->idxNum = 1;
        return SQLITE_OK;
    }
    return SQLITE_CONSTRAINT;
}

int open_cursor(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
    // An exception must not pass through the library's C code, so a failed allocation becomes a
    // result code.
    auto* cursor = new (std::nothrow) Cursor();
    if (!cursor)
        return SQLITE_NOMEM;
    *out = &cursor->base;
    return SQLITE_OK;
}

int close_cursor(sqlite3_vtab_cursor* base) {
    delete reinterpret_cast<Cursor*>(base);
    return SQLITE_OK;
}

int refuse(sqlite3_vtab_cursor* base, char const* message) {
    // The library releases zErrMsg with sqlite3_free, so the text must come from its own
    // allocator, and an earlier one is freed before being replaced.
    sqlite3_free(base->pVtab->zErrMsg);
    base->pVtab->zErrMsg = sqlite3_mprintf("%s", message);
    return SQLITE_ERROR;
}

// This can run several times on one cursor, for instance on the inner side of a join, so position
// and count are set afresh.
int filter(sqlite3_vtab_cursor* base, int, char const*, int argc, sqlite3_value** argv) {
    auto* cursor = reinterpret_cast<Cursor*>(base);
    cursor->rows = argc == 1 ? static_cast<BoundRows const*>(sqlite3_value_pointer(argv[0], pointer_type)) : nullptr;
    cursor->row = 0;
    cursor->row_count = 0;
    if (!cursor->rows)
        return refuse(base, "bound_rows: no rows bound");
    // The range is tested first, so the remainder never divides by zero. With 3 columns, 24 values
    // make 8 rows and 25 are refused; an empty span makes a table without rows.
    auto const columns = cursor->rows->columns;
    if (columns < 1 || columns > bound_row_columns || cursor->rows->values.size() % static_cast<size_t>(columns) != 0)
        return refuse(base, "bound_rows: the values do not make whole rows");
    cursor->row_count = cursor->rows->values.size() / static_cast<size_t>(columns);
    return SQLITE_OK;
}

int next(sqlite3_vtab_cursor* base) {
    ++reinterpret_cast<Cursor*>(base)->row;
    return SQLITE_OK;
}

int eof(sqlite3_vtab_cursor* base) {
    auto* cursor = reinterpret_cast<Cursor*>(base);
    return cursor->row >= cursor->row_count ? 1 : 0;
}

// SQLITE_STATIC hands texts and bytes over uncopied, which is why they must outlive the
// statement's run.
void result_of(sqlite3_context* context, ValueInPlace const& value) {
    std::visit(
        [context](auto const& item) {
            using Item = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<Item, std::monostate>)
                sqlite3_result_null(context);
            else if constexpr (std::is_same_v<Item, int64_t>)
                sqlite3_result_int64(context, item);
            else if constexpr (std::is_same_v<Item, std::string_view>)
                sqlite3_result_text64(context, item.data(), item.size(), SQLITE_STATIC, SQLITE_UTF8);
            else
                sqlite3_result_blob64(context, item.data(), item.size(), SQLITE_STATIC);
        },
        value.storage());
}

int column(sqlite3_vtab_cursor* base, sqlite3_context* context, int index) {
    auto* cursor = reinterpret_cast<Cursor*>(base);
    if (index < 0 || index >= cursor->rows->columns) {
        sqlite3_result_null(context);
        return SQLITE_OK;
    }
    // In rows of three columns, row 2 and index 1 read values[2 * 3 + 1], the eighth value.
    auto const columns = static_cast<size_t>(cursor->rows->columns);
    result_of(context, cursor->rows->values[cursor->row * columns + static_cast<size_t>(index)]);
    return SQLITE_OK;
}

int rowid(sqlite3_vtab_cursor* base, sqlite3_int64* out) {
    *out = static_cast<sqlite3_int64>(reinterpret_cast<Cursor*>(base)->row) + 1;
    return SQLITE_OK;
}

sqlite3_module const bound_rows_module = {
    .iVersion = 0,
    .xCreate = nullptr, // eponymous only: never a table of the schema
    .xConnect = connect,
    .xBestIndex = best_index,
    .xDisconnect = disconnect,
    .xDestroy = nullptr,
    .xOpen = open_cursor,
    .xClose = close_cursor,
    .xFilter = filter,
    .xNext = next,
    .xEof = eof,
    .xColumn = column,
    .xRowid = rowid,
    .xUpdate = nullptr,
    .xBegin = nullptr,
    .xSync = nullptr,
    .xCommit = nullptr,
    .xRollback = nullptr,
    .xFindFunction = nullptr,
    .xRename = nullptr,
    .xSavepoint = nullptr,
    .xRelease = nullptr,
    .xRollbackTo = nullptr,
    .xShadowName = nullptr,
    .xIntegrity = nullptr,
};

} // namespace

// The const_cast only suits the library's signature, as filter reads the pointer back as const.
// The null destructor leaves ownership with the caller.
int bind_bound_rows(sqlite3_stmt* stmt, int index, BoundRows const& rows) {
    return sqlite3_bind_pointer(stmt, index, const_cast<BoundRows*>(&rows), pointer_type, nullptr);
}

bool register_bound_rows(sqlite3* db) {
    return sqlite3_create_module_v2(db, "bound_rows", &bound_rows_module, nullptr, nullptr) == SQLITE_OK;
}

} // namespace varelix::db
