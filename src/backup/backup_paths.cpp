// Destination guard and automatic backup names.
#include "backup/backup_paths.h"

#include "core/fs_util.h"

#include <fmt/format.h>

#include <regex>

namespace varelix::backup {

namespace fs = std::filesystem;

std::expected<void, AppError> refuse_inside_data_folder(fs::path const& target, fs::path const& data_folder) {
    std::error_code ec;
    auto resolved_target = fs::weakly_canonical(target, ec);
    if (ec)
        return std::unexpected(AppError::internal(ec.message()));
    auto resolved_folder = fs::weakly_canonical(data_folder, ec);
    if (ec)
        return std::unexpected(AppError::internal(ec.message()));
    if (is_inside(resolved_target, resolved_folder))
        return std::unexpected(AppError::invalid_input(
            "Destination de sauvegarde interdite : le dossier de donn\u00e9es VARELIX ne peut pas recevoir de sauvegarde"));
    return {};
}

std::string auto_backup_file_name(std::tm const& local_time, uint32_t counter) {
    char minute[32];
    std::strftime(minute, sizeof minute, "%Y-%m-%d-%H%M", &local_time);
    if (counter < 2)
        return fmt::format("{}{}{}", AUTO_PREFIX, minute, BACKUP_EXTENSION);
    return fmt::format("{}{}-{}{}", AUTO_PREFIX, minute, counter, BACKUP_EXTENSION);
}

std::optional<AutoBackupStamp> parse_auto_backup_name(std::string_view name) {
    static std::regex const pattern(R"(^VARELIX-auto-(\d{4}-\d{2}-\d{2}-\d{4})(?:-([2-9]|[1-9]\d{1,8}))?\.varelix-backup$)");
    std::match_results<std::string_view::const_iterator> match;
    if (!std::regex_match(name.begin(), name.end(), match, pattern))
        return std::nullopt;
    AutoBackupStamp stamp{match[1].str(), 1};
    if (match[2].matched)
        stamp.counter = std::stoull(match[2].str());
    return stamp;
}

} // namespace varelix::backup
