// Deck versions on the command's tenant-scoped connection.
#include "deckaro/deck_versions.h"

#include "core/ids.h"
#include "core/time.h"
#include "db/query_mapped.h"
#include "db/read_columns.h"
#include "db/sql_text.h"
#include "deckaro/deck_blobs.h"
#include "deckaro/deckaro_error.h"
#include "deckaro/decks.h"
#include "version_model/blob_refs.h"

namespace varelix::deckaro {

namespace {

// Takes, lists, names, restores and deletes deck versions. Taking one reads the live deck, swaps
// its large strings for references, then writes the blobs and the version row in one transaction.
// Restoring goes the other way: it fetches the reduced text, puts the data back and updates the
// live deck. Deleting removes the row first and then collects the blobs it alone cited. Errors
// pass up at the step where they occur, and a transaction left before its commit keeps nothing.
constexpr std::string_view insert_snapshot_sql =
    "INSERT INTO deckaro_deck_snapshots (id, tenant_id, deck_id, name, deck_json, label, snapshot_at, kind) "
    "VALUES (:id, :thex, :deck_id, :name, :deck_json, :label, :now, :kind)";

// Same order as the version list, so an automatic version is compared with the entry that list
// shows first. The id settles versions taken in the same millisecond.
constexpr std::string_view newest_snapshot_text_sql =
    "SELECT deck_json FROM deckaro_deck_snapshots WHERE tenant_id = :thex AND deck_id = :deck_id "
    "ORDER BY snapshot_at DESC, id DESC LIMIT 1";

constexpr char snapshots_of_deck[] = " FROM deckaro_deck_snapshots WHERE tenant_id = :thex AND deck_id = :deck_id "
                                     "ORDER BY snapshot_at DESC, id DESC";
constexpr auto list_snapshots_sql = db::sql_concat("SELECT ", deck_snapshot_columns, snapshots_of_deck);
// The same rows with an empty text, for a list that leaves the payloads out.
constexpr auto list_snapshot_heads_sql =
    db::sql_concat("SELECT id, deck_id, name, '', label, snapshot_at, kind", snapshots_of_deck);

// The CASE tests the kind as it was before the update. Labelling an 'auto' version makes it
// 'manual', while a labelled 'variant' stays a 'variant'; a null label takes the ELSE branch and
// leaves the kind alone.
constexpr std::string_view rename_snapshot_sql =
    "UPDATE deckaro_deck_snapshots SET label = :label, "
    "kind = CASE WHEN :label IS NOT NULL AND kind = 'auto' THEN 'manual' ELSE kind END "
    "WHERE tenant_id = :thex AND id = :id";

constexpr std::string_view snapshot_content_sql =
    "SELECT deck_id, deck_json FROM deckaro_deck_snapshots WHERE tenant_id = :thex AND id = :id";

constexpr std::string_view snapshot_deck_sql =
    "SELECT deck_id FROM deckaro_deck_snapshots WHERE tenant_id = :thex AND id = :id";

constexpr std::string_view delete_snapshot_sql = "DELETE FROM deckaro_deck_snapshots WHERE tenant_id = :thex AND id = :id";

// A deck in the trash matches no row here, so the result comes back empty instead of failing; the
// caller turns that into DeckNotFound.
constexpr auto restore_into_deck_sql = db::sql_concat(
    "UPDATE deckaro_decks SET deck_json = :deck_json, updated_at = :now, device_id = :device "
    "WHERE tenant_id = :thex AND id = :deck_id AND deleted_at IS NULL RETURNING ",
    deck_head_columns);

// Variants are counted apart: a deck with one 'auto', one 'manual' and one 'variant' version gives
// 2, 1 and 1. The label comes from the newest manual version that has one, so a newer unlabelled
// milestone does not hide it. The last column takes the latest time over all kinds, variants
// included. The columns are read by map_snapshot_summary_row, so a change of order here must be
// matched there.
constexpr std::string_view summaries_sql =
    "SELECT s.deck_id, "
    "SUM(CASE WHEN s.kind <> 'variant' THEN 1 ELSE 0 END), "
    "SUM(CASE WHEN s.kind = 'manual' THEN 1 ELSE 0 END), "
    "SUM(CASE WHEN s.kind = 'variant' THEN 1 ELSE 0 END), "
    "(SELECT m.label FROM deckaro_deck_snapshots m "
    "WHERE m.tenant_id = s.tenant_id AND m.deck_id = s.deck_id AND m.kind = 'manual' AND m.label IS NOT NULL "
    "ORDER BY m.snapshot_at DESC, m.id DESC LIMIT 1), "
    "MAX(s.snapshot_at) "
    "FROM deckaro_deck_snapshots s WHERE s.tenant_id = :thex GROUP BY s.deck_id";

// A live deck in the form a version keeps: every blob-eligible string replaced by its
// reference, written compact with sorted keys, so equal decks reduce to equal texts.
struct ReducedDeck {
    std::string deck_id;
    std::string name;
    std::string text;
    // The data behind the references in text. Both must be stored together, or a later restore
    // finds a reference without its blob.
    std::vector<BlobPair> pairs;
};

// Pure work before any write: read, parse, hash, rewrite.
std::expected<ReducedDeck, CommandError> reduce_live_deck(db::TenantScopedConn& conn, std::string_view deck_id) {
    auto deck = load_live_deck(conn, deck_id);
    if (!deck)
        return std::unexpected(deck.error());
    // Two levels of result: an error means the read failed, an empty optional means there is no
    // live deck with this id.
    if (!*deck)
        return std::unexpected(deckaro_error(DeckaroError::DeckNotFound, deck_id));
    auto parsed = parse_json((*deck)->deck_json);
    if (!parsed)
        return std::unexpected(deckaro_error(DeckaroError::DeckUnreadable, parsed.error()));
    ReducedDeck reduced{(*deck)->id, (*deck)->name, {}, {}};
    // Rewrites the parsed tree in place and fills pairs, so the text has to be written afterwards;
    // written earlier, it would still hold the full data.
    externalize_data_urls(*parsed, reduced.pairs);
    reduced.text = write_compact(*parsed);
    return reduced;
}

// The blobs, then the version row, inside the caller's write transaction.
std::expected<DeckSnapshot, CommandError> store_snapshot(db::TenantScopedConn& conn, ReducedDeck reduced,
                                                         SnapshotKind kind, std::optional<std::string> label) {
    // Filled by position, in the order DeckSnapshot declares its fields. The id, name and text are
    // moved out of reduced, so the code below reads them from snapshot; only pairs is still used
    // from reduced.
    DeckSnapshot snapshot{new_id(),         std::move(reduced.deck_id), std::move(reduced.name),
                          std::move(reduced.text), std::move(label), now_ms(),
                          std::string(snapshot_kind_text(kind))};
    // Blobs new to the deck get the same time as the version that brought them.
    if (auto stored = store_deck_blobs(conn, snapshot.deck_id, reduced.pairs, snapshot.snapshot_at); !stored)
        return std::unexpected(stored.error());
    auto inserted = conn.execute(insert_snapshot_sql, {{":id", snapshot.id},
                                                       {":deck_id", snapshot.deck_id},
                                                       {":name", snapshot.name},
                                                       {":deck_json", snapshot.deck_json},
                                                       {":label", snapshot.label},
                                                       {":now", snapshot.snapshot_at},
                                                       {":kind", snapshot.kind}});
    if (!inserted)
        return std::unexpected(inserted.error());
    return snapshot;
}

} // namespace

std::expected<DeckSnapshot, CommandError> create_deck_snapshot(db::TenantScopedConn& conn,
                                                               DeckSnapshotInput const& input) {
    // The kind and the label are checked before the deck id, which reducing the deck checks.
    auto kind = snapshot_kind_or_manual(input.kind);
    if (!kind)
        return std::unexpected(kind.error());
    auto label = normalised_snapshot_label(input.label);
    if (!label)
        return std::unexpected(deckaro_error(DeckaroError::SnapshotLabelTooLong));
    auto reduced = reduce_live_deck(conn, input.deck_id);
    if (!reduced)
        return std::unexpected(reduced.error());

    // Reading, parsing and hashing the deck are finished by now, so the write lock is held only
    // for the inserts.
    auto transaction = conn.transaction(db::TransactionKind::Immediate);
    if (!transaction)
        return std::unexpected(transaction.error());
    auto snapshot = store_snapshot(conn, std::move(*reduced), *kind, std::move(*label));
    if (!snapshot)
        return std::unexpected(snapshot.error());
    // The returns above leave without committing, so blobs already inserted do not outlive a
    // failed version row.
    if (auto committed = transaction->commit(); !committed)
        return std::unexpected(committed.error());
    return std::move(*snapshot);
}

std::expected<std::optional<DeckSnapshot>, CommandError> auto_deck_snapshot(db::TenantScopedConn& conn,
                                                                            std::string_view deck_id) {
    auto reduced = reduce_live_deck(conn, deck_id);
    if (!reduced)
        return std::unexpected(reduced.error());

    auto transaction = conn.transaction(db::TransactionKind::Immediate);
    if (!transaction)
        return std::unexpected(transaction.error());
    auto newest = conn.query_optional(newest_snapshot_text_sql, {{":deck_id", reduced->deck_id}});
    if (!newest)
        return std::unexpected(newest.error());
    // A deck without versions has nothing to compare with and goes straight to the store.
    if (*newest) {
        auto text = (*newest)->get<std::string>(0);
        if (!text)
            return std::unexpected(text.error());
        // Key order and spacing do not count as changes: {"b":1, "a":2} and {"a":2,"b":1} both
        // reduce to {"a":2,"b":1}. The name is not compared, so renaming a deck does not by itself
        // add a version. Leaving without a commit is fine here, as nothing has been written.
        if (*text == reduced->text)
            return std::optional<DeckSnapshot>{};
    }
    auto snapshot = store_snapshot(conn, std::move(*reduced), SnapshotKind::Auto, std::nullopt);
    if (!snapshot)
        return std::unexpected(snapshot.error());
    if (auto committed = transaction->commit(); !committed)
        return std::unexpected(committed.error());
    return std::optional<DeckSnapshot>(std::move(*snapshot));
}

std::expected<std::vector<DeckSnapshot>, CommandError>
list_deck_snapshots(db::TenantScopedConn& conn, std::string_view deck_id, VersionPayloads payloads) {
    if (deck_id.empty())
        return std::unexpected(deckaro_error(DeckaroError::EmptyId));
    // Both statements yield seven columns in the same order, the second with '' in the place of
    // the text, so one mapper serves both. An empty deck_json in the answer therefore means the
    // text was left out.
    auto sql = payloads == VersionPayloads::Included ? list_snapshots_sql.view() : list_snapshot_heads_sql.view();
    auto snapshots = db::query_mapped(conn, sql, {{":deck_id", deck_id}}, map_deck_snapshot_row);
    if (!snapshots)
        return std::unexpected(snapshots.error());
    return std::move(*snapshots);
}

std::expected<void, CommandError> rename_deck_snapshot(db::TenantScopedConn& conn, std::string_view id,
                                                       std::optional<std::string> const& label) {
    if (id.empty())
        return std::unexpected(deckaro_error(DeckaroError::EmptyId));
    // The outer result fails only for a label that is too long. The optional inside may be null,
    // which is stored as NULL and clears the label.
    auto stored = normalised_snapshot_label(label);
    if (!stored)
        return std::unexpected(deckaro_error(DeckaroError::SnapshotLabelTooLong));
    auto changed = conn.execute(rename_snapshot_sql, {{":label", *stored}, {":id", id}});
    if (!changed)
        return std::unexpected(changed.error());
    // The count covers matched rows, even when the label is already the same, so zero means the
    // tenant has no version with this id.
    if (*changed == 0)
        return std::unexpected(deckaro_error(DeckaroError::SnapshotNotFound, id));
    return {};
}

std::expected<Deck, CommandError> restore_deck_snapshot(db::TenantScopedConn& conn, std::string_view snapshot_id) {
    if (snapshot_id.empty())
        return std::unexpected(deckaro_error(DeckaroError::EmptyId));
    auto row = conn.query_optional(snapshot_content_sql, {{":id", snapshot_id}});
    if (!row)
        return std::unexpected(row.error());
    if (!*row)
        return std::unexpected(deckaro_error(DeckaroError::SnapshotNotFound, snapshot_id));
    std::string deck_id;
    std::string reduced;
    if (auto read = db::read_columns(**row, deck_id, reduced); !read)
        return std::unexpected(read.error());
    // The whole document is rebuilt before the update, so a missing blob or an unreadable text
    // stops the restore while the live deck is still untouched. That UPDATE is the only write,
    // which is why no transaction is opened.
    auto restored = restore_deck_blobs(conn, deck_id, std::move(reduced));
    if (!restored)
        return std::unexpected(restored.error());

    auto device = conn.device_id();
    if (!device)
        return std::unexpected(device.error());
    // The document is bound here and moved only after the statement has run, because the returned
    // row does not contain it.
    auto rows = conn.query(restore_into_deck_sql,
                           {{":deck_json", *restored}, {":now", now_ms()}, {":device", *device}, {":deck_id", deck_id}});
    if (!rows)
        return std::unexpected(rows.error());
    if (rows->empty())
        return std::unexpected(deckaro_error(DeckaroError::DeckNotFound, deck_id));
    auto deck = map_deck_head_row(rows->front(), std::move(*restored));
    if (!deck)
        return std::unexpected(deck.error());
    return std::move(*deck);
}

std::expected<void, CommandError> delete_deck_snapshot(db::TenantScopedConn& conn, std::string_view id) {
    if (id.empty())
        return std::unexpected(deckaro_error(DeckaroError::EmptyId));
    auto transaction = conn.transaction(db::TransactionKind::Immediate);
    if (!transaction)
        return std::unexpected(transaction.error());
    // The deck id must be read before the row goes: the collection below needs it, and nothing
    // else here knows it.
    auto row = conn.query_optional(snapshot_deck_sql, {{":id", id}});
    if (!row)
        return std::unexpected(row.error());
    if (!*row)
        return std::unexpected(deckaro_error(DeckaroError::SnapshotNotFound, id));
    auto deck_id = (*row)->get<std::string>(0);
    if (!deck_id)
        return std::unexpected(deck_id.error());
    auto deleted = conn.execute(delete_snapshot_sql, {{":id", id}});
    if (!deleted)
        return std::unexpected(deleted.error());
    // Runs before the commit, so if the collection fails the version is kept too, and its blobs
    // with it.
    if (auto collected = collect_deck_blobs(conn, *deck_id); !collected)
        return std::unexpected(collected.error());
    if (auto committed = transaction->commit(); !committed)
        return std::unexpected(committed.error());
    return {};
}

std::expected<std::vector<SnapshotSummary>, CommandError> deck_snapshot_summaries(db::TenantScopedConn& conn) {
    // No deck id is bound: the query groups the tenant's versions by deck, so a deck without
    // versions has no row.
    auto summaries = db::query_mapped(conn, summaries_sql, {}, map_snapshot_summary_row);
    if (!summaries)
        return std::unexpected(summaries.error());
    return std::move(*summaries);
}

} // namespace varelix::deckaro
