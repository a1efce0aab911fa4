// Template summaries (see summary_json.h).
#include "tabrio/templates/summary_json.h"

#include "core/json_util.h"

namespace varelix::tabrio {

namespace {

// Builds the JSON summary of one template. template_summary_json writes the template's own fields,
// then a preview whose first sheet goes through first_sheet_json with its cells, formatting and
// settings, while later sheets give only their name and cells. The ordered JSON type keeps keys in
// the order they are assigned, so moving an assignment changes the output.
nlohmann::ordered_json cells_json(std::vector<CellTemplate> const& cells) {
    auto out = nlohmann::ordered_json::array();
    for (auto const& cell : cells)
        out.push_back({{"address", cell.address}, {"value", cell.value}, {"data_type", cell.data_type}});
    return out;
}

nlohmann::ordered_json metadata_json(MetadataTemplate const& m) {
    nlohmann::ordered_json out;
    out["address"] = m.address;
    // The key is written whether or not the template sets a value, unlike python_script in the
    // summary.
    out["color_id"] = or_null(m.color_id);
    out["bg_color_id"] = or_null(m.bg_color_id);
    out["font_weight"] = or_null(m.font_weight);
    out["font_style"] = or_null(m.font_style);
    out["text_align"] = or_null(m.text_align);
    out["number_format"] = or_null(m.number_format);
    out["color_hex"] = or_null(m.color_hex);
    out["bg_color_hex"] = or_null(m.bg_color_hex);
    return out;
}

nlohmann::ordered_json first_sheet_json(SheetTemplate const& sheet) {
    nlohmann::ordered_json out;
    out["name"] = sheet.name;
    out["color_id"] = or_null(sheet.color_id);
    out["cells"] = cells_json(sheet.cells);
    // Started as an array so that a sheet without formatting gives [] and not null.
    auto metadata = nlohmann::ordered_json::array();
    for (auto const& m : sheet.metadata)
        metadata.push_back(metadata_json(m));
    out["metadata"] = std::move(metadata);
    auto settings = nlohmann::ordered_json::array();
    for (auto const& s : sheet.settings)
        settings.push_back({{"key", s.key}, {"value_json", s.value_json}});
    out["settings"] = std::move(settings);
    return out;
}

} // namespace

nlohmann::ordered_json template_summary_json(TemplateDefinition const& t) {
    nlohmann::ordered_json out;
    out["id"] = t.id;
    out["name_fr"] = t.name_fr;
    out["name_en"] = t.name_en;
    out["description_fr"] = t.description_fr;
    out["description_en"] = t.description_en;
    out["category"] = t.category;
    out["icon"] = t.icon;
    out["sheet_count"] = t.sheets.size();
    // Without a script the key is left out altogether.
    if (t.python_script)
        out["python_script"] = *t.python_script;
    out["featured"] = t.featured;
    // front() needs at least one sheet; a template with none has sheet_count 0 and no "preview"
    // key.
    if (!t.sheets.empty()) {
        nlohmann::ordered_json preview;
        preview["sheet"] = first_sheet_json(t.sheets.front());
        auto others = nlohmann::ordered_json::array();
        // Starts at 1 because sheet 0 is already under "sheet": three sheets give two entries
        // here, a single sheet gives [].
        for (size_t i = 1; i < t.sheets.size(); ++i)
            others.push_back({{"name", t.sheets[i].name}, {"cells", cells_json(t.sheets[i].cells)}});
        preview["others"] = std::move(others);
        out["preview"] = std::move(preview);
    }
    return out;
}

} // namespace varelix::tabrio
