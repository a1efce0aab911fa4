// Workbook versions (see versions.h).
#include "tabrio/versions/versions.h"

#include "core/ids.h"
#include "core/time.h"
#include "db/read_columns.h"
#include "db/sql_text.h"
#include "tabrio/cell_metadata.h"
#include "tabrio/cell_text.h"
#include "tabrio/cells.h"
#include "tabrio/joined_transaction.h"
#include "tabrio/queries.h"
#include "tabrio/settings.h"
#include "tabrio/sheets.h"
#include "tabrio/spreadsheets.h"
#include "tabrio/tabrio_error.h"
#include "tabrio/versions/snapshot_payload.h"
#include "tabrio/workbook_extras.h"

#include <blake3.h>
#include <nlohmann/json.hpp>

#include <array>
#include <deque>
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

std::expected<void, CommandError> append_cells(db::TenantScopedConn& conn, std::vector<Sheet> const& sheets,
                                               std::vector<Cell>& cells) {
    for (auto const& sheet : sheets) {
        auto listed = tabrio_list_cells(conn, sheet.id, std::nullopt);
        if (!listed)
            return std::unexpected(listed.error());
        cells.insert(cells.end(), std::make_move_iterator(listed->begin()), std::make_move_iterator(listed->end()));
    }
    return {};
}

// Room for the text of a new payload: that of the newest version with some to spare, so
// that a payload of many megabytes is not copied over and over as it grows. Only a hint:
// nothing when there is no version or it cannot be read.
size_t room_for_payload(db::TenantScopedConn& conn, std::string_view spreadsheet_id) {
    auto newest = conn.query_optional(newest_version_sql, {{":sid", spreadsheet_id}});
    if (!newest || !*newest)
        return 0;
    auto bytes = (*newest)->get<std::optional<int64_t>>(1);
    if (!bytes || !*bytes || **bytes <= 0)
        return 0;
    auto const stored = static_cast<size_t>(**bytes);
    return stored + stored / 8 + 4096;
}

