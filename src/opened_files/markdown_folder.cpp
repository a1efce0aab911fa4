// read_markdown_folder: a bounded walk that never leaves the chosen folder.
#include "opened_files/markdown_folder.h"

#include "core/fs_util.h"
#include "core/own_folders.h"
#include "core/unicode_text.h"
#include "opened_files/path_guard.h"

#include <glib.h>

#include <algorithm>

namespace varelix {

namespace fs = std::filesystem;

namespace {

// The cast to unsigned char matters because tolower is undefined for negative values. Only the
// last extension counts: "A.MD" passes, "a.md.txt" does not.
bool is_markdown(fs::path const& file) {
    auto extension = file.extension().string();
    std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".md" || extension == ".markdown";
}

// State of one walk, shared by all levels of the recursion. root must already be canonical,
// because file() compares resolved paths with it, and storage and limits are references that must
// outlive the walk. Once stopped is set, every level returns before its next child.
struct Walk {
    fs::path root;
    StorageState const& storage;
    MarkdownFolderLimits const& limits;
    MarkdownFolder result;
    std::size_t entries = 0;
    uint64_t bytes = 0;
    bool stopped = false;

    void skip(fs::path const& relative, SkippedFile::Reason reason) {
        result.skipped.push_back({relative.generic_string(), reason});
    }

    // The extension is tested first, so other files never reach the path guard or get read. From
    // the guard onwards the path it returned is used, not the one found in the listing.
    void file(fs::path const& path, fs::path const& relative) {
        using Reason = SkippedFile::Reason;
        if (!is_markdown(path))
            return skip(relative, Reason::NotMarkdown);
        auto checked = check_file_access(path.string(), storage);
        if (!checked)
            return skip(relative, checked.error().kind == AppError::Kind::PermissionDenied ? Reason::Refused
                                                                                           : Reason::Unreadable);
        // A hard-to-see second name (a bind mount, a renamed folder on the way) must not lead out.
        if (!is_inside(*checked, root))
            return skip(relative, Reason::Refused);
        // Testing the bounds before reading also keeps the subtraction below from wrapping round,
        // since bytes is less than total_bytes past this point.
        if (result.files.size() >= limits.files || bytes >= limits.total_bytes) {
            stopped = true;
            return skip(relative, Reason::Limit);
        }
        // The read is capped by the file bound or by what is left of the total, whichever is
        // smaller. With 65,000,000 of the default 67,108,864 bytes used, 2,108,864 remain.
        auto text = read_regular_file(*checked, std::min(limits.file_bytes, limits.total_bytes - bytes));
        if (!text) {
            if (text.error().kind != FileReadFailure::Kind::TooLarge)
                return skip(relative, Reason::Unreadable);
            // A file within its own bound failed only for lack of remaining total, so the walk
            // ends: in the case above, one of 3,000,000 bytes. One of 6,000,000 exceeds the file
            // bound, is skipped as TooLarge, and the walk goes on.
            if (text.error().size <= limits.file_bytes) {
                stopped = true;
                return skip(relative, Reason::Limit);
            }
            return skip(relative, Reason::TooLarge);
        }
        // With an explicit length, g_utf8_validate also rejects NUL bytes, so a file containing
        // one is skipped.
        if (!g_utf8_validate(text->data(), static_cast<gssize>(text->size()), nullptr))
            return skip(relative, Reason::Unreadable);
        bytes += text->size();
        result.files.push_back({relative.generic_string(), std::move(*text)});
    }

