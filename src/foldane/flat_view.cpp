// Reading, filtering and sorting the flat view.
#include "foldane/flat_view.h"

#include "core/ids.h"
#include "core/time.h"
#include "core/unicode_text.h"
#include "db/read_columns.h"
#include "foldane/paths.h"

#include <algorithm>
#include <numeric>

namespace varelix::foldane {

namespace {

constexpr std::string_view DISK_BY_ROOT =
    "SELECT id FROM foldane_disks WHERE tenant_id = :tenant AND root_path = :root";
// Every active file of the disk, through the unique key. The recent list is taken from
// these same rows: files have no index on their time, which every scanned file would pay
// for, and the view reads the whole disk anyway. The rowid orders files of equal time as
// such an index did: in the order they were first written.
constexpr std::string_view ACTIVE_FILES =
    "SELECT id, name, canonical_path, ext, size, mtime, state, rowid FROM foldane_files "
    "WHERE tenant_id = :tenant AND disk_id = :disk_id AND state = 'active'";
constexpr size_t ROWID_COLUMN = 7;

std::expected<FlatViewFile, AppError> map_flat_view_row(db::Row const& row) {
    FlatViewFile file;
    Uuid id{};
    auto read = db::read_columns(row, id, file.name, file.canonical_path, file.ext, file.size, file.mtime, file.state);
    if (!read)
        return std::unexpected(read.error());
    file.id = to_hex(id);
    file.parent_path = parent_path(file.canonical_path);
    file.category = classify_file(file.name, file.ext);
    return file;
}

struct DiskFiles {
    std::vector<FlatViewFile> files;
    std::vector<int64_t> rowids; // one per file
};

// The first row that cannot be read fails the whole read.
std::expected<DiskFiles, FoldaneError> read_active_files(db::TenantScopedConn& conn, Uuid const& disk_id) {
    DiskFiles read;
    std::optional<AppError> row_error;
    auto run = conn.query_each(ACTIVE_FILES, {{":disk_id", disk_id}}, [&](db::Row const& row) {
        auto file = map_flat_view_row(row);
        auto rowid = row.get<int64_t>(ROWID_COLUMN);
        if (!file || !rowid) {
            row_error = file ? rowid.error() : file.error();
            return false;
        }
        read.files.push_back(std::move(*file));
        read.rowids.push_back(*rowid);
        return true;
    });
    if (!run)
        return std::unexpected(FoldaneError(run.error()));
    if (row_error)
        return std::unexpected(FoldaneError(*row_error));
    return read;
}

// The files changed after the cutoff, newest first, at most RECENT_LIMIT of them; files
// of equal time in the order they were first written.
std::vector<FlatViewFile> recently_modified(DiskFiles const& disk, int64_t cutoff) {
    std::vector<size_t> recent;
    for (size_t i = 0; i < disk.files.size(); ++i)
        if (disk.files[i].mtime > cutoff)
            recent.push_back(i);
    auto newer = [&](size_t a, size_t b) {
        auto ta = disk.files[a].mtime;
        auto tb = disk.files[b].mtime;
        return ta != tb ? ta > tb : disk.rowids[a] < disk.rowids[b];
    };
    auto const kept = std::min(recent.size(), static_cast<size_t>(RECENT_LIMIT));
    std::ranges::partial_sort(recent, recent.begin() + static_cast<std::ptrdiff_t>(kept), newer);
    std::vector<FlatViewFile> out;
    out.reserve(kept);
    for (size_t i = 0; i < kept; ++i)
        out.push_back(disk.files[recent[i]]);
    return out;
}

// -1, 0 or 1.
template <typename T>
int three_way(T const& a, T const& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

void sort_flat_view(std::vector<FlatViewFile>& files, FlatViewSortBy sort_by, FlatViewSortDir sort_dir) {
    // Lower-case keys once per row rather than once per comparison.
    std::vector<std::string> keys(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        if (sort_by == FlatViewSortBy::Path)
            keys[i] = lower_case_full(files[i].canonical_path);
        else if (sort_by == FlatViewSortBy::Name || sort_by == FlatViewSortBy::Type)
            keys[i] = lower_case_full(files[i].name);
    }
    auto compare = [&](size_t a, size_t b) {
        switch (sort_by) {
        case FlatViewSortBy::Name:
        case FlatViewSortBy::Path: return three_way(keys[a], keys[b]);
        case FlatViewSortBy::Modified: return three_way(files[a].mtime, files[b].mtime);
        case FlatViewSortBy::Size: return three_way(files[a].size, files[b].size);
        case FlatViewSortBy::Type: {
            auto by_category = three_way(category_name(files[a].category), category_name(files[b].category));
            return by_category != 0 ? by_category : three_way(keys[a], keys[b]);
        }
        }
        std::unreachable();
    };
    std::vector<size_t> order(files.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::ranges::stable_sort(order, [&](size_t a, size_t b) {
        return sort_dir == FlatViewSortDir::Asc ? compare(a, b) < 0 : compare(a, b) > 0;
    });
    std::vector<FlatViewFile> sorted;
    sorted.reserve(files.size());
    for (auto index : order)
        sorted.push_back(std::move(files[index]));
    files = std::move(sorted);
}

std::expected<FlatViewResult, FoldaneError> flat_view(db::TenantScopedConn& conn, std::string_view root_path,
                                                      FileCategory category, FlatViewSortBy sort_by,
                                                      FlatViewSortDir sort_dir) {
    auto disk = conn.query_optional(DISK_BY_ROOT, {{":root", root_path}});
    if (!disk)
        return std::unexpected(FoldaneError(disk.error()));
    if (!*disk)
        return std::unexpected(FoldaneError::path_not_allowed("disk not indexed: " + std::string(root_path)));
    auto disk_id = (*disk)->get<Uuid>(0);
    if (!disk_id)
        return std::unexpected(FoldaneError(disk_id.error()));

    auto active = read_active_files(conn, *disk_id);
    if (!active)
        return std::unexpected(active.error());
    FlatViewResult result;
    result.recently_modified = recently_modified(*active, now_ms() - RECENT_WINDOW_MS);
    for (auto& file : active->files)
        if (category == FileCategory::All || file.category == category)
            result.filtered_files.push_back(std::move(file));
    sort_flat_view(result.filtered_files, sort_by, sort_dir);
    return result;
}

} // namespace varelix::foldane
