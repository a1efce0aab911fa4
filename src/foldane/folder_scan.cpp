// The index writes of a folder scan.
#include "foldane/folder_scan.h"

#include "core/ids.h"
#include "core/time.h"
#include "core/unicode_text.h"
#include "db/deferred_full_text.h"
#include "db/large_write.h"
#include "db/triggers_off.h"
#include "foldane/paths.h"
#include "foldane/registration.h"
#include "foldane/settings_store.h"
#include "logfile/log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace varelix::foldane {

namespace {

constexpr std::string_view LOG_TARGET = "varelix_desktop_lib::foldane::commands";

// The range keeps the rows to the folder's subtree through the unique index on
// (tenant_id, disk_id, canonical_path); deeper files are dropped after reading.
constexpr std::string_view FILES_BELOW =
    "SELECT canonical_path, state = 'active' FROM foldane_files WHERE tenant_id = :tenant "
    "AND disk_id = :disk_id AND canonical_path > :lower AND canonical_path < :upper";
// A scan leaves its pages in the log; the log is written back into the file once it holds
// this many (32 MiB of 4 KiB pages), so a run of scans copies each page back about once.
constexpr int WRITE_BACK_FROM_PAGES = 8192;
constexpr std::string_view MARK_ORPHAN =
    "UPDATE foldane_files SET state = 'orphan', orphan_since = :now "
    "WHERE tenant_id = :tenant AND disk_id = :disk_id AND canonical_path = :path";
// The files of a listing are written a few thousand to a statement: the full-text index
// flushes its pending rows at the end of every statement, so one statement per file cost a
// flush, and soon a merge, per file, while the rows' values are only held for one statement
// at a time. The rows are read where they lie in the listing; each takes six values (id,
// path, name, extension, size, modification time).
constexpr size_t FILES_PER_STATEMENT = 4096;
constexpr int VALUES_PER_FILE = 6;
constexpr std::string_view UPSERT_SCANNED_FILES =
    "INSERT INTO foldane_files (id, tenant_id, disk_id, canonical_path, name, ext, size, mtime, state, "
    "orphan_since, created_at) SELECT c0, :tenant, :disk_id, c1, c2, c3, c4, c5, 'active', NULL, :now "
    "FROM bound_rows(:files) WHERE true "
    "ON CONFLICT (tenant_id, disk_id, canonical_path) DO UPDATE SET name = excluded.name, ext = excluded.ext, "
    "size = excluded.size, mtime = excluded.mtime, state = 'active', orphan_since = NULL "
    "WHERE foldane_files.name IS NOT excluded.name OR foldane_files.ext IS NOT excluded.ext "
    "OR foldane_files.size IS NOT excluded.size OR foldane_files.mtime IS NOT excluded.mtime "
    "OR foldane_files.state IS NOT 'active' OR foldane_files.orphan_since IS NOT NULL";

// The files a scan adds get their full-text rows from one statement after the inserts.
constexpr db::FullTextTables FILE_FULL_TEXT{"foldane_files", "foldane_files_fts", "foldane_files_fts_deferred",
                                            "name, canonical_path, ext"};

// Inserts new files and refreshes changed ones, in the listing's order. The ids come in one
// batch, ascending like the paths, so each index the rows enter grows at one edge.
std::expected<void, FoldaneError> write_scanned_files(db::TenantScopedConn& conn, Uuid const& disk_id,
                                                      std::vector<FsEntry const*> const& files, int64_t now) {
    if (files.empty())
        return {};
    auto const ids = new_uuids_v7(files.size());
    std::vector<db::ValueInPlace> values;
    values.reserve(std::min(files.size(), FILES_PER_STATEMENT) * VALUES_PER_FILE);
    for (size_t start = 0; start < files.size(); start += FILES_PER_STATEMENT) {
        values.clear();
        auto const end = std::min(files.size(), start + FILES_PER_STATEMENT);
        for (size_t i = start; i < end; ++i) {
            auto const& item = *files[i];
            values.emplace_back(ids[i]);
            values.emplace_back(item.canonical_path);
            values.emplace_back(item.name);
            values.emplace_back(item.ext);
            values.emplace_back(item.size.value_or(0));
            values.emplace_back(item.mtime);
        }
        db::BoundRows const rows{values, VALUES_PER_FILE};
        auto written =
            conn.execute(UPSERT_SCANNED_FILES, {{":disk_id", disk_id}, {":now", now}}, db::RowsInPlace{":files", rows});
        if (!written)
            return std::unexpected(FoldaneError(written.error()));
    }
    return {};
}

// Files the index already holds (in any state) go through the upsert and its update
// trigger. The others are new rows: they are written with the connection's triggers off and
// get their full-text rows from one statement after the inserts. Two listed names that
// became the same text are one path: the second updates the row the first added, whose
// full-text row the fill then writes from its final values.
std::expected<void, FoldaneError> upsert_scanned_files(db::TenantScopedConn& conn, Uuid const& disk_id,
                                                       std::vector<FsEntry const*> const& indexed,
                                                       std::vector<FsEntry const*> const& added, int64_t now) {
    if (auto written = write_scanned_files(conn, disk_id, indexed, now); !written)
        return written;
    if (added.empty())
        return {};
    auto full_text = db::DeferredFullText::hold(conn.connection(), FILE_FULL_TEXT, added.size());
    if (!full_text)
        return std::unexpected(FoldaneError(full_text.error()));
    {
        std::optional<db::TriggersOff> triggers_off;
        if (full_text->fills())
            triggers_off.emplace(conn.connection());
        if (auto written = write_scanned_files(conn, disk_id, added, now); !written)
            return written;
    }
    if (auto filled = full_text->fill(); !filled)
        return std::unexpected(FoldaneError(filled.error()));
    return {};
}

std::expected<std::vector<std::string>, std::string> string_array(nlohmann::json const& value,
                                                                  std::string_view field) {
    if (!value.is_array())
        return std::unexpected("invalid type for `" + std::string(field) + "`, expected a sequence");
    std::vector<std::string> out;
    for (auto const& item : value) {
        if (!item.is_string())
            return std::unexpected("invalid type in `" + std::string(field) + "`, expected a string");
        out.push_back(item.get<std::string>());
    }
    return out;
}

std::expected<ExcludedPatterns, std::string> patterns_of(nlohmann::json const& value) {
    nlohmann::json dirs;
    nlohmann::json extensions;
    if (value.is_array()) {
        if (value.size() != 2)
            return std::unexpected("invalid length " + std::to_string(value.size()) +
                                   ", expected struct ExcludedPatterns with 2 elements");
        dirs = value[0];
        extensions = value[1];
    } else if (value.is_object()) {
        if (!value.contains("dir_segments"))
            return std::unexpected(std::string("missing field `dir_segments`"));
        if (!value.contains("file_extensions"))
            return std::unexpected(std::string("missing field `file_extensions`"));
        dirs = value["dir_segments"];
        extensions = value["file_extensions"];
    } else {
        return std::unexpected(std::string("invalid type, expected struct ExcludedPatterns"));
    }
    auto dir_segments = string_array(dirs, "dir_segments");
    if (!dir_segments)
        return std::unexpected(dir_segments.error());
    auto file_extensions = string_array(extensions, "file_extensions");
    if (!file_extensions)
        return std::unexpected(file_extensions.error());
    return ExcludedPatterns{std::move(*dir_segments), std::move(*file_extensions)};
}

std::expected<ExcludedPatterns, FoldaneError> read_excluded_patterns(db::TenantScopedConn& conn) {
    auto text = read_foldane_setting(conn, EXCLUDED_PATTERNS_KEY);
    if (!text)
        return std::unexpected(text.error());
    if (!*text)
        return ExcludedPatterns{};
    return parse_excluded_patterns(**text);
}

bool has_excluded_extension(std::optional<std::string> const& ext, std::vector<std::string> const& lowered) {
    return ext && std::ranges::find(lowered, lower_case_full(*ext)) != lowered.end();
}

std::vector<std::string> lowered_all(std::vector<std::string> const& texts) {
    std::vector<std::string> out;
    for (auto const& text : texts)
        out.push_back(lower_case_full(text));
    return out;
}

// An ASCII piece lower-cases letter for letter, so it can only be a name of its own length,
// compared in place: a scan asks this of every file name, and a lowered copy of each cost
// more than the comparisons.
bool is_lowered_name(std::string_view piece, std::vector<std::string> const& lowered_names) {
    if (!is_ascii(piece))
        return std::ranges::find(lowered_names, lower_case_full(piece)) != lowered_names.end();
    return std::ranges::any_of(lowered_names, [&](std::string const& name) {
        return name.size() == piece.size() &&
               std::ranges::equal(piece, name, [](char a, char b) { return ascii_lower(a) == b; });
    });
}

// path_has_excluded_segment with the names already lower-cased, for loops over many paths.
bool has_lowered_segment(std::string_view path, std::vector<std::string> const& lowered_names) {
    if (lowered_names.empty())
        return false;
    size_t start = 0;
    for (;;) {
        auto end = path.find_first_of("/\\", start);
        auto piece = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!piece.empty() && is_lowered_name(piece, lowered_names))
            return true;
        if (end == std::string_view::npos)
            return false;
        start = end + 1;
    }
}

