// The frame that duplication and template creation share: a new workbook built inside one
// transaction, so a failure leaves nothing behind and no other connection sees it half
// made. The store's automatic first sheet is removed once the real sheets are in.
#pragma once

#include "core/app_error.h"
#include "db/tenant.h"
#include "tabrio/joined_transaction.h"
#include "tabrio/records.h"
#include "tabrio/tabrio_error.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::tabrio {

class NewWorkbook {
public:
    // Opens the transaction and creates the workbook (the store's name checks apply).
    [[nodiscard]] static std::expected<NewWorkbook, CommandError> start(db::TenantScopedConn& conn,
                                                                        std::string_view name,
                                                                        std::optional<std::string> const& description);

    [[nodiscard]] std::string const& id() const { return m_id; }

    // A sheet after those already added, under the store's checks.
    [[nodiscard]] std::expected<Sheet, CommandError> add_sheet(std::string_view name);

    // Drops the automatic sheet, puts the added sheets in the order they were added,
    // activates `active_sheet_id` (the first added sheet when none), commits and answers
    // the workbook as read afterwards, or `vanished` when it cannot be read.
    [[nodiscard]] std::expected<Spreadsheet, CommandError> finish(std::optional<std::string> const& active_sheet_id,
                                                                  TabrioError vanished) &&;

private:
    NewWorkbook(db::TenantScopedConn& conn, JoinedTransaction transaction, std::string id, std::string automatic_sheet)
        : m_conn(&conn), m_transaction(std::move(transaction)), m_id(std::move(id)),
          m_automatic_sheet(std::move(automatic_sheet)) {}

    db::TenantScopedConn* m_conn;
    JoinedTransaction m_transaction;
    std::string m_id;
    std::string m_automatic_sheet;
    std::vector<std::string> m_sheets;
};

} // namespace varelix::tabrio
