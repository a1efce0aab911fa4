// Document versions on the command's tenant-scoped connection.
#include "scriva/versions.h"

#include "core/ids.h"
#include "core/time.h"
#include "db/sql_text.h"
#include "scriva/document_rules.h"
#include "scriva/documents.h"
#include "scriva/scriva_error.h"
#include "scriva/version_blobs.h"
#include "version_model/blob_refs.h"

namespace varelix::scriva {

namespace {

// The callers in this file bind every parameter of these statements except :thex, which is left to
// the tenant-scoped connection. A new statement here needs its own :thex condition or column to
// stay inside the tenant.
constexpr std::string_view insert_snapshot_sql =
    "INSERT INTO scriva_document_snapshots "
    "(id, tenant_id, document_id, title, content_json, content_text, label, snapshot_at, kind) "
    "VALUES (:id, :thex, :document_id, :title, :content_json, :content_text, :label, :now, :kind)";

// Versions that share the same snapshot_at come back in no defined order, since nothing else
// breaks the tie.
constexpr auto list_snapshots_sql =
    db::sql_concat("SELECT ", snapshot_columns,
                   " FROM scriva_document_snapshots WHERE tenant_id = :thex AND document_id = :document_id "
                   "ORDER BY snapshot_at DESC");

// Selects the same snapshot_columns as the list, so map_snapshot_row can read the rows of both
// statements.
constexpr auto get_snapshot_sql =
    db::sql_concat("SELECT ", snapshot_columns, " FROM scriva_document_snapshots WHERE id = :id AND tenant_id = :thex");

// Title and colours are left alone, so a restored document keeps its current title even though the
// version carries its own. The deleted_at condition makes a document in the trash match no row;
// restore_snapshot relies on that zero count.
constexpr std::string_view restore_into_document_sql =
    "UPDATE scriva_documents SET content_json = :content_json, content_text = :content_text, updated_at = :now, "
    "device_id = :device_id "
    "WHERE id = :document_id AND tenant_id = :thex AND deleted_at IS NULL";

constexpr std::string_view delete_snapshot_sql =
    "DELETE FROM scriva_document_snapshots WHERE id = :id AND tenant_id = :thex";

// The content a version stores: references in place of large data, in compact form.
std::string stored_content(std::string const& content_json, std::vector<BlobPair>& pairs) {
    // Content that does not parse goes back unchanged with pairs still empty, so its version
    // writes no blob rows.
    auto parsed = parse_json(content_json);
    if (!parsed)
        return content_json;
    // Rewrites the parsed tree in place and collects the data it takes out in pairs. The caller
    // must store those pairs together with the returned text, or the references in it would have
    // nothing to resolve to.
    externalize_data_urls(*parsed, pairs);
    // The text is written anew even when nothing was taken out, so it can differ from the
    // document's own: {"a": 1} is stored as {"a":1}.
    return write_compact(*parsed);
}

// Keeps three outcomes apart: an error when the query or the mapping fails, an empty optional when
// the tenant has no such version, and otherwise the version as stored, references still in place.
// The caller decides what an absent row means.
std::expected<std::optional<DocumentSnapshot>, CommandError> read_snapshot(db::TenantScopedConn& conn,
                                                                           std::string_view id) {
    auto row = conn.query_optional(get_snapshot_sql, {{":id", id}});
    if (!row)
        return std::unexpected(row.error());
    if (!*row)
        return std::optional<DocumentSnapshot>{};
    auto snapshot = map_snapshot_row(**row);
    if (!snapshot)
        return std::unexpected(snapshot.error());
    return std::optional<DocumentSnapshot>(std::move(*snapshot));
}

} // namespace

// Only the document id, label and kind come from the input; title, content and text are copied
// from the stored document. Both the id and the kind are checked before the database is touched.
std::expected<DocumentSnapshot, CommandError> create_snapshot(db::TenantScopedConn& conn,
                                                              DocumentSnapshotInput const& input) {
    if (input.document_id.empty())
        return std::unexpected(scriva_error(ScrivaError::EmptyDocumentId));
    auto kind = snapshot_kind_or_manual(input.kind);
    if (!kind)
        return std::unexpected(kind.error());
    auto document = load_document(conn, input.document_id);
    if (!document)
        return std::unexpected(document.error());
    // The outer check above catches a failed load; this one catches a load that worked but found
    // no document.
    if (!*document)
        return std::unexpected(scriva_error(ScrivaError::NotFound, input.document_id));

    DocumentSnapshot snapshot;
    snapshot.id = new_id();
    snapshot.document_id = (*document)->id;
    snapshot.title = (*document)->title;
    snapshot.content_text = (*document)->content_text;
    snapshot.label = input.label;
    // Read once and used both for the version row and as the time passed with its blobs, so the
    // two agree.
    snapshot.snapshot_at = now_ms();
    snapshot.kind = std::string(snapshot_kind_text(*kind));
    // Hashing and rewriting happen before the write lock is taken.
    std::vector<BlobPair> pairs;
    snapshot.content_json = stored_content((*document)->content_json, pairs);

    // Immediate takes SQLite's write lock at the start instead of at the first write. Every error
    // return below leaves without a commit, so the blob rows and the version row are kept together
    // or not at all.
    auto transaction = conn.transaction(db::TransactionKind::Immediate);
    if (!transaction)
        return std::unexpected(transaction.error());
    if (auto stored = store_snapshot_blobs(conn, snapshot.document_id, pairs, snapshot.snapshot_at); !stored)
        return std::unexpected(stored.error());
    auto inserted = conn.execute(insert_snapshot_sql, {{":id", snapshot.id},
                                                       {":document_id", snapshot.document_id},
                                                       {":title", snapshot.title},
                                                       {":content_json", snapshot.content_json},
                                                       {":content_text", snapshot.content_text},
                                                       {":label", snapshot.label},
                                                       {":now", snapshot.snapshot_at},
                                                       {":kind", snapshot.kind}});
    if (!inserted)
        return std::unexpected(inserted.error());
    if (auto committed = transaction->commit(); !committed)
        return std::unexpected(committed.error());
    // Answers the content as stored, with references; a caller that needs the data itself has to
    // go through get_snapshot.
    return snapshot;
}

std::expected<std::vector<DocumentSnapshot>, CommandError> list_snapshots(db::TenantScopedConn& conn,
                                                                          std::string_view document_id) {
    if (document_id.empty())
        return std::unexpected(scriva_error(ScrivaError::EmptyDocumentId));
    std::vector<DocumentSnapshot> snapshots;
    // The row callback can only answer true or false, so a mapping error is carried out through
    // this variable.
    std::optional<AppError> failure;
    auto done = conn.query_each(list_snapshots_sql, {{":document_id", document_id}}, [&](db::Row const& row) {
        auto snapshot = map_snapshot_row(row);
        if (!snapshot) {
            failure = snapshot.error();
            return false;
        }
        snapshots.push_back(std::move(*snapshot));
        return true;
    });
    if (!done)
        return std::unexpected(done.error());
    // Checked apart from the query's own result, because stopping at a bad row is not a query
    // failure. One unreadable row fails the whole list, and the versions gathered before it are
    // dropped.
    if (failure)
        return std::unexpected(*failure);
    return snapshots;
}

std::expected<DocumentSnapshot, CommandError> get_snapshot(db::TenantScopedConn& conn, std::string_view snapshot_id) {
    if (snapshot_id.empty())
        return std::unexpected(scriva_error(ScrivaError::EmptySnapshotId));
    auto snapshot = read_snapshot(conn, snapshot_id);
    if (!snapshot)
        return std::unexpected(snapshot.error());
    if (!*snapshot)
        return std::unexpected(scriva_error(ScrivaError::NotFound, snapshot_id));
    // Blobs are kept per document, so the lookup uses the version's own document id. The content
    // is moved out here and put back below once its references are replaced.
    auto content = inline_blob_refs(conn, (*snapshot)->document_id, std::move((*snapshot)->content_json));
    if (!content)
        return std::unexpected(content.error());
    (*snapshot)->content_json = std::move(*content);
    return std::move(**snapshot);
}

// Reads through get_snapshot rather than the raw row, so the live document receives the full data
// and never a version's references, which are resolved only on the version side.
std::expected<Document, CommandError> restore_snapshot(db::TenantScopedConn& conn, std::string_view snapshot_id) {
    auto snapshot = get_snapshot(conn, snapshot_id);
    if (!snapshot)
        return std::unexpected(snapshot.error());
    int64_t now = now_ms();
    // Fetched before the update, so a failure here leaves the document untouched.
    auto device = conn.device_id();
    if (!device)
        return std::unexpected(device.error());
    // Only content_json is moved from; the other members of the version stay valid, and
    // document_id is needed again for the reload below.
    auto changed = conn.execute(restore_into_document_sql, {{":content_json", std::move(snapshot->content_json)},
                                                            {":content_text", snapshot->content_text},
                                                            {":now", now},
                                                            {":device_id", *device},
                                                            {":document_id", snapshot->document_id}});
    if (!changed)
        return std::unexpected(changed.error());
    // Loaded again so that the answer is the row as it now stands, with its new updated_at and the
    // title the update left alone.
    auto document = load_document(conn, snapshot->document_id);
    if (!document)
        return std::unexpected(document.error());
    // No row at all, live or in the trash. The trash case is told apart below, by deleted_at on a
    // document that was still found.
    if (!*document)
        return std::unexpected(scriva_error(ScrivaError::RestoredDocumentVanished));
    // Only a document in the trash is left out by the update: say so rather than answer
    // its unchanged content as if the version had been restored.
    if (*changed == 0 && (*document)->deleted_at)
        return std::unexpected(scriva_error(ScrivaError::DocumentInTrash));
    return std::move(**document);
}

std::expected<void, CommandError> delete_snapshot(db::TenantScopedConn& conn, std::string_view id) {
    if (id.empty())
        return std::unexpected(scriva_error(ScrivaError::EmptyId));
    // The row's removal and the blob collection share this transaction, so a failed collection
    // does not leave the version deleted on its own.
    auto transaction = conn.transaction(db::TransactionKind::Immediate);
    if (!transaction)
        return std::unexpected(transaction.error());
    auto deleted = conn.execute(delete_snapshot_sql, {{":id", id}});
    if (!deleted)
        return std::unexpected(deleted.error());
    // An unknown id ends the call before the collection, which covers the whole tenant and would
    // be wasted work.
    if (*deleted == 0)
        return std::unexpected(scriva_error(ScrivaError::NotFound, id));
    // Has to come after the delete: while the version row is still there, its hashes count as used
    // and its blobs would be kept.
    if (auto collected = collect_snapshot_blobs(conn); !collected)
        return std::unexpected(collected.error());
    if (auto committed = transaction->commit(); !committed)
        return std::unexpected(committed.error());
    return {};
}

// Changes the version row alone and needs no explicit transaction, because a single statement is
// atomic in SQLite.
std::expected<void, CommandError> rename_snapshot(db::TenantScopedConn& conn, std::string_view id,
                                                  std::optional<std::string> const& label) {
    if (id.empty())
        return std::unexpected(scriva_error(ScrivaError::EmptyId));
    // A label that is refused ends the call before any write; the normalised form is what gets
    // stored, not the caller's text.
    auto stored = normalised_snapshot_label(label);
    if (!stored)
        return std::unexpected(stored.error());
    // Built on the first call and reused afterwards. The table name is a literal, and label and id
    // travel as bound parameters, never as SQL text.
    static std::string const sql = rename_snapshot_sql("scriva_document_snapshots");
    auto changed = conn.execute(sql, {{":label", *stored}, {":id", id}});
    if (!changed)
        return std::unexpected(changed.error());
    // SQLite counts a matched row as changed even when its values stay the same, so repeating the
    // current label is not mistaken for an unknown id.
    if (*changed == 0)
        return std::unexpected(scriva_error(ScrivaError::NotFound, id));
    return {};
}

// Takes no document id: one statement gathers the summaries for the whole tenant, grouped by the
// column named in the call below.
std::expected<std::vector<SnapshotSummary>, CommandError> document_snapshot_summaries(db::TenantScopedConn& conn) {
    static std::string const sql = snapshot_summaries_sql("scriva_document_snapshots", "document_id");
    auto rows = conn.query(sql);
    if (!rows)
        return std::unexpected(rows.error());
    std::vector<SnapshotSummary> summaries;
    summaries.reserve(rows->size());
    for (auto const& row : *rows) {
        // The first row that cannot be mapped fails the call; a partial list is never returned.
        auto summary = map_snapshot_summary_row(row);
        if (!summary)
            return std::unexpected(summary.error());
        summaries.push_back(std::move(*summary));
    }
    return summaries;
}

} // namespace varelix::scriva
