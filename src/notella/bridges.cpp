// Bridges: create (insert or revive), delete (tombstone) and the three listings.
#include "notella/bridges.h"

#include "core/ids.h"
#include "core/time.h"
#include "notella/note_rules.h"
#include "notella/notes.h"
#include "notella/rows.h"

#include <algorithm>
#include <array>

namespace varelix::notella {

namespace {

// The order is the one the refusal lists them in; the table's CHECK holds the same six.
constexpr std::array<std::string_view, 6> artefact_kinds = {"scriva_document", "tabrio_spreadsheet", "tabrio_cell",
                                                            "foldane_file",    "foldane_folder",     "kalora_event"};

constexpr std::string_view revive_sql =
    "UPDATE notella_bridges SET deleted_at = NULL, label = :label, device_id = :dev "
    "WHERE tenant_id = :thex AND note_id = :note_id AND artefact_kind = :kind AND artefact_ref = :ref "
    "AND deleted_at IS NOT NULL";
constexpr std::string_view insert_sql =
    "INSERT OR IGNORE INTO notella_bridges (id, tenant_id, note_id, artefact_kind, artefact_ref, label, created_at, "
    "device_id) VALUES (:id, :thex, :note_id, :kind, :ref, :label, :now, :dev)";
constexpr std::string_view find_live_sql =
    "SELECT id, note_id, artefact_kind, artefact_ref, label, created_at FROM notella_bridges "
    "WHERE tenant_id = :thex AND note_id = :note_id AND artefact_kind = :kind AND artefact_ref = :ref "
    "AND deleted_at IS NULL";
constexpr std::string_view delete_sql =
    "UPDATE notella_bridges SET deleted_at = :now, device_id = :dev "
    "WHERE id = :id AND tenant_id = :thex AND deleted_at IS NULL";
constexpr std::string_view for_note_sql =
    "SELECT id, note_id, artefact_kind, artefact_ref, label, created_at FROM notella_bridges "
    "WHERE tenant_id = :thex AND note_id = :note_id AND deleted_at IS NULL ORDER BY created_at DESC";
constexpr std::string_view for_artefact_sql =
    "SELECT id, note_id, artefact_kind, artefact_ref, label, created_at FROM notella_bridges "
    "WHERE tenant_id = :thex AND artefact_kind = :kind AND artefact_ref = :ref AND deleted_at IS NULL "
    "ORDER BY created_at DESC";
constexpr std::string_view notes_linking_sql =
    "SELECT b.id, n.id, n.title, b.label, b.created_at FROM notella_bridges b "
    "JOIN notella_notes n ON n.id = b.note_id "
    "WHERE b.tenant_id = :thex AND b.artefact_kind = :kind AND b.artefact_ref = :ref "
    "AND b.deleted_at IS NULL AND n.deleted_at IS NULL "
    "ORDER BY n.title COLLATE NOCASE ASC, b.created_at DESC";

std::expected<void, CommandError> check_kind(std::string_view kind) {
    if (std::ranges::find(artefact_kinds, kind) != artefact_kinds.end())
        return {};
    std::string message = "artefact_kind must be one of [";
    for (size_t i = 0; i < artefact_kinds.size(); ++i) {
        if (i > 0)
            message += ", ";
        message += '"';
        message += artefact_kinds[i];
        message += '"';
    }
    message += ']';
    return std::unexpected(CommandError::invalid_input(std::move(message)));
}

CommandError empty_ref() { return CommandError::invalid_input("empty artefact_ref"); }

std::expected<NoteBridge, AppError> map_bridge(db::Row const& row) {
    NoteBridge bridge;
    auto read = read_columns(row, bridge.id, bridge.note_id, bridge.artefact_kind, bridge.artefact_ref, bridge.label,
                             bridge.created_at);
    if (!read)
        return std::unexpected(read.error());
    return bridge;
}

std::expected<ArtefactNoteLink, AppError> map_note_link(db::Row const& row) {
    ArtefactNoteLink link;
    auto read = read_columns(row, link.bridge_id, link.note_id, link.note_title, link.label, link.created_at);
    if (!read)
        return std::unexpected(read.error());
    return link;
}

} // namespace

std::expected<NoteBridge, CommandError> create_bridge(db::TenantScopedConn& conn, BridgeInput const& input) {
    if (input.note_id.empty())
        return std::unexpected(empty_note_id());
    if (auto ok = check_kind(input.artefact_kind); !ok)
        return std::unexpected(ok.error());
    if (input.artefact_ref.empty())
        return std::unexpected(empty_ref());
    auto note = load_note(conn, input.note_id);
    if (!note)
        return std::unexpected(note.error());
    if (!*note)
        return std::unexpected(CommandError::not_found(input.note_id));
    auto device = conn.device_id();
    if (!device)
        return std::unexpected(to_command_error(device.error()));
    db::Params key{{":note_id", input.note_id}, {":kind", input.artefact_kind}, {":ref", input.artefact_ref}};
    db::Params revive = key;
    revive.push_back({":label", input.label});
    revive.push_back({":dev", *device});
    auto revived = conn.execute(revive_sql, revive);
    if (!revived)
        return std::unexpected(to_command_error(revived.error()));
    if (*revived == 0) {
        // A live row of the same note and artefact makes this insert do nothing.
        db::Params insert = std::move(revive);
        insert.push_back({":id", new_id()});
        insert.push_back({":now", now_ms()});
        auto inserted = conn.execute(insert_sql, insert);
        if (!inserted)
            return std::unexpected(to_command_error(inserted.error()));
    }
    auto live = first_row<NoteBridge>(conn, find_live_sql, key, map_bridge);
    if (!live)
        return std::unexpected(live.error());
    if (!*live)
        return std::unexpected(CommandError::internal("bridge insert vanished"));
    return std::move(**live);
}

std::expected<void, CommandError> delete_bridge(db::TenantScopedConn& conn, std::string_view id) {
    if (id.empty())
        return std::unexpected(empty_id());
    auto device = conn.device_id();
    if (!device)
        return std::unexpected(to_command_error(device.error()));
    auto changed = conn.execute(delete_sql, {{":id", id}, {":now", now_ms()}, {":dev", *device}});
    if (!changed)
        return std::unexpected(to_command_error(changed.error()));
    if (*changed == 0)
        return std::unexpected(CommandError::not_found(std::string(id)));
    return {};
}

std::expected<std::vector<NoteBridge>, CommandError> list_bridges_for_note(db::TenantScopedConn& conn,
                                                                           std::string_view note_id) {
    if (note_id.empty())
        return std::unexpected(empty_note_id());
    return collect_rows<NoteBridge>(conn, for_note_sql, {{":note_id", note_id}}, map_bridge);
}

std::expected<std::vector<NoteBridge>, CommandError>
list_bridges_for_artefact(db::TenantScopedConn& conn, std::string_view kind, std::string_view ref) {
    if (auto ok = check_kind(kind); !ok)
        return std::unexpected(ok.error());
    return collect_rows<NoteBridge>(conn, for_artefact_sql, {{":kind", kind}, {":ref", ref}}, map_bridge);
}

std::expected<std::vector<ArtefactNoteLink>, CommandError>
list_notes_linking_artefact(db::TenantScopedConn& conn, std::string_view kind, std::string_view ref) {
    if (auto ok = check_kind(kind); !ok)
        return std::unexpected(ok.error());
    if (ref.empty())
        return std::unexpected(empty_ref());
    return collect_rows<ArtefactNoteLink>(conn, notes_linking_sql, {{":kind", kind}, {":ref", ref}}, map_note_link);
}

} // namespace varelix::notella
