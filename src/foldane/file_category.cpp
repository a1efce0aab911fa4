// Extension lists and bare names of the file categories.
#include "foldane/file_category.h"

#include "core/unicode_text.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

namespace varelix::foldane {

namespace {

// Entries in these lists are lower case and without a dot, because classify_file compares them
// with a lower-cased extension; "PDF" or ".pdf" here would never match.
constexpr std::string_view DOCUMENTS[] = {"pdf", "docx", "xlsx", "pptx", "odt", "ods", "odp", "md",
                                          "txt", "rtf",  "tex",  "csv",  "json", "yaml", "yml", "toml"};
constexpr std::string_view IMAGES[] = {"jpg", "jpeg", "png", "gif", "webp", "svg", "bmp",
                                       "tiff", "heic", "heif", "raw", "cr2", "nef"};
constexpr std::string_view VIDEOS[] = {"mp4", "mkv", "avi", "mov", "wmv", "webm", "flv", "m4v"};
constexpr std::string_view AUDIO[] = {"mp3", "wav", "flac", "aac", "ogg", "m4a", "wma"};
constexpr std::string_view CODE[] = {"ts", "tsx", "js",  "jsx",   "py", "rs",  "go",  "rb",  "java", "c",  "cpp",
                                     "h",  "hpp", "cs",  "swift", "kt", "php", "sql", "sh",  "ps1",  "lua"};
constexpr std::string_view ARCHIVES[] = {"zip", "tar", "gz", "7z", "rar", "iso", "dmg"};

// The span only points at one of the arrays above, which live as long as the program.
struct CategoryList {
    FileCategory category;
    std::span<std::string_view const> extensions;
};

// Searched in this order; no extension is in two lists.
constexpr std::array<CategoryList, 6> EXTENSION_LISTS{{
    {FileCategory::Documents, DOCUMENTS},
    {FileCategory::Images, IMAGES},
    {FileCategory::Videos, VIDEOS},
    {FileCategory::Audio, AUDIO},
    {FileCategory::Code, CODE},
    {FileCategory::Archives, ARCHIVES},
}};

// Compared with the whole lower-cased name, and only for files without an extension.
constexpr std::array<std::string_view, 11> DOCUMENT_BARE_NAMES{
    "readme", "license", "makefile", "dockerfile", "vagrantfile", "procfile",
    "rakefile", "changelog", "authors", "contributing", "notice"};

// Serves both directions, value to name and name to value. A new enum value needs its entry here,
// since category_name has no answer for a missing one.
constexpr std::array<std::pair<FileCategory, std::string_view>, 8> CATEGORY_NAMES{{
    {FileCategory::All, "all"},
    {FileCategory::Documents, "documents"},
    {FileCategory::Images, "images"},
    {FileCategory::Videos, "videos"},
    {FileCategory::Audio, "audio"},
    {FileCategory::Code, "code"},
    {FileCategory::Archives, "archives"},
    {FileCategory::Others, "others"},
}};

} // namespace

// An extension settles the matter alone. "JPG" is lowered to "jpg" and found among the images; a
// file named "readme" with the extension "xyz" is in Others, because the bare names are not tried
// once an extension is present.
FileCategory classify_file(std::string_view name, std::optional<std::string> const& ext) {
    if (ext) {
        auto lowered = lower_case_full(*ext);
        for (auto const& list : EXTENSION_LISTS)
            if (std::ranges::find(list.extensions, std::string_view(lowered)) != list.extensions.end())
                return list.category;
        return FileCategory::Others;
    }
    auto lowered = lower_case_full(name);
    return std::ranges::find(DOCUMENT_BARE_NAMES, std::string_view(lowered)) != DOCUMENT_BARE_NAMES.end()
               ? FileCategory::Documents
               : FileCategory::Others;
}

// The view points at a string literal, so it stays valid after the call.
std::string_view category_name(FileCategory category) {
    for (auto const& [value, name] : CATEGORY_NAMES)
        if (value == category)
            return name;
    // Reaching this is undefined behaviour, not an error: the argument must be one of the listed
    // values.
    std::unreachable();
}

// Letter case counts: "images" is found, "Images" is not. "all" is accepted too, as the filter
// needs it.
std::optional<FileCategory> category_from_name(std::string_view name) {
    for (auto const& [value, wire] : CATEGORY_NAMES)
        if (wire == name)
            return value;
    return std::nullopt;
}

} // namespace varelix::foldane
