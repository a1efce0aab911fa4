// The ready-made workbooks carried by the program: the registry records read strictly from
// the JSON text compiled in, the template lookup, the A1 address reader and the resolution
// of the "auto" data type. Read afresh on every use; nothing is cached.
#pragma once

#include "core/app_error.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varelix::tabrio {

struct CellTemplate {
    std::string address;
    std::string value;
    std::string data_type;
};

struct MetadataTemplate {
    std::string address;
    std::optional<int64_t> color_id;
    std::optional<int64_t> bg_color_id;
    std::optional<std::string> color_hex;
    std::optional<std::string> bg_color_hex;
    std::optional<std::string> font_weight;
    std::optional<std::string> font_style;
    std::optional<std::string> text_align;
    std::optional<std::string> number_format;
};

struct SettingTemplate {
    std::string key;
    std::string value_json;
};

struct SheetTemplate {
    std::string name;
    std::optional<int64_t> color_id;
    std::vector<CellTemplate> cells;
    std::vector<MetadataTemplate> metadata;
    std::vector<SettingTemplate> settings;
};

struct TemplateDefinition {
    std::string id;
    std::string name_fr;
    std::string name_en;
    std::string description_fr;
    std::string description_en;
    std::string category; // one of template_categories
    std::string icon;
    bool featured = false;
    std::optional<std::string> python_script;
    std::vector<SheetTemplate> sheets;
};

inline constexpr std::string_view template_categories[] = {"finance", "productivity", "business",
                                                           "study",   "science",      "personal"};

// The compiled-in registry text.
[[nodiscard]] std::string_view template_registry_text();

// The templates of a registry text in its order; the reason when the text is unreadable (a
// required key missing, a key given twice, a wrong type, an unknown category, trailing
// text).
[[nodiscard]] std::expected<std::vector<TemplateDefinition>, std::string> read_template_registry(
    std::string_view text);

// The compiled-in registry; Internal "template registry unreadable: …" when it cannot be read.
[[nodiscard]] std::expected<std::vector<TemplateDefinition>, CommandError> template_registry();

// The first template whose id is exactly `id`.
[[nodiscard]] TemplateDefinition const* find_template(std::vector<TemplateDefinition> const& templates,
                                                      std::string_view id);

// "B3" (white space around allowed, letters in any case, a "+" before the row) gives the
// 0-based (row, column) (2, 1); nothing for an invalid address.
[[nodiscard]] std::optional<std::pair<int64_t, int64_t>> parse_a1_address(std::string_view address);

// "formula" for a leading "=", "number" for a whole decimal number (inf and nan
// included), "text" otherwise.
[[nodiscard]] std::string resolve_auto_data_type(std::string_view value);

} // namespace varelix::tabrio
