// Document versions: taking one (large data stored once per document as blobs), listing,
// reading, naming, restoring into the live document, deleting, and the per-document
// summaries. The back end never takes or prunes a version by itself.
//
// Invariant: every exact reference in a stored version has its blob row. A create writes
// its blobs and its version row in one write transaction, and a delete removes its row and
// collects unreferenced blobs in another, so a collection never runs between the two
// writes of a create.
#pragma once

#include "core/app_error.h"
#include "db/tenant.h"
#include "scriva/document.h"
#include "scriva/document_snapshot.h"
#include "version_model/snapshot_model.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::scriva {

// Copies the document (live or in the trash) as a new version; large "data:" strings of a
// content that parses as JSON become references and the content is stored in compact form;
// a content that does not parse is stored as it is. Every call adds a version.
[[nodiscard]] std::expected<DocumentSnapshot, CommandError> create_snapshot(db::TenantScopedConn& conn,
                                                                            DocumentSnapshotInput const& input);

// Newest first, contents as stored (references left in place); [] for an unknown id.
[[nodiscard]] std::expected<std::vector<DocumentSnapshot>, CommandError> list_snapshots(db::TenantScopedConn& conn,
                                                                                        std::string_view document_id);

// One version with its data put back.
[[nodiscard]] std::expected<DocumentSnapshot, CommandError> get_snapshot(db::TenantScopedConn& conn,
                                                                         std::string_view snapshot_id);

// Writes the version's content and plain text into its live document and answers the
// document. Refused (InvalidInput, nothing written) when the document is in the trash.
[[nodiscard]] std::expected<Document, CommandError> restore_snapshot(db::TenantScopedConn& conn,
                                                                     std::string_view snapshot_id);

// Removes the version and the blobs no version needs any more, in one transaction.
[[nodiscard]] std::expected<void, CommandError> delete_snapshot(db::TenantScopedConn& conn, std::string_view id);

// Sets (trimmed, at most 200 characters) or clears (null, empty or blank) the label;
// naming an automatic version makes it a milestone; clearing never changes the kind.
[[nodiscard]] std::expected<void, CommandError> rename_snapshot(db::TenantScopedConn& conn, std::string_view id,
                                                                std::optional<std::string> const& label);

// One summary per document of the tenant that has versions, in no imposed order.
[[nodiscard]] std::expected<std::vector<SnapshotSummary>, CommandError>
document_snapshot_summaries(db::TenantScopedConn& conn);

} // namespace varelix::scriva
