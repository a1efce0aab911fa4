// The category of an indexed file, worked out from its name and extension each time a row
// is read (never stored), so a change of the lists below re-classifies every file at once.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace varelix::foldane {

// "all" is a filter value only; classify_file never answers it.
enum class FileCategory { All, Documents, Images, Videos, Audio, Code, Archives, Others };

// An extension (without its dot, any letter case) is looked up list by list; without an
// extension, a bare name such as README or Makefile is a document. Never fails.
[[nodiscard]] FileCategory classify_file(std::string_view name, std::optional<std::string> const& ext);

// The wire name: "all", "documents", … "others".
[[nodiscard]] std::string_view category_name(FileCategory category);
// The category of an exact wire name; nothing for any other text.
[[nodiscard]] std::optional<FileCategory> category_from_name(std::string_view name);

} // namespace varelix::foldane
