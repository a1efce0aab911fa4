// Deck insert, load, list, update and soft delete.
#include "deckaro/decks.h"

#include "core/ids.h"
#include "core/time.h"
#include "db/query_mapped.h"
#include "db/sql_text.h"
#include "deckaro/deck_rules.h"
#include "deckaro/deckaro_error.h"

#include <future>
#include <system_error>

namespace varelix::deckaro {

namespace {

constexpr std::string_view insert_deck_sql =
    "INSERT INTO deckaro_decks (tenant_id, id, name, deck_json, created_at, updated_at, deleted_at, device_id) "
    "VALUES (:thex, :id, :name, :deck, :now, :now, NULL, :device)";

constexpr auto load_live_deck_sql = db::sql_concat(
    "SELECT ", deck_columns, " FROM deckaro_decks WHERE tenant_id = :thex AND id = :id AND deleted_at IS NULL");

// octet_length of a column is answered from the record header: the document's overflow
// pages are never read, whatever its size.
constexpr std::string_view list_decks_sql =
    "SELECT id, name, created_at, updated_at, octet_length(deck_json) FROM deckaro_decks "
    "WHERE tenant_id = :thex AND deleted_at IS NULL ORDER BY updated_at DESC, id DESC";

constexpr std::string_view update_deck_sql =
    "UPDATE deckaro_decks SET name = COALESCE(:name, name), deck_json = COALESCE(:deck, deck_json), "
    "updated_at = :now, device_id = :device WHERE tenant_id = :thex AND id = :id AND deleted_at IS NULL";

// The row as the update left it is read in the update's own transaction, and only its
// head when the patch brought the document. Not RETURNING: that loads every old column,
// so a new document also cost a copy of the whole old one. The head never touches the
// document: id and name sit before it in the row, and the times, which sit after it (only
// reachable through all of it), come from the list index, found by the time just written.
constexpr std::string_view load_written_deck_head_sql =
    "SELECT d.id, d.name, i.created_at, i.updated_at FROM deckaro_decks AS d "
    "JOIN deckaro_decks AS i INDEXED BY idx_deckaro_decks_list "
    "ON i.tenant_id = d.tenant_id AND i.deleted_at IS NULL AND i.updated_at = :now AND i.id = d.id "
    "WHERE d.tenant_id = :thex AND d.id = :id";

constexpr std::string_view trash_deck_sql =
    "UPDATE deckaro_decks SET deleted_at = :now, updated_at = :now, device_id = :device "
    "WHERE tenant_id = :thex AND id = :id AND deleted_at IS NULL";

// A document's syntax, checked at once when it is small, or, from a megabyte up, on a thread
// of its own while the write runs: on a 20 MB deck the check took about a third of a save,
// all of it spent waiting for the bytes to reach this core, and the write needs none of its
// result until it commits. The size rule always comes first, before any statement.
class SyntaxCheck {
public:
    static constexpr size_t checked_beside_the_write = 1024 * 1024;

    // The refusal of an oversized document, or of a small invalid one, comes back at once.
    static std::expected<SyntaxCheck, CommandError> start(std::optional<std::string> const& document) {
        SyntaxCheck check;
        if (!document)
            return check;
        if (auto ok = check_deck_json_size(*document); !ok)
            return std::unexpected(ok.error());
        if (document->size() >= checked_beside_the_write) {
            try {
                check.m_running = std::async(
                    std::launch::async, [text = std::string_view(*document)] { return check_deck_json_syntax(text); });
                return check;
            } catch (std::system_error const&) {
                // No thread to be had: the check runs here, as for a small document.
            }
        }
        if (auto ok = check_deck_json_syntax(*document); !ok)
            return std::unexpected(ok.error());
        return check;
    }