// Which items of the listing the index already holds (in any state), by their place in the
// listing; empty when it holds nothing below the folder.
using HeldItems = std::vector<bool>;

// Step 13: the level's active files that the listing no longer holds become orphans. Also
// answers which listed files the index already holds.
std::expected<HeldItems, FoldaneError> flag_orphans(db::TenantScopedConn& conn, Uuid const& disk_id,
                                                    ScanResult const& listing) {
    auto range = paths_below(listing.canonical_path);
    std::vector<std::pair<std::string, bool>> below; // path, active
    auto read = conn.query_each(FILES_BELOW, {{":disk_id", disk_id}, {":lower", range.lower}, {":upper", range.upper}},
                                [&](db::Row const& row) {
                                    auto path = row.get<std::string>(0);
                                    auto active = row.get<int64_t>(1);
                                    if (path)
                                        below.emplace_back(std::move(*path), active && *active != 0);
                                    return true;
                                });
    if (!read)
        return std::unexpected(FoldaneError(read.error()));
    HeldItems held;
    if (below.empty()) // a folder scanned for the first time
        return held;

    std::unordered_map<std::string_view, size_t> found; // path, place in the listing
    for (size_t i = 0; i < listing.items.size(); ++i)
        if (listing.items[i].kind == EntryKind::File)
            found.emplace(listing.items[i].canonical_path, i);
    held.assign(listing.items.size(), false);
    auto folder = trim_trailing_separators(listing.canonical_path);
    std::vector<std::string_view> vanished;
    for (auto const& [path, active] : below) {
        if (auto listed = found.find(path); listed != found.end())
            held[listed->second] = true;
        else if (active && parent_path(path) == folder)
            vanished.push_back(path);
    }

    auto const now = now_ms();
    for (auto const& path : vanished) {
        auto marked = conn.execute(MARK_ORPHAN, {{":now", now}, {":disk_id", disk_id}, {":path", path}});
        if (!marked)
            return std::unexpected(FoldaneError(marked.error()));
        log::debug(LOG_TARGET, "orphan flagged: {}", path);
    }
    return held;
}

} // namespace

