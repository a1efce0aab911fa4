// A private folder, made fresh for one restore inside the data folder (so the final moves
// are renames on one file system), removed with everything in it when the restore ends.
#pragma once

#include "core/app_error.h"

#include <expected>
#include <filesystem>
#include <initializer_list>

namespace varelix::backup {

struct StagedMove {
    std::filesystem::path from;
    std::filesystem::path to;
    bool optional = false; // skipped when `from` does not exist
};

class StagingFolder {
public:
    [[nodiscard]] static std::expected<StagingFolder, AppError> create(std::filesystem::path const& parent);
    StagingFolder(StagingFolder&& other) noexcept;
    StagingFolder& operator=(StagingFolder&&) = delete;
    ~StagingFolder();

    [[nodiscard]] std::filesystem::path const& path() const { return m_path; }

    // Renames each file onto its target, in order, never over an existing entry; on the
    // first failure the files already moved go back, so nothing is left half in place.
    [[nodiscard]] std::expected<void, AppError> move_into_place(std::initializer_list<StagedMove> moves);

private:
    explicit StagingFolder(std::filesystem::path path) : m_path(std::move(path)) {}
    std::filesystem::path m_path;
};

} // namespace varelix::backup