    // Waits for a check still running; a check already passed (or none) answers at once.
    std::expected<void, CommandError> outcome() {
        return m_running.valid() ? m_running.get() : std::expected<void, CommandError>{};
    }

private:
    std::future<std::expected<void, CommandError>> m_running;
};

// The patch's UPDATE and the read-back of the row it left, in one BEGIN IMMEDIATE
// transaction left open in `transaction` for the caller to commit. The document goes to the
// library straight from the patch: at 64 MiB, each copy counts.
std::expected<db::Row, CommandError> write_patch(db::TenantScopedConn& conn,
                                                 std::optional<db::Transaction>& transaction, std::string_view id,
                                                 std::optional<std::string> const& name,
                                                 std::optional<std::string> const& document, int64_t now) {
    auto begun = conn.transaction(db::TransactionKind::Immediate);
    if (!begun)
        return std::unexpected(begun.error());
    transaction.emplace(std::move(*begun));
    // Inside the transaction: this installation's id, when it is first made here, goes
    // with the write if a refused document rolls it back.
    auto device = conn.device_id();
    if (!device)
        return std::unexpected(device.error());
    db::Params params{{":name", name}, {":now", now}, {":device", *device}, {":id", id}};
    std::expected<int64_t, AppError> changed;
    if (document) {
        changed = conn.execute(update_deck_sql, params, db::TextInPlace{":deck", *document});
    } else {
        params.push_back({":deck", nullptr});
        changed = conn.execute(update_deck_sql, params);
    }
    if (!changed)
        return std::unexpected(changed.error());
    if (*changed == 0)
        return std::unexpected(deckaro_error(DeckaroError::DeckNotFound, id));
    db::Params read_params{{":id", id}};
    if (document)
        read_params.push_back({":now", now});
    auto row = conn.query_optional(document ? load_written_deck_head_sql : load_live_deck_sql.view(), read_params);
    if (!row)
        return std::unexpected(row.error());
    if (!*row)
        return std::unexpected(deckaro_error(DeckaroError::DeckNotFound, id));
    return std::move(**row);
}

} // namespace

std::expected<Deck, CommandError> insert_deck(db::TenantScopedConn& conn, DeckInput const& input) {
    auto name = checked_deck_name(input.name);
    if (!name)
        return std::unexpected(name.error());
    if (auto ok = check_deck_json(input.deck_json); !ok)
        return std::unexpected(ok.error());

    Deck deck;
    deck.id = new_id();
    deck.created_at = deck.updated_at = now_ms();
    auto device = conn.device_id();
    if (!device)
        return std::unexpected(device.error());
    auto inserted = conn.execute(insert_deck_sql, {{":id", deck.id},
                                                   {":name", *name},
                                                   {":deck", input.deck_json},
                                                   {":now", deck.created_at},
                                                   {":device", *device}});
    if (!inserted)
        return std::unexpected(inserted.error());
    deck.name = std::move(*name);
    deck.deck_json = input.deck_json;
    return deck;
}

std::expected<std::optional<Deck>, CommandError> load_live_deck(db::TenantScopedConn& conn, std::string_view id) {
    if (id.empty())
        return std::unexpected(deckaro_error(DeckaroError::EmptyId));
    auto row = conn.query_optional(load_live_deck_sql, {{":id", id}});
    if (!row)
        return std::unexpected(row.error());
    if (!*row)
        return std::optional<Deck>{};
    auto deck = map_deck_row(**row);
    if (!deck)
        return std::unexpected(deck.error());
    return std::optional<Deck>(std::move(*deck));
}

std::expected<std::vector<DeckSummary>, CommandError> list_decks(db::TenantScopedConn& conn) {
    auto decks = db::query_mapped(conn, list_decks_sql, {}, map_deck_summary_row);
    if (!decks)
        return std::unexpected(decks.error());
    return std::move(*decks);
}

std::expected<Deck, CommandError> update_deck(db::TenantScopedConn& conn, std::string_view id, DeckPatch patch) {
    if (id.empty())
        return std::unexpected(deckaro_error(DeckaroError::EmptyId));
    if (patch.is_empty())
        return std::unexpected(deckaro_error(DeckaroError::EmptyPatch));
    std::optional<std::string> name;
    if (patch.name) {
        auto checked = checked_deck_name(*patch.name);
        if (!checked)
            return std::unexpected(checked.error());
        name = std::move(*checked);
    }
    auto syntax = SyntaxCheck::start(patch.deck_json);
    if (!syntax)
        return std::unexpected(syntax.error());

    // Nothing below is committed before the syntax check has answered: a document found
    // invalid leaves the transaction to roll back, so the refused patch writes nothing.
    std::optional<db::Transaction> transaction;
    int64_t const now = now_ms();
    auto head = write_patch(conn, transaction, id, name, patch.deck_json, now);
    if (auto valid = syntax->outcome(); !valid)
        return std::unexpected(valid.error());
    if (!head)
        return std::unexpected(head.error());
    auto deck = patch.deck_json ? map_deck_head_row(*head, std::move(*patch.deck_json)) : map_deck_row(*head);
    if (!deck)
        return std::unexpected(deck.error());
    if (auto committed = transaction->commit(); !committed)
        return std::unexpected(committed.error());
    return std::move(*deck);
}

std::expected<void, CommandError> trash_deck(db::TenantScopedConn& conn, std::string_view id) {
    if (id.empty())
        return std::unexpected(deckaro_error(DeckaroError::EmptyId));
    auto device = conn.device_id();
    if (!device)
        return std::unexpected(device.error());
    auto changed = conn.execute(trash_deck_sql, {{":now", now_ms()}, {":device", *device}, {":id", id}});
    if (!changed)
        return std::unexpected(changed.error());
    if (*changed == 0)
        return std::unexpected(deckaro_error(DeckaroError::DeckNotFound, id));
    return {};
}

} // namespace varelix::deckaro