// Every cell of the sheets written straight from the rows the store reads, without making
// records of them. False when a row is not one that the store's reader takes as it is or a
// sheet has no id: the caller then reads the cells as records, which refuses that row with
// the store's own reason.
std::expected<bool, CommandError> stream_cells(db::TenantScopedConn& conn, std::vector<Sheet> const& sheets,
                                               SnapshotPayloadText& text) {
    for (auto const& sheet : sheets) {
        if (sheet.id.empty())
            return false;
        bool as_stored = true;
        auto walked = tabrio_each_stored_cell(conn, sheet.id, std::nullopt, [&](db::RowView const& row) {
            auto cell = stored_cell_fields(row);
            as_stored = cell.has_value();
            if (as_stored)
                text.cell(*cell);
            return as_stored && !text.failed();
        });
        if (!walked)
            return std::unexpected(walked.error());
        if (!as_stored || text.failed())
            return false;
    }
    return true;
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

// Everything after the "spreadsheet" member of a payload this builder wrote, or nothing for
// another text. A quote inside a string is escaped, so the first `,"sheets":[` of such a
// payload is the boundary between the two members. Equal texts after it are equal
// contents, which spares parsing two whole payloads when nothing changed.
std::optional<std::string_view> content_text(std::string_view payload) {
    constexpr std::string_view head = "{\"spreadsheet\":{";
    constexpr std::string_view boundary = ",\"sheets\":[";
    if (!payload.starts_with(head))
        return std::nullopt;
    auto at = payload.find(boundary);
    if (at == std::string_view::npos)
        return std::nullopt;
    return payload.substr(at);
}

using ContentHash = std::array<uint8_t, 32>;

ContentHash hash_of(std::string_view text) {
    blake3_hasher hasher;
    blake3_hasher_init(&hasher);
    blake3_hasher_update(&hasher, text.data(), text.size());
    ContentHash digest{};
    blake3_hasher_finalize(&hasher, digest.data(), digest.size());
    return digest;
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
    // `content` is the hash of the payload's content when the caller has it already.
    void add(std::string const& version_id, std::string_view payload, std::optional<ContentHash> content) {
        if (!content) {
            auto text = content_text(payload);
            if (!text)
                return;
            content = hash_of(*text);
        }
        WrittenPayload written{*content, static_cast<int64_t>(payload.size())};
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

} // namespace

std::expected<BuiltPayload, CommandError> build_snapshot_payload(db::TenantScopedConn& conn,
                                                                 std::string_view spreadsheet_id) {
    auto opened = tabrio_get_spreadsheet(conn, spreadsheet_id);
    if (!opened)
        return std::unexpected(opened.error());
    if (!*opened)
        return std::unexpected(not_found_id(spreadsheet_id));
    auto reading = JoinedTransaction::open(conn);
    if (!reading)
        return db_failure(reading);
    SnapshotPayload payload;
    payload.spreadsheet = std::move((*opened)->spreadsheet);
    auto sheets = tabrio_list_sheets(conn, spreadsheet_id);
    if (!sheets)
        return std::unexpected(sheets.error());
    payload.sheets = std::move(*sheets);
    SnapshotPayloadText text(payload.spreadsheet, payload.sheets, room_for_payload(conn, spreadsheet_id));
    auto streamed = stream_cells(conn, payload.sheets, text);
    if (!streamed)
        return std::unexpected(streamed.error());
    if (!*streamed)
        if (auto cells = append_cells(conn, payload.sheets, payload.cells); !cells)
            return std::unexpected(cells.error());
    auto extras = collect_sheet_extras(conn, payload.sheets);
    if (!extras)
        return std::unexpected(extras.error());
    payload.cell_metadata = std::move(extras->cell_metadata);
    payload.sheet_settings = std::move(extras->sheet_settings);
    auto settings = tabrio_get_settings(conn, SettingOwner::Spreadsheet, spreadsheet_id);
    if (!settings)
        return std::unexpected(settings.error());
    payload.spreadsheet_settings = std::move(*settings);
    if (auto done = reading->commit(); !done)
        return db_failure(done);
    auto written = *streamed ? text.finish(payload) : write_snapshot_payload_json(payload);
    if (!written)
        return std::unexpected(written.error());
    return BuiltPayload{std::move(payload.spreadsheet.name), std::move(*written)};
}

namespace {

// The hash of the content of a payload this builder wrote; nothing for another text.
std::optional<ContentHash> content_hash(std::string_view payload) {
    auto content = content_text(payload);
    if (!content)
        return std::nullopt;
    return hash_of(*content);
}

constexpr int FEW_PAGES_KIB = 8192;

// While a payload of many megabytes is inserted, the connection keeps few pages in memory:
// SQLite makes a record of the whole payload beside the text, and a full page cache (the
// pages read to build the payload, then the payload's own pages) would come on top of both.
// The insert writes each page once, so the cache spares it nothing. The connection's own
// size comes back afterwards; a failure to change it only leaves the memory as it was.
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

// Stores a version of the payload already built (whose content hash may be known).
std::expected<SpreadsheetSnapshot, CommandError> store_snapshot(db::TenantScopedConn& conn,
                                                                SpreadsheetSnapshotInput const& input,
                                                                SnapshotKind kind, BuiltPayload built,
                                                                std::optional<ContentHash> content = std::nullopt) {
    SpreadsheetSnapshot snapshot{new_id(),
                                 input.spreadsheet_id,
                                 std::move(built.workbook_name),
                                 std::move(built.payload_json),
                                 input.label,
                                 now_ms(),
                                 std::string(snapshot_kind_text(kind))};
    {
        std::optional<FewPagesWhile> few_pages;
        if (snapshot.payload_json.size() >= LARGE_PAYLOAD_BYTES)
            few_pages.emplace(conn);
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
        if (auto payload = statement->bind(db::TextInPlace{":payload", snapshot.payload_json}); !payload)
            return db_failure(payload);
        if (auto inserted = statement->execute(); !inserted)
            return db_failure(inserted);
    }
    builder_payloads().add(snapshot.id, snapshot.payload_json, content);
    return snapshot;
}

// Whether the current payload holds what the version does: compared by hash when this
// process wrote the version, else with the stored text.
std::expected<bool, CommandError> unchanged_since(db::TenantScopedConn& conn, std::string const& version_id,
                                                  std::optional<int64_t> stored_bytes, std::string_view current,
                                                  std::optional<ContentHash> const& current_content) {
    auto known = builder_payloads().find(version_id);
    if (known && stored_bytes == known->bytes && current_content)
        return *current_content == known->content;
    auto row = conn.query_optional(version_payload_sql, {{":id", version_id}});
    if (!row)
        return db_failure(row);
    if (!*row)
        return false;
    auto stored = (*row)->get<std::string>(0);
    if (!stored)
        return db_failure(stored);
    return same_content(*stored, current);
}

} // namespace

std::expected<SpreadsheetSnapshot, CommandError> tabrio_insert_snapshot(db::TenantScopedConn& conn,
                                                                        SpreadsheetSnapshotInput const& input) {
    if (input.spreadsheet_id.empty())
        return std::unexpected(tabrio_error(TabrioError::EmptySpreadsheetId));
    auto kind = snapshot_kind_or_manual(input.kind);
    if (!kind)
        return std::unexpected(kind.error());
    auto built = build_snapshot_payload(conn, input.spreadsheet_id);
    if (!built)
        return std::unexpected(built.error());
    return store_snapshot(conn, input, *kind, std::move(*built));
}

// The payload built for the change test is the one stored: building it a second time would
// cost as much again and differ only in the capture time of the workbook record.
std::expected<std::optional<SpreadsheetSnapshot>, CommandError> tabrio_auto_snapshot(db::TenantScopedConn& conn,
                                                                                     std::string_view spreadsheet_id) {
    if (spreadsheet_id.empty())
        return std::unexpected(tabrio_error(TabrioError::EmptySpreadsheetId));
    auto newest = conn.query_optional(newest_version_sql, {{":sid", spreadsheet_id}});
    if (!newest)
        return db_failure(newest);
    auto current = build_snapshot_payload(conn, spreadsheet_id);
    if (!current)
        return std::unexpected(current.error());
    auto const current_content = content_hash(current->payload_json);
    if (*newest) {
        auto version_id = (*newest)->get<std::string>(0);
        if (!version_id)
            return db_failure(version_id);
        auto stored_bytes = (*newest)->get<std::optional<int64_t>>(1);
        if (!stored_bytes)
            return db_failure(stored_bytes);
        auto unchanged = unchanged_since(conn, *version_id, *stored_bytes, current->payload_json, current_content);
        if (!unchanged)
            return std::unexpected(unchanged.error());
        if (*unchanged)
            return std::optional<SpreadsheetSnapshot>{};
    }
    SpreadsheetSnapshotInput input{std::string(spreadsheet_id), std::nullopt, std::string("auto")};
    auto inserted = store_snapshot(conn, input, SnapshotKind::Auto, std::move(*current), current_content);
    if (!inserted)
        return std::unexpected(inserted.error());
    return std::optional<SpreadsheetSnapshot>(std::move(*inserted));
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
