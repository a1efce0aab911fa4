// Workbook versions (see versions.h).
#include "tabrio/versions/versions.h"

#include "core/ids.h"
#include "core/time.h"
#include "db/read_columns.h"
#include "db/sql_text.h"
#include "db/text_in_place.h"
#include "tabrio/cell_metadata.h"
#include "tabrio/cell_text.h"
#include "tabrio/cells.h"
#include "tabrio/joined_transaction.h"
#include "tabrio/queries.h"
#include "tabrio/settings.h"
#include "tabrio/sheets.h"
#include "tabrio/spreadsheets.h"
#include "tabrio/tabrio_error.h"
#include "tabrio/versions/payload_build.h"
#include "tabrio/versions/snapshot_payload.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <functional>
#include <mutex>
#include <unordered_map>

namespace varelix::tabrio {

namespace {

constexpr std::string_view versions_table = "tabrio_spreadsheet_snapshots";

constexpr std::string_view insert_snapshot_sql =
    "INSERT INTO tabrio_spreadsheet_snapshots (id, tenant_id, spreadsheet_id, name, payload_json, label, "
    "snapshot_at, kind) VALUES (:id, :thex, :sid, :name, :payload, :label, :at, :kind)";

constexpr std::string_view newest_version_sql =
    "SELECT id, octet_length(payload_json) FROM tabrio_spreadsheet_snapshots WHERE tenant_id = :thex AND "
    "spreadsheet_id = :sid "
    "ORDER BY snapshot_at DESC LIMIT 1";

constexpr std::string_view version_payload_sql =
    "SELECT payload_json FROM tabrio_spreadsheet_snapshots WHERE id = :id AND tenant_id = :thex";

constexpr char snapshots_of_workbook[] =
    " FROM tabrio_spreadsheet_snapshots WHERE tenant_id = :thex AND spreadsheet_id = :sid ORDER BY snapshot_at DESC";
constexpr auto list_snapshots_sql =
    db::sql_concat("SELECT id, spreadsheet_id, name, payload_json, label, snapshot_at, kind", snapshots_of_workbook);
// The same rows with an empty payload: a version of a large workbook holds megabytes.
constexpr auto list_snapshot_heads_sql =
    db::sql_concat("SELECT id, spreadsheet_id, name, '', label, snapshot_at, kind", snapshots_of_workbook);

constexpr std::string_view delete_snapshot_sql =
    "DELETE FROM tabrio_spreadsheet_snapshots WHERE id = :id AND tenant_id = :thex";

std::expected<SpreadsheetSnapshot, AppError> snapshot_from_row(db::Row const& row) {
    SpreadsheetSnapshot s;
    auto read = db::read_columns(row, s.id, s.spreadsheet_id, s.name, s.payload_json, s.label, s.snapshot_at, s.kind);
    if (!read)
        return std::unexpected(read.error());
    return s;
}

// Numbers are equal only when of the same kind (non-negative integer, negative integer,
// floating point) and value; everything else as JSON values, member order aside.
bool same_json(nlohmann::json const& a, nlohmann::json const& b) {
    if (a.type() != b.type())
        return false;
    if (a.is_object()) {
        if (a.size() != b.size())
            return false;
        for (auto const& [key, value] : a.items()) {
            auto other = b.find(key);
            if (other == b.end() || !same_json(value, *other))
                return false;
        }
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!same_json(a[i], b[i]))
                return false;
        return true;
    }
    return a == b;
}

// The content of a payload as the change test sees it: the object without its
// "spreadsheet" member, or nothing when the text is not a JSON object.
std::optional<nlohmann::json> workbook_content(std::string_view payload) {
    auto parsed = nlohmann::json::parse(payload, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    parsed.erase("spreadsheet");
    return parsed;
}

// What is kept of a payload the builder wrote: the hash of its content and the length of
// the whole text (a stored text of another length is not the one written).
struct WrittenPayload {
    ContentHash content;
    int64_t bytes = 0;
};

// The content hashes of the versions whose payloads this process's builder wrote, the most
// recent ones. The builder writes equal contents as equal texts, so between its own
// payloads equal hashes are equal contents and different ones a change: the newest payload
// is then neither read back nor parsed. Payloads written otherwise (an earlier program,
// another device) go through the comparison of their JSON values.
class BuilderPayloads {
public:
    void add(std::string const& version_id, WrittenPayload written) {
        std::lock_guard lock(m_lock);
        if (!m_hashes.emplace(version_id, written).second)
            return;
        m_order.push_back(version_id);
        if (m_order.size() > capacity) {
            m_hashes.erase(m_order.front());
            m_order.pop_front();
        }
    }
    std::optional<WrittenPayload> find(std::string const& version_id) {
        std::lock_guard lock(m_lock);
        auto found = m_hashes.find(version_id);
        if (found == m_hashes.end())
            return std::nullopt;
        return found->second;
    }

private:
    static constexpr size_t capacity = 1024;
    std::mutex m_lock;
    std::deque<std::string> m_order;
    std::unordered_map<std::string, WrittenPayload> m_hashes;
};

BuilderPayloads& builder_payloads() {
    static BuilderPayloads payloads;
    return payloads;
}

bool same_content(std::string_view stored, std::string_view current) {
    auto stored_text = content_text(stored);
    auto current_text = content_text(current);
    if (stored_text && current_text && *stored_text == *current_text)
        return true;
    auto before = workbook_content(stored);
    auto now = workbook_content(current);
    return before && now && same_json(*before, *now);
}

// The whole text of the payload of `parts`, as the cells are stored now.
std::expected<std::string, CommandError> whole_payload(db::TenantScopedConn& conn, SnapshotPayload& parts,
                                                       size_t reserve_bytes = 0) {
    std::string text;
    text.reserve(reserve_bytes);
    auto written = write_payload_pieces(conn, parts, [&](std::string_view piece) -> std::expected<void, CommandError> {
        text.append(piece);
        return {};
    });
    if (!written)
        return std::unexpected(written.error());
    if (!*written)
        return payload_from_records(conn, parts);
    return text;
}

} // namespace

std::expected<BuiltPayload, CommandError> build_snapshot_payload(db::TenantScopedConn& conn,
                                                                 std::string_view spreadsheet_id) {
    auto workbook = stamped_workbook(conn, spreadsheet_id);
    if (!workbook)
        return std::unexpected(workbook.error());
    auto reading = JoinedTransaction::open(conn);
    if (!reading)
        return db_failure(reading);
    auto parts = read_payload_parts(conn, std::move(*workbook));
    if (!parts)
        return std::unexpected(parts.error());
    auto text = whole_payload(conn, *parts);
    if (!text)
        return std::unexpected(text.error());
    if (auto done = reading->commit(); !done)
        return db_failure(done);
    return BuiltPayload{std::move(parts->spreadsheet.name), std::move(*text)};
}

namespace {

constexpr int FEW_PAGES_KIB = 8192;

// While a payload of many megabytes is inserted, the connection keeps few pages in memory:
// SQLite makes a record of the whole payload, and a full page cache (the pages read to
// build the payload, then the payload's own pages) would come on top of it. The insert
// writes each page once, so the cache spares it nothing. The connection's own size comes
// back afterwards; a failure to change it only leaves the memory as it was.
class FewPagesWhile {
public:
    explicit FewPagesWhile(db::TenantScopedConn& conn) : m_connection(conn.connection()) {
        auto size = m_connection.query("PRAGMA cache_size");
        if (!size || size->empty())
            return;
        auto pages = size->front().get<int64_t>(0);
        if (!pages)
            return;
        m_before = *pages;
        // The pages let go are given back to the system too, not only to the heap: the
        // record is made in memory of its own.
        release_free_memory(conn);
        (void)m_connection.execute("PRAGMA cache_size = -" + std::to_string(FEW_PAGES_KIB));
    }
    ~FewPagesWhile() {
        if (m_before)
            (void)m_connection.execute("PRAGMA cache_size = " + std::to_string(*m_before));
    }
    FewPagesWhile(FewPagesWhile const&) = delete;
    FewPagesWhile& operator=(FewPagesWhile const&) = delete;

private:
    db::Connection& m_connection;
    std::optional<int64_t> m_before;
};

// Inserts the version's row with `payload` as its payload; answers the row's rowid.
std::expected<int64_t, CommandError> insert_version_row(db::TenantScopedConn& conn, SpreadsheetSnapshot const& snapshot,
                                                        std::string_view payload) {
    // The payload is bound where it lies: it stays as it is until the statement has run.
    auto statement = conn.connection().prepare_cached(insert_snapshot_sql);
    if (!statement)
        return db_failure(statement);
    auto bound = db::bind_with_tenant(*statement, conn.tenant_id(),
                                      {{":id", snapshot.id},
                                       {":sid", snapshot.spreadsheet_id},
                                       {":name", snapshot.name},
                                       {":label", snapshot.label},
                                       {":at", snapshot.snapshot_at},
                                       {":kind", snapshot.kind}});
    if (!bound)
        return db_failure(bound);
    if (auto bound_payload = statement->bind(db::TextInPlace{":payload", payload}); !bound_payload)
        return db_failure(bound_payload);
    if (auto inserted = statement->execute(); !inserted)
        return db_failure(inserted);
    return conn.connection().last_insert_rowid();
}

SpreadsheetSnapshot new_snapshot(SpreadsheetSnapshotInput const& input, SnapshotKind kind, std::string name) {
    return SpreadsheetSnapshot{new_id(),         input.spreadsheet_id, std::move(name), {}, input.label, now_ms(),
                               std::string(snapshot_kind_text(kind))};
}

// A payload of many megabytes is not held whole: its row is inserted with a placeholder of
// its length, then the payload is written a second time from the store, in pieces, into
// the stored text. The caller's write transaction holds the store as it was measured; a
// second writing that differs all the same is refused, and the transaction with it.
std::expected<void, CommandError> store_in_place(db::TenantScopedConn& conn, SpreadsheetSnapshot const& snapshot,
                                                 SnapshotPayload const& parts, PayloadPieces const& measured) {
    FewPagesWhile few_pages(conn);
    int64_t rowid = 0;
    {
        auto placeholder = db::ZeroText::make(static_cast<size_t>(measured.bytes));
        if (!placeholder)
            return db_failure(placeholder);
        auto inserted = insert_version_row(conn, snapshot, placeholder->text());
        if (!inserted)
            return std::unexpected(inserted.error());
        rowid = *inserted;
    }
    auto writer = db::TextWriter::open(conn.connection(), "tabrio_spreadsheet_snapshots", "payload_json", rowid);
    if (!writer)
        return db_failure(writer);
    auto written = write_payload_pieces(conn, parts, [&](std::string_view piece) -> std::expected<void, CommandError> {
        if (auto put = writer->write(piece); !put)
            return db_failure(put);
        return {};
    });
    if (!written)
        return std::unexpected(written.error());
    if (!*written || (*written)->bytes != measured.bytes || (*written)->content != measured.content)
        return std::unexpected(CommandError::internal("serialize snapshot: the workbook changed while it was written"));
    return {};
}

// Whether the current payload holds what the version does: compared by hash when this
// process wrote the version, else with the stored text (the current one made whole by
// `current_text` only when the hashes differ).
std::expected<bool, CommandError> unchanged_since(db::TenantScopedConn& conn, std::string const& version_id,
                                                  std::optional<int64_t> stored_bytes, PayloadPieces const& current,
                                                  std::function<std::expected<std::string, CommandError>()> const& current_text) {
    auto known = builder_payloads().find(version_id);
    if (known && stored_bytes == known->bytes)
        return current.content == known->content;
    auto row = conn.query_optional(version_payload_sql, {{":id", version_id}});
    if (!row)
        return db_failure(row);
    if (!*row)
        return false;
    auto stored = (*row)->get<std::string>(0);
    if (!stored)
        return db_failure(stored);
    if (auto content = content_text(*stored); content && hash_of(*content) == current.content)
        return true;
    auto text = current_text();
    if (!text)
        return std::unexpected(text.error());
    return same_content(*stored, *text);
}

// A payload measured: the parts it is written from, its length and content hash, and its
// whole text when it had to be made from records.
struct Measured {
    SnapshotPayload parts;
    PayloadPieces pieces;
    std::optional<std::string> whole;
};

// The payload of `workbook` written a first time, only to be measured and hashed.
std::expected<Measured, CommandError> measure(db::TenantScopedConn& conn, Spreadsheet workbook) {
    auto parts = read_payload_parts(conn, std::move(workbook));
    if (!parts)
        return std::unexpected(parts.error());
    auto written = write_payload_pieces(conn, *parts, [](std::string_view) -> std::expected<void, CommandError> {
        return {};
    });
    if (!written)
        return std::unexpected(written.error());
    Measured out{std::move(*parts), {}, std::nullopt};
    if (*written) {
        out.pieces = **written;
        return out;
    }
    auto text = payload_from_records(conn, out.parts);
    if (!text)
        return std::unexpected(text.error());
    auto content = content_text(*text);
    out.pieces = PayloadPieces{static_cast<int64_t>(text->size()), content ? hash_of(*content) : ContentHash{}};
    out.whole = std::move(*text);
    return out;
}

// Whether the workbook's newest version holds what `m` does (false when it has none).
std::expected<bool, CommandError> same_as_newest(db::TenantScopedConn& conn, std::string_view spreadsheet_id,
                                                 Measured& m) {
    auto newest = conn.query_optional(newest_version_sql, {{":sid", spreadsheet_id}});
    if (!newest)
        return db_failure(newest);
    if (!*newest)
        return false;
    auto version_id = (*newest)->get<std::string>(0);
    if (!version_id)
        return db_failure(version_id);
    auto stored_bytes = (*newest)->get<std::optional<int64_t>>(1);
    if (!stored_bytes)
        return db_failure(stored_bytes);
    return unchanged_since(conn, *version_id, *stored_bytes, m.pieces, [&] {
        return m.whole ? std::expected<std::string, CommandError>(*m.whole)
                       : whole_payload(conn, m.parts, static_cast<size_t>(m.pieces.bytes));
    });
}

// The count of the store's changes committed by other connections, as this one sees them.
std::expected<int64_t, CommandError> data_version(db::TenantScopedConn& conn) {
    auto row = conn.connection().query_one("PRAGMA data_version");
    if (!row)
        return db_failure(row);
    auto version = row->get<int64_t>(0);
    if (!version)
        return db_failure(version);
    return *version;
}

// Takes a version of the workbook as it is now; with `only_if_changed`, only when its
// content differs from that of the workbook's newest version (nothing otherwise). The
// payload is measured under a read transaction, which holds up no writer; the version's
// row then goes in under a write transaction, whole for an ordinary workbook, written in
// place from the store for a large one, which must then be as it was measured: another
// connection's write in between has it measured again. The payload's text is answered
// when asked for (read back when it was written in place).
std::expected<std::optional<SpreadsheetSnapshot>, CommandError> take_version(db::TenantScopedConn& conn,
                                                                             SpreadsheetSnapshotInput const& input,
                                                                             SnapshotKind kind, bool only_if_changed,
                                                                             VersionPayloads payloads) {
    auto workbook = stamped_workbook(conn, input.spreadsheet_id);
    if (!workbook)
        return std::unexpected(workbook.error());
    auto reading = JoinedTransaction::open(conn);
    if (!reading)
        return db_failure(reading);
    auto measured = measure(conn, *workbook);
    if (!measured)
        return std::unexpected(measured.error());
    auto seen = data_version(conn);
    if (!seen)
        return std::unexpected(seen.error());
    if (auto done = reading->commit(); !done)
        return db_failure(done);
    if (only_if_changed) {
        auto unchanged = same_as_newest(conn, input.spreadsheet_id, *measured);
        if (!unchanged)
            return std::unexpected(unchanged.error());
        if (*unchanged)
            return std::optional<SpreadsheetSnapshot>{};
    }
    auto writing = JoinedTransaction::open(conn, db::TransactionKind::Immediate);
    if (!writing)
        return db_failure(writing);
    auto now = data_version(conn);
    if (!now)
        return std::unexpected(now.error());
    if (*now != *seen) {
        measured = measure(conn, std::move(*workbook));
        if (!measured)
            return std::unexpected(measured.error());
        auto unchanged = only_if_changed ? same_as_newest(conn, input.spreadsheet_id, *measured) : false;
        if (!unchanged)
            return std::unexpected(unchanged.error());
        if (*unchanged)
            return std::optional<SpreadsheetSnapshot>{};
    }
    auto& m = *measured;
    auto snapshot = new_snapshot(input, kind, m.parts.spreadsheet.name);
    if (!m.whole && static_cast<size_t>(m.pieces.bytes) >= LARGE_PAYLOAD_BYTES) {
        if (auto stored = store_in_place(conn, snapshot, m.parts, m.pieces); !stored)
            return std::unexpected(stored.error());
    } else {
        if (!m.whole) {
            auto text = whole_payload(conn, m.parts, static_cast<size_t>(m.pieces.bytes));
            if (!text)
                return std::unexpected(text.error());
            m.whole = std::move(*text);
        }
        if (auto inserted = insert_version_row(conn, snapshot, *m.whole); !inserted)
            return std::unexpected(inserted.error());
    }
    if (auto done = writing->commit(); !done)
        return db_failure(done);
    builder_payloads().add(snapshot.id, WrittenPayload{m.pieces.content, m.pieces.bytes});
    if (payloads == VersionPayloads::Included) {
        if (m.whole) {
            snapshot.payload_json = std::move(*m.whole);
        } else {
            auto row = conn.query_one(version_payload_sql, {{":id", snapshot.id}});
            if (!row)
                return db_failure(row);
            auto text = row->get<std::string>(0);
            if (!text)
                return db_failure(text);
            snapshot.payload_json = std::move(*text);
        }
    }
    return std::optional<SpreadsheetSnapshot>(std::move(snapshot));
}

} // namespace

std::expected<SpreadsheetSnapshot, CommandError> tabrio_insert_snapshot(db::TenantScopedConn& conn,
                                                                        SpreadsheetSnapshotInput const& input,
                                                                        VersionPayloads payloads) {
    if (input.spreadsheet_id.empty())
        return std::unexpected(tabrio_error(TabrioError::EmptySpreadsheetId));
    auto kind = snapshot_kind_or_manual(input.kind);
    if (!kind)
        return std::unexpected(kind.error());
    auto taken = take_version(conn, input, *kind, false, payloads);
    if (!taken)
        return std::unexpected(taken.error());
    return std::move(**taken);
}

std::expected<std::optional<SpreadsheetSnapshot>, CommandError> tabrio_auto_snapshot(db::TenantScopedConn& conn,
                                                                                     std::string_view spreadsheet_id,
                                                                                     VersionPayloads payloads) {
    if (spreadsheet_id.empty())
        return std::unexpected(tabrio_error(TabrioError::EmptySpreadsheetId));
    SpreadsheetSnapshotInput input{std::string(spreadsheet_id), std::nullopt, std::string("auto")};
    return take_version(conn, input, SnapshotKind::Auto, true, payloads);
}

std::expected<std::vector<SpreadsheetSnapshot>, CommandError> tabrio_list_snapshots(db::TenantScopedConn& conn,
                                                                                    std::string_view spreadsheet_id,
                                                                                    VersionPayloads payloads) {
    if (spreadsheet_id.empty())
        return std::unexpected(tabrio_error(TabrioError::EmptySpreadsheetId));
    auto sql = payloads == VersionPayloads::Included ? list_snapshots_sql.view() : list_snapshot_heads_sql.view();
    return query_records<SpreadsheetSnapshot>(conn, sql, {{":sid", spreadsheet_id}}, snapshot_from_row);
}

std::expected<std::vector<SnapshotSummary>, CommandError> tabrio_snapshot_summaries(db::TenantScopedConn& conn) {
    static std::string const sql = snapshot_summaries_sql(versions_table, "spreadsheet_id");
    return query_records<SnapshotSummary>(conn, sql, {}, map_snapshot_summary_row);
}

std::expected<void, CommandError> tabrio_rename_snapshot(db::TenantScopedConn& conn, std::string_view id,
                                                         std::optional<std::string> const& label) {
    if (id.empty())
        return std::unexpected(tabrio_error(TabrioError::EmptyId));
    auto stored = normalised_snapshot_label(label);
    if (!stored)
        return std::unexpected(tabrio_error(TabrioError::SnapshotLabelTooLong));
    static std::string const sql = rename_snapshot_sql(versions_table);
    auto changed = run_write(conn, sql, {{":label", *stored}, {":id", id}});
    if (!changed)
        return std::unexpected(changed.error());
    if (*changed == 0)
        return std::unexpected(tabrio_error(TabrioError::SnapshotNotFound, id));
    return {};
}

std::expected<void, CommandError> tabrio_delete_snapshot(db::TenantScopedConn& conn, std::string_view id) {
    auto deleted = run_write(conn, delete_snapshot_sql, {{":id", id}});
    if (!deleted)
        return std::unexpected(deleted.error());
    return {};
}

} // namespace varelix::tabrio