std::expected<ExcludedPatterns, FoldaneError> parse_excluded_patterns(std::string_view text) {
    auto value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded())
        return std::unexpected(FoldaneError::settings_json("invalid JSON"));
    auto patterns = patterns_of(value);
    if (!patterns)
        return std::unexpected(FoldaneError::settings_json(patterns.error()));
    return std::move(*patterns);
}

bool path_has_excluded_segment(std::string_view path, std::vector<std::string> const& names) {
    return has_lowered_segment(path, lowered_all(names));
}

std::expected<void, FoldaneError> index_listing(db::TenantScopedConn& conn, ScanResult const& listing) {
    auto patterns = read_excluded_patterns(conn);
    if (!patterns)
        return std::unexpected(patterns.error());
    auto const& canonical = listing.canonical_path;
    if (path_has_excluded_segment(canonical, patterns->dir_segments))
        return {};

    db::LargeWrite large_write(conn.connection(), conn.pool(), WRITE_BACK_FROM_PAGES);
    auto transaction = conn.transaction(db::TransactionKind::Immediate);
    if (!transaction)
        return std::unexpected(FoldaneError(transaction.error()));
    auto root = disk_root_of(canonical);
    auto disk_id = upsert_disk(conn, root);
    if (!disk_id)
        return std::unexpected(disk_id.error());
    std::optional<Uuid> parent_id;
    if (listing.parent && !path_has_excluded_segment(*listing.parent, patterns->dir_segments) &&
        trim_trailing_separators(*listing.parent) != trim_trailing_separators(root)) {
        auto parent = upsert_folder_chain(conn, *disk_id, *listing.parent, std::nullopt);
        if (!parent)
            return std::unexpected(parent.error());
        parent_id = *parent;
    }
    if (auto folder = upsert_folder_chain(conn, *disk_id, canonical, parent_id); !folder)
        return std::unexpected(folder.error());
    auto held = flag_orphans(conn, *disk_id, listing);
    if (!held)
        return std::unexpected(held.error());

    auto excluded_extensions = lowered_all(patterns->file_extensions);
    auto excluded_segments = lowered_all(patterns->dir_segments);
    std::vector<FsEntry const*> files;
    for (auto const& item : listing.items) {
        // The folder itself passed the segment test, so only the item's own name can match.
        if (item.kind != EntryKind::File || item.name.starts_with('.') ||
            has_excluded_extension(item.ext, excluded_extensions) ||
            has_lowered_segment(item.name, excluded_segments))
            continue;
        files.push_back(&item);
    }
    // In key order each index grows at one edge, as an append does, rather than splitting
    // pages all over the folder's range; byte order is the order of the text key. Every
    // path is the folder's followed by the name, so the names alone give that order.
    std::ranges::sort(files, {}, [](FsEntry const* item) -> std::string const& { return item->name; });
    std::vector<FsEntry const*> known;
    std::vector<FsEntry const*> added;
    for (auto const* item : files)
        (!held->empty() && (*held)[static_cast<size_t>(item - listing.items.data())] ? known : added).push_back(item);
    if (auto upserted = upsert_scanned_files(conn, *disk_id, known, added, now_ms()); !upserted)
        return std::unexpected(upserted.error());
    if (auto committed = transaction->commit(); !committed)
        return std::unexpected(FoldaneError(committed.error()));
    // The scan's rows are committed: a write-back that fails now is retried by a later one.
    if (auto written_back = large_write.finish(); !written_back)
        log::warn(LOG_TARGET, "write-back after a scan: {}", written_back.error().display());
    return {};
}

} // namespace varelix::foldane
