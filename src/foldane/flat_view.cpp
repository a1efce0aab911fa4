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
constexpr std::string_view RECENT_FILES =
    "SELECT id, name, canonical_path, ext, size, mtime, state FROM foldane_files "
    "WHERE tenant_id = :tenant AND disk_id = :disk_id AND state = 'active' AND mtime > :cutoff "
    "ORDER BY mtime DESC LIMIT :limit";
constexpr std::string_view ACTIVE_FILES =
    "SELECT id, name, canonical_path, ext, size, mtime, state FROM foldane_files "
    "WHERE tenant_id = :tenant AND disk_id = :disk_id AND state = 'active'";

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

std::expected<std::vector<FlatViewFile>, FoldaneError> read_files(db::TenantScopedConn& conn, std::string_view sql,
                                                                  db::Params const& params) {
    std::vector<FlatViewFile> files;
    std::optional<AppError> row_error;
    auto run = conn.query_each(sql, params, [&](db::Row const& row) {
        auto file = map_flat_view_row(row);
        if (!file) {
            row_error = file.error();
            return false;
        }
        files.push_back(std::move(*file));
        return true;
    });
    if (!run)
        return std::unexpected(FoldaneError(run.error()));
    if (row_error)
        return std::unexpected(FoldaneError(*row_error));
    return files;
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

    FlatViewResult result;
    auto recent = read_files(conn, RECENT_FILES,
                             {{":disk_id", *disk_id}, {":cutoff", now_ms() - RECENT_WINDOW_MS}, {":limit", RECENT_LIMIT}});
    if (!recent)
        return std::unexpected(recent.error());
    result.recently_modified = std::move(*recent);

    auto all = read_files(conn, ACTIVE_FILES, {{":disk_id", *disk_id}});
    if (!all)
        return std::unexpected(all.error());
    for (auto& file : *all)
        if (category == FileCategory::All || file.category == category)
            result.filtered_files.push_back(std::move(file));
    sort_flat_view(result.filtered_files, sort_by, sort_dir);
    return result;
}

} // namespace varelix::foldane
