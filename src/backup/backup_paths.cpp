// Destination guard and automatic backup names.
#include "backup/backup_paths.h"

#include "core/own_folders.h"

#include <fmt/format.h>

#include <regex>

#include <sys/stat.h>

namespace varelix::backup {

namespace fs = std::filesystem;

// Refuses destinations a backup must not replace, and writes and reads back the names of automatic
// backups. The name writer and the parser have to change together: the rotation lists only files
// whose names the parser accepts, so a format known to one side alone would leave old backups
// uncounted.
std::expected<void, AppError> refuse_destination(fs::path const& target, std::vector<fs::path> const& own_folders) {
    // Comes first because stat takes a C string, which would end at the NUL and describe a
    // different path.
    if (has_nul(target.native()))
        return std::unexpected(AppError::invalid_input(std::string(NUL_IN_PATH_TEXT)));
    if (is_own_path(target, own_folders))
        return std::unexpected(AppError::invalid_input(
            "Destination de sauvegarde interdite : le dossier de donn\u00e9es VARELIX ne peut pas recevoir de sauvegarde"));
    // stat follows links, so a link to a folder is refused like the folder itself. A file that
    // does not exist yet makes stat fail and passes.
    struct stat existing{};
    if (::stat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
        return std::unexpected(AppError::invalid_input(
            "Destination de sauvegarde interdite : " + target.string() + " n'est pas un fichier ordinaire"));
    return {};
}

std::string auto_backup_file_name(std::tm const& local_time, uint32_t counter) {
    char minute[32];
    std::strftime(minute, sizeof minute, "%Y-%m-%d-%H%M", &local_time);
    // 0 and 1 both give the plain name, so numbered names start at 2.
    if (counter < 2)
        return fmt::format("{}{}{}", AUTO_PREFIX, minute, BACKUP_EXTENSION);
    return fmt::format("{}{}-{}{}", AUTO_PREFIX, minute, counter, BACKUP_EXTENSION);
}

std::optional<AutoBackupStamp> parse_auto_backup_name(std::string_view name) {
    // The counter has no leading zero and is never 1: "-2" and "-10" match, "-1" and "-02" do not.
    // At most nine digits, so stoull below cannot overflow.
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
