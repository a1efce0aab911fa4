// The trash (a state of the row, never a place: no operation removes a document row) and
// the search of live documents by a piece of their title or plain text.
#pragma once

#include "core/app_error.h"
#include "db/tenant.h"
#include "scriva/document.h"

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::scriva {

inline constexpr int64_t search_result_limit = 20;

// The one runner of document SELECTs listing document_columns in their order.
[[nodiscard]] std::expected<std::vector<Document>, AppError> query_documents(db::TenantScopedConn& conn,
                                                                             std::string_view sql,
                                                                             db::Params const& params = {});

// The query as a LIKE pattern that matches it literally: "%", "_" and the escape character
// typed by the user stand for themselves. Used with ESCAPE '\'.
[[nodiscard]] std::string literal_like_pattern(std::string_view text);

// Up to 20 live documents whose title or plain text contains the trimmed query, ASCII
// letters folded, newest updated_at first. A blank query reads nothing and answers [].
[[nodiscard]] std::expected<std::vector<Document>, CommandError> search_documents(db::TenantScopedConn& conn,
                                                                                  std::string_view query);

// Live → trash, stamping deleted_at and updated_at with one time. NotFound (the id as sent)
// for an id the tenant has no live document with; of two concurrent moves one wins.
[[nodiscard]] std::expected<void, CommandError> soft_delete_document(db::TenantScopedConn& conn,
                                                                     std::string_view id);

// Trash → live, leaving updated_at at the time of the move to the trash; answers the row
// read again. NotFound (the id as sent) when the tenant has no such document in the trash.
[[nodiscard]] std::expected<Document, CommandError> restore_document(db::TenantScopedConn& conn, std::string_view id);

} // namespace varelix::scriva