    void folder(fs::path const& path, fs::path const& relative, int depth) {
        std::error_code ec;
        std::vector<fs::directory_entry> children;
        // The listing is gathered whole before any child is visited, which allows the sort below.
        // An error ends the loop but keeps the children already found.
        for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
            children.push_back(*it);
        if (ec && children.empty() && !relative.empty())
            return skip(relative, SkippedFile::Reason::Unreadable);
        // Directory order is unspecified; sorting makes the bounds cut at the same entry each time
        // for an unchanged folder.
        std::ranges::sort(children, {}, [](fs::directory_entry const& e) { return e.path().filename(); });
        for (auto const& child : children) {
            if (stopped)
                return;
            auto name = child.path().filename();
            // Hidden names are dropped before the count, so they use up none of the entry bound.
            if (name.string().starts_with("."))
                continue;
            auto child_relative = relative / name;
            if (++entries > limits.entries) {
                stopped = true;
                return skip(child_relative, SkippedFile::Reason::Limit);
            }
            std::error_code status_error;
            // symlink_status describes the link itself. A following status call would report its
            // target, and the link test below would never match.
            auto status = child.symlink_status(status_error);
            if (status_error)
                skip(child_relative, SkippedFile::Reason::Unreadable);
            else if (fs::is_symlink(status))
                skip(child_relative, SkippedFile::Reason::Link);
            else if (fs::is_directory(status)) {
                // The chosen folder is depth 0, so with a bound of 8 the eighth level is still
                // listed and folders inside it are skipped. Unlike the other bounds, this one does
                // not stop the walk.
                if (depth >= limits.depth) {
                    skip(child_relative, SkippedFile::Reason::Limit);
                    continue;
                }
                folder(child.path(), child_relative, depth + 1);
            } else if (fs::is_regular_file(status))
                file(child.path(), child_relative);
            else
                skip(child_relative, is_markdown(name) ? SkippedFile::Reason::Unreadable
                                                       : SkippedFile::Reason::NotMarkdown);
        }
    }
};

} // namespace

char const* skip_reason_name(SkippedFile::Reason reason) {
    switch (reason) {
    case SkippedFile::Reason::NotMarkdown:
        return "not_markdown";
    case SkippedFile::Reason::TooLarge:
        return "too_large";
    case SkippedFile::Reason::Unreadable:
        return "unreadable";
    case SkippedFile::Reason::Link:
        return "link";
    case SkippedFile::Reason::Refused:
        return "refused";
    case SkippedFile::Reason::Limit:
        return "limit";
    }
    // Reached only for a value outside the enumeration; without a default case, compilers can warn
    // about an unhandled reason.
    return "unreadable";
}

std::expected<MarkdownFolder, AppError> read_markdown_folder(std::string const& folder, StorageState const& storage,
                                                             MarkdownFolderLimits const& limits) {
    if (trim_white_space(folder).empty())
        return std::unexpected(AppError::invalid_input("empty path"));
    if (has_nul(folder))
        return std::unexpected(AppError::invalid_input(std::string(NUL_IN_PATH_TEXT)));
    std::error_code ec;
    // Resolving links here gives the real folder, which the refusals below and the walk's
    // is_inside test rely on.
    auto root = fs::canonical(fs::path(folder), ec);
    if (ec || !fs::path(folder).is_absolute())
        return std::unexpected(AppError::invalid_input("dossier introuvable"));
    if (!fs::is_directory(root, ec))
        return std::unexpected(AppError::invalid_input("un dossier est attendu"));
    auto refused = std::unexpected(AppError::permission_denied(std::string(REFUSED_LOCATION_TEXT)));
    if (is_own_path(root, own_folders(storage)))
        return refused;
    // Each place is compared both resolved and as given, so a sensitive folder that is itself a
    // link still matches the resolved root.
    for (auto const& place : sensitive_folders())
        if (is_inside(root, fs::weakly_canonical(place, ec)) || is_inside(root, place))
            return refused;
    Walk walk{root, storage, limits, {}};
    walk.folder(root, {}, 0);
    // The walk's order is not path order: folder "a" is visited before file "a.md", yet "a.md"
    // sorts before "a/x.md" because "." precedes "/".
    std::ranges::sort(walk.result.files, {}, &MarkdownFile::path);
    return std::move(walk.result);
}

} // namespace varelix
