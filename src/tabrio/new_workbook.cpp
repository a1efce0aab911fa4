// A workbook built in one transaction (see new_workbook.h).
#include "tabrio/new_workbook.h"

#include "tabrio/queries.h"
#include "tabrio/sheets.h"
#include "tabrio/spreadsheets.h"

namespace varelix::tabrio {

// Builds a workbook step by step: start creates it, add_sheet appends sheets and remembers their
// ids, and finish tidies up, commits and reads the result back. The transaction lives in the
// object, so dropping it before finish undoes the work, unless it joined a caller's transaction,
// which then decides. Creating the workbook also brings an automatic sheet, whose id start keeps
// for finish to delete.
std::expected<NewWorkbook, CommandError> NewWorkbook::start(db::TenantScopedConn& conn, std::string_view name,
                                                            std::optional<std::string> const& description) {
    auto transaction = JoinedTransaction::open(conn, db::TransactionKind::Immediate);
    if (!transaction)
        return db_failure(transaction);
    auto created = tabrio_create_spreadsheet(conn, {std::string(name), description});
    if (!created)
        return std::unexpected(created.error());
    auto sheets = tabrio_list_sheets(conn, created->id);
    if (!sheets)
        return std::unexpected(sheets.error());
    if (sheets->empty())
        return std::unexpected(tabrio_error(TabrioError::AutoSheetMissing));
    return NewWorkbook(conn, std::move(*transaction), created->id, sheets->front().id);
}

std::expected<Sheet, CommandError> NewWorkbook::add_sheet(std::string_view name) {
    // The automatic sheet is not in m_sheets, so the first added sheet gets position 1 and the
    // second 2.
    auto sheet = tabrio_create_sheet(*m_conn, m_id, name, static_cast<int64_t>(m_sheets.size()) + 1);
    if (!sheet)
        return std::unexpected(sheet.error());
    m_sheets.push_back(sheet->id);
    return sheet;
}

std::expected<Spreadsheet, CommandError> NewWorkbook::finish(std::optional<std::string> const& active_sheet_id,
                                                             TabrioError vanished) && {
    if (m_sheets.empty())
        return std::unexpected(CommandError::internal("workbook built without sheets"));
    // Deleted before the reorder, because m_sheets lists only the added sheets and would otherwise
    // not cover the whole workbook.
    if (auto deleted = tabrio_delete_sheet(*m_conn, m_automatic_sheet); !deleted)
        return std::unexpected(deleted.error());
    if (auto ordered = tabrio_reorder_sheets(*m_conn, m_id, m_sheets); !ordered)
        return std::unexpected(ordered.error());
    auto active = active_sheet_id ? *active_sheet_id : m_sheets.front();
    if (auto activated = tabrio_set_active_sheet(*m_conn, m_id, active); !activated)
        return std::unexpected(activated.error());
    if (auto committed = m_transaction.commit(); !committed)
        return db_failure(committed);
    // In a joined transaction the commit above did nothing, and this read sees the caller's still
    // uncommitted work.
    auto made = tabrio_get_spreadsheet(*m_conn, m_id);
    if (!made)
        return std::unexpected(made.error());
    if (!*made)
        return std::unexpected(tabrio_error(vanished));
    return std::move((*made)->spreadsheet);
}

} // namespace varelix::tabrio
