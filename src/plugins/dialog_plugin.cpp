// The dialog service: native open and save dialogs and message boxes, answered when the
// user closes them. Arguments: open {options: {title?, defaultPath?, filters?: [{name,
// extensions}], multiple?, directory?}} → a path, a list of paths (multiple) or null;
// save {options: {title?, defaultPath?, filters?}} → a path or null; message {message,
// title?, kind?: "info"|"warning"|"error", okLabel?} → null.
//
// A file named in the save dialog is granted to the pages' scope (the deny list still
// applies), so the page can write the file the user chose; files chosen in the open dialog
// are not: the page grants them through cmd_fs_grant and its path guard.
#include "logfile/log.h"
#include "opened_files/path_guard.h"
#include "plugins/fs_scope.h"
#include "plugins/plugin_handlers.h"
#include "plugins/plugin_services.h"

namespace varelix::plugins {

namespace {

constexpr std::string_view dialog_target = "varelix_desktop_lib::plugins::dialog";

// What the open and save dialogs have in common once read from the page. Both are filled by
// read_options, but dialog_save leaves multiple and directory unused.
struct CommonOptions {
    std::string title;
    std::optional<std::string> default_path;
    std::vector<FileFilter> filters;
    bool multiple = false;
    bool directory = false;
};

// Checks the page's options and copies them out of the call, so nothing in the result refers to
// the JSON. Strictness varies: a title or default path of the wrong type is taken as absent,
// whereas a malformed filter list fails the whole call.
std::expected<CommonOptions, ArgError> read_options(PluginCall const& call) {
    auto args = call.args();
    auto options = args.optional_value("options");
    if (!options)
        return std::unexpected(options.error());
    CommonOptions read;
    // Options are not required: without them the dialog opens with an empty title, no filters and
    // a single file to choose.
    if (!*options)
        return read;
    auto const& object = **options;
    if (!object.is_object())
        return std::unexpected(args.invalid_type("options", object, "struct DialogOptions"));
    auto text = [&](char const* key) -> std::optional<std::string> {
        auto it = object.find(key);
        return it != object.end() && it->is_string() ? std::optional(it->get<std::string>()) : std::nullopt;
    };
    read.title = text("title").value_or("");
    read.default_path = text("defaultPath");
    read.multiple = object.value("multiple", false);
    read.directory = object.value("directory", false);
    // A null filter list is the same as none; any other value that is not an array is an error.
    if (auto filters = object.find("filters"); filters != object.end() && !filters->is_null()) {
        if (!filters->is_array())
            return std::unexpected(args.invalid_type("options", *filters, "a list of filters"));
        for (auto const& filter : *filters) {
            // Each member is checked for presence before its type, since the JSON object is const
            // and indexing a missing key of it is not allowed.
            if (!filter.is_object() || !filter.contains("name") || !filter["name"].is_string() ||
                !filter.contains("extensions") || !filter["extensions"].is_array())
                return std::unexpected(args.invalid("options", "a filter is {name, extensions}"));
            FileFilter entry{filter["name"].get<std::string>(), {}};
            // Entries that are not strings are skipped without an error: ["md", 3] keeps only md,
            // and a list without strings leaves a filter with no extensions.
            for (auto const& extension : filter["extensions"])
                if (extension.is_string())
                    entry.extensions.push_back(extension.get<std::string>());
            read.filters.push_back(std::move(entry));
        }
    }
    return read;
}

// Nothing when the platform has no dialogs (the call is answered here).
std::shared_ptr<Dialogs> dialogs_or_answer(PluginCall& call) {
    // The shared pointer returned keeps the service alive while the caller uses it. A caller that
    // gets null must simply return, because a second answer would follow the one given here.
    auto dialogs = ensure_plugin_services(*call.app)->dialogs;
    if (!dialogs)
        answer(call, failed(PluginFailure{PluginError::NotAvailable, call.name}));
    return dialogs;
}

// Compares the paths by their components, without touching the disk, so the file need not exist
// yet. For the folder /a/b, the file /a/b/c gives "c" and is inside, /a/bc gives "../bc" and is
// not, and the folder itself gives "." and counts as inside. An empty result means no relative
// path exists, such as between an absolute and a relative one.
bool inside(std::filesystem::path const& file, std::filesystem::path const& folder) {
    auto relative = file.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

// Opens the pages' scope to the one file the user named, not to its folder. Nothing is returned: a
// refusal is logged, and dialog_save still answers with the path, so the page meets the refusal
// when it tries to write.
void grant_saved_file(App& app, std::string const& chosen) {
    std::filesystem::path path(chosen);
    for (auto const& folder : sensitive_folders()) {
        // Normalized first, so that dot-dot parts are folded before the comparison: /a/x/../b/c is
        // compared as /a/b/c.
        if (inside(path.lexically_normal(), folder)) {
            log::warn(dialog_target, "fichier d'enregistrement non autorisé (emplacement sensible) : {}", chosen);
            return;
        }
    }
    auto scope = ensure_fs_scope(app);
    if (!scope)
        return;
    // The file named in a save dialog often does not exist yet, hence MayBeNew.
    if (auto granted = scope->grant_file(path, FsScope::Existence::MayBeNew); !granted)
        log::warn(dialog_target, "fichier d'enregistrement non autorisé : {}", granted.error().text());
}

} // namespace

// Takes the call by value because the answer comes later: the call moves into the callback, and
// each path through the function answers it once.
void dialog_open(PluginCall call) {
    auto options = read_options(call);
    if (!options)
        return answer(call, failed(options.error()));
    auto dialogs = dialogs_or_answer(call);
    if (!dialogs)
        return;
    OpenDialogOptions open{options->title, options->default_path, options->filters, options->multiple,
                           options->directory};
    // Copied out because options is a local that is gone by the time the user closes the dialog.
    bool multiple = options->multiple;
    // The label needs its own copy: the call is moved into the callback within the same statement
    // that passes the label, and the order in which arguments are evaluated is not fixed.
    std::string label = call.window_label;
    dialogs->open(label, std::move(open),
                  [call = std::move(call), multiple](std::expected<std::vector<std::string>, std::string> chosen) mutable {
                      if (!chosen)
                          return answer(call, failed(PluginFailure{PluginError::Dialog, chosen.error()}));
                      // An empty list is how a dialog closed without a choice arrives; it becomes
                      // null, not an error. This test must come before front(), which needs at
                      // least one element.
                      if (chosen->empty())
                          return answer(call, nlohmann::ordered_json(nullptr));
                      if (!multiple)
                          return answer(call, nlohmann::ordered_json(chosen->front()));
                      // With multiple the answer is a list even for one file, so the page can rely
                      // on its shape.
                      answer(call, nlohmann::ordered_json(*chosen));
                  });
}

void dialog_save(PluginCall call) {
    auto options = read_options(call);
    if (!options)
        return answer(call, failed(options.error()));
    auto dialogs = dialogs_or_answer(call);
    if (!dialogs)
        return;
    SaveDialogOptions save{options->title, options->default_path, options->filters};
    std::string label = call.window_label;
    dialogs->save(label, std::move(save),
                  [call = std::move(call)](std::expected<std::vector<std::string>, std::string> chosen) mutable {
                      if (!chosen)
                          return answer(call, failed(PluginFailure{PluginError::Dialog, chosen.error()}));
                      if (chosen->empty())
                          return answer(call, nlohmann::ordered_json(nullptr));
                      // The grant comes before the answer, so the page can write to the path as
                      // soon as it learns it.
                      grant_saved_file(*call.app, chosen->front());
                      answer(call, nlohmann::ordered_json(chosen->front()));
                  });
}

void dialog_message(PluginCall call) {
    auto args = call.args();
    auto message = args.text("message");
    if (!message)
        return answer(call, failed(message.error()));
    auto title = args.optional_text("title");
    if (!title)
        return answer(call, failed(title.error()));
    auto kind = args.optional_text("kind");
    if (!kind)
        return answer(call, failed(kind.error()));
    auto ok_label = args.optional_text("okLabel");
    if (!ok_label)
        return answer(call, failed(ok_label.error()));
    // The product name stands in for an absent title, and the kind starts as Info, so an absent
    // kind needs no branch below.
    MessageOptions options{*message, title->value_or(call.app->context->product_name), MessageKind::Info, *ok_label};
    if (*kind == "warning")
        options.kind = MessageKind::Warning;
    else if (*kind == "error")
        options.kind = MessageKind::Error;
    else if (*kind && **kind != "info")
        return answer(call, failed(args.invalid("kind", "expected info, warning or error")));
    // Looked up only after the arguments are checked, so a bad kind is reported as such even where
    // there are no dialogs.
    auto dialogs = dialogs_or_answer(call);
    if (!dialogs)
        return;
    std::string label = call.window_label;
    dialogs->message(label, std::move(options), [call = std::move(call)](std::expected<void, std::string> done) mutable {
        if (!done)
            return answer(call, failed(PluginFailure{PluginError::Dialog, done.error()}));
        answer(call, nlohmann::ordered_json(nullptr));
    });
}

} // namespace varelix::plugins
