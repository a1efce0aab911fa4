// Bridges: create (insert or revive), delete (tombstone) and the three listings.
#include "notella/bridges.h"

#include "core/ids.h"
#include "core/time.h"
#include "notella/note_rules.h"
#include "notella/notella_error.h"
#include "notella/notes.h"
#include "notella/rows.h"

namespace varelix::notella {

namespace {

// Keeps the links between notes and artefacts in one table, where deletion only sets deleted_at
// and the listings skip such rows. Creating a link checks the input and looks up the note, then
// hands three statements to revive_or_insert: revive a tombstone, insert a row, read the live one.
// The listings pass a query and a row mapper to collect_rows. No parameter list here sets :thex,
// which is left to the tenant-scoped connection.
constexpr std::string_view revive_sql =
    "UPDATE notella_bridges SET deleted_at = NULL, label = :label, device_id = :dev "
    "WHERE tenant_id = :thex AND note_id = :note_id AND artefact_kind = :kind AND artefact_ref = :ref "
    "AND deleted_at IS NOT NULL";
// OR IGNORE turns a uniqueness conflict into no insert rather than an error, so the live row has
// to be read back afterwards to learn which one holds the key.
constexpr std::string_view insert_sql =
    "INSERT OR IGNORE INTO notella_bridges (id, tenant_id, note_id, artefact_kind, artefact_ref, label, created_at, "
    "device_id) VALUES (:id, :thex, :note_id, :kind, :ref, :label, :now, :dev)";
constexpr std::string_view find_live_sql =
    "SELECT id, note_id, artefact_kind, artefact_ref, label, created_at FROM notella_bridges "
    "WHERE tenant_id = :thex AND note_id = :note_id AND artefact_kind = :kind AND artefact_ref = :ref "
    "AND deleted_at IS NULL";
constexpr std::string_view delete_sql = "UPDATE notella_bridges SET deleted_at = :now, device_id = :dev "
                                        "WHERE id = :id AND tenant_id = :thex AND deleted_at IS NULL";
constexpr std::string_view for_note_sql =
    "SELECT id, note_id, artefact_kind, artefact_ref, label, created_at FROM notella_bridges "
    "WHERE tenant_id = :thex AND note_id = :note_id AND deleted_at IS NULL ORDER BY created_at DESC";
constexpr std::string_view for_artefact_sql =
    "SELECT id, note_id, artefact_kind, artefact_ref, label, created_at FROM notella_bridges "
    "WHERE tenant_id = :thex AND artefact_kind = :kind AND artefact_ref = :ref AND deleted_at IS NULL "
    "ORDER BY created_at DESC";
// The join drops notes that are in the trash, which the two plain listings do not do. NOCASE puts
// "apple" before "Banana"; a byte-order sort would reverse them.
constexpr std::string_view notes_linking_sql =
    "SELECT b.id, n.id, n.title, b.label, b.created_at FROM notella_bridges b "
    "JOIN notella_notes n ON n.id = b.note_id "
    "WHERE b.tenant_id = :thex AND b.artefact_kind = :kind AND b.artefact_ref = :ref "
    "AND b.deleted_at IS NULL AND n.deleted_at IS NULL "
    "ORDER BY n.title COLLATE NOCASE ASC, b.created_at DESC";

// Columns are read by position, not by name, so the fields here have to follow the column order of
// the three SELECTs that use this mapper.
std::expected<NoteBridge, AppError> map_bridge(db::Row const& row) {
    NoteBridge bridge;
    auto read = db::read_columns(row, bridge.id, bridge.note_id, bridge.artefact_kind, bridge.artefact_ref,
                                 bridge.label, bridge.created_at);
    if (!read)
        return std::unexpected(read.error());
    return bridge;
}

// Matches notes_linking_sql alone, where two columns are both called id: the bridge's comes first,
// then the note's.
std::expected<ArtefactNoteLink, AppError> map_note_link(db::Row const& row) {
    ArtefactNoteLink link;
    auto read = db::read_columns(row, link.bridge_id, link.note_id, link.note_title, link.label, link.created_at);
    if (!read)
        return std::unexpected(read.error());
    return link;
}

} // namespace

// The checks and the note lookup come before any write, so a refused input leaves the table as it
// was. A revived row keeps its old id and created_at, since revive_sql sets neither, and so
// returns to its old place in the newest-first listings. Its label is overwritten, even by an
// empty one.
std::expected<NoteBridge, CommandError> create_bridge(db::TenantScopedConn& conn, BridgeInput const& input) {
    if (input.note_id.empty())
        return std::unexpected(notella_error(NotellaError::EmptyNoteId));
    if (auto ok = check_artefact_kind(input.artefact_kind); !ok)
        return std::unexpected(ok.error());
    if (input.artefact_ref.empty())
        return std::unexpected(notella_error(NotellaError::EmptyArtefactRef));
    auto note = existing_note(conn, input.note_id);
    if (!note)
        return std::unexpected(note.error());
    auto device = conn.device_id();
    if (!device)
        return std::unexpected(device.error());
    // Each list extends the one before, to match the placeholders of its statement: three entries
    // find the row, five revive it and seven insert it. The copies are taken before the moves
    // below empty their sources.
    db::Params key{{":note_id", input.note_id}, {":kind", input.artefact_kind}, {":ref", input.artefact_ref}};
    db::Params revive = key;
    revive.push_back({":label", input.label});
    revive.push_back({":dev", *device});
    db::Params insert = revive;
    insert.push_back({":id", new_id()});
    insert.push_back({":now", now_ms()});
    return revive_or_insert<NoteBridge>(conn, {revive_sql, std::move(revive)}, {insert_sql, std::move(insert)},
                                        {find_live_sql, std::move(key)}, map_bridge,
                                        notella_error(NotellaError::BridgeInsertVanished));
}

std::expected<void, CommandError> delete_bridge(db::TenantScopedConn& conn, std::string_view id) {
    if (id.empty())
        return std::unexpected(notella_error(NotellaError::EmptyId));
    auto device = conn.device_id();
    if (!device)
        return std::unexpected(device.error());
    auto changed = conn.execute(delete_sql, {{":id", id}, {":now", now_ms()}, {":dev", *device}});
    if (!changed)
        return std::unexpected(changed.error());
    // No row changed means the id is unknown, belongs to another tenant or is already a tombstone,
    // so deleting the same bridge twice gives NotFound the second time.
    if (*changed == 0)
        return std::unexpected(notella_error(NotellaError::NotFound, id));
    return {};
}

std::expected<std::vector<NoteBridge>, CommandError> list_bridges_for_note(db::TenantScopedConn& conn,
                                                                           std::string_view note_id) {
    if (note_id.empty())
        return std::unexpected(notella_error(NotellaError::EmptyNoteId));
    return collect_rows<NoteBridge>(conn, for_note_sql, {{":note_id", note_id}}, map_bridge);
}

std::expected<std::vector<NoteBridge>, CommandError> list_bridges_for_artefact(db::TenantScopedConn& conn,
                                                                               std::string_view kind,
                                                                               std::string_view ref) {
    // Only the kind is checked; `ref` goes into the query as given, and an artefact without
    // bridges gives an empty list.
    if (auto ok = check_artefact_kind(kind); !ok)
        return std::unexpected(ok.error());
    return collect_rows<NoteBridge>(conn, for_artefact_sql, {{":kind", kind}, {":ref", ref}}, map_bridge);
}

std::expected<std::vector<ArtefactNoteLink>, CommandError> list_notes_linking_artefact(db::TenantScopedConn& conn,
                                                                                       std::string_view kind,
                                                                                       std::string_view ref) {
    // Rejects a bad kind or an empty reference as an error, so that an empty list means no live
    // note is linked.
    if (auto ok = check_artefact_kind(kind); !ok)
        return std::unexpected(ok.error());
    if (ref.empty())
        return std::unexpected(notella_error(NotellaError::EmptyArtefactRef));
    return collect_rows<ArtefactNoteLink>(conn, notes_linking_sql, {{":kind", kind}, {":ref", ref}}, map_note_link);
}

} // namespace varelix::notella
