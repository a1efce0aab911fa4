// Creating, reading and editing one document on the command's tenant-scoped connection.
// Every input check runs before the first statement, so a refused call writes nothing.
#pragma once

#include "core/app_error.h"
#include "db/tenant.h"
#include "scriva/document.h"

#include <expected>
#include <optional>
#include <string_view>

namespace varelix::scriva {

// Checks title, content and plain-text sizes, then inserts one live row (no colour, no page
// properties) stamped with now and this installation's device id, and answers it as
// written, without reading it back.
[[nodiscard]] std::expected<Document, CommandError> insert_document(db::TenantScopedConn& conn,
                                                                    DocumentInput const& input);

// The tenant's document with that id, live or in the trash; nothing for an id the tenant
// does not have. The id is used exactly as received; only an empty one is refused.
[[nodiscard]] std::expected<std::optional<Document>, CommandError> load_document(db::TenantScopedConn& conn,
                                                                                 std::string_view id);

// Writes only the members the patch sets or clears (plus updated_at and device_id), so a
// concurrent edit of another member is kept; answers the row as it stands after this
// write. A patch that sets and clears nothing writes nothing and answers the stored row.
// NotFound (the id) when the tenant has no such document; a trashed one stays trashed.
[[nodiscard]] std::expected<Document, CommandError> update_document(db::TenantScopedConn& conn, std::string_view id,
                                                                    DocumentPatch const& patch);

} // namespace varelix::scriva
