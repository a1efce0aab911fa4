// GtkDialogs: shown without a nested loop; the answer comes from the "response" signal.
#include "platform_linux/gtk_dialogs.h"

#include "platform_linux/gtk_shell.h"
#include "platform_linux/main_thread.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

namespace varelix::platform {

namespace {

// Shows file choosers and message boxes on GTK's main thread and passes the answer to a callback.
// The public methods post lambdas that own copies of their arguments but reach the App through
// `this`, so the GtkDialogs object and the App must outlive them. File choosers first ask the main
// page for its language, asynchronously, and are built when that answer arrives. A heap object
// carries the callback to the "response" handler, which takes ownership back and releases the
// dialog before calling it. Only the main window's label gives a dialog a parent.
GtkWindow* parent_of(App& app, std::string const& label) {
    auto* shell = dynamic_cast<GtkShell*>(app.shell);
    if (!shell || label != MAIN_WINDOW_LABEL || !shell->main_view())
        return nullptr;
    // For a view that sits in no window GTK returns the topmost widget it finds, which may be the
    // view itself, hence the type check below.
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(shell->main_view()));
    return GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

// Extensions in both letter cases: GTK matches patterns case-sensitively.
void add_filters(GtkFileChooser* chooser, std::vector<plugins::FileFilter> const& filters) {
    for (auto const& filter : filters) {
        GtkFileFilter* gtk_filter = gtk_file_filter_new();
        gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
        for (auto const& extension : filter.extensions) {
            // Handled apart because the general path would make "*.*", which misses names without
            // a dot.
            if (extension == "*") {
                gtk_file_filter_add_pattern(gtk_filter, "*");
                continue;
            }
            // "Png" gives the patterns "*.png" and "*.PNG". The ASCII functions ignore the locale
            // and leave the bytes of accented UTF-8 letters unchanged.
            std::string lower = extension, upper = extension;
            for (auto& c : lower)
                c = static_cast<char>(g_ascii_tolower(c));
            for (auto& c : upper)
                c = static_cast<char>(g_ascii_toupper(c));
            gtk_file_filter_add_pattern(gtk_filter, ("*." + lower).c_str());
            gtk_file_filter_add_pattern(gtk_filter, ("*." + upper).c_str());
        }
        gtk_file_chooser_add_filter(chooser, gtk_filter); // takes the floating reference
    }
}

struct ChooserJob {
    plugins::Dialogs::PathsDone done;
};

void on_chooser_response(GtkNativeDialog* dialog, int response, gpointer data) {
    // Takes back the job allocated in show_chooser and frees it on return, so this handler must
    // run once per dialog.
    std::unique_ptr<ChooserJob> job(static_cast<ChooserJob*>(data));
    std::vector<std::string> paths;
    // With another response, such as cancel, the list stays empty, and that is how `done` learns
    // that nothing was chosen.
    if (response == GTK_RESPONSE_ACCEPT) {
        GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
        // The caller owns both the names and the list: each name is freed once copied, then the
        // list's nodes.
        for (GSList* item = files; item; item = item->next) {
            paths.emplace_back(static_cast<char*>(item->data));
            g_free(item->data);
        }
        g_slist_free(files);
    }
    // Drops the reference that gtk_file_chooser_native_new gave to show_chooser, which kept the
    // dialog alive while it was on screen.
    g_object_unref(dialog);
    job->done(std::move(paths));
}

// The buttons of a file chooser in the interface's language (the page's "lang"), which can
// differ from the system's.
struct ChooserLabels {
    char const* accept;
    char const* cancel;
};

ChooserLabels chooser_labels(std::string_view language, bool saving) {
    // The prefix covers "en" as well as "en-US"; other languages, and a language that could not be
    // read, get the French labels. The underscore marks the keyboard mnemonic.
    if (language.starts_with("en"))
        return {saving ? "_Save" : "_Open", "_Cancel"};
    return {saving ? "_Enregistrer" : "_Ouvrir", "_Annuler"};
}

using LanguageRead = std::function<void(std::string)>;

// Reads the main page's language, then runs `then` on the main thread; "" when there is no
// page or it cannot be read.
void with_page_language(App& app, LanguageRead then) {
    auto* shell = dynamic_cast<GtkShell*>(app.shell);
    if (!shell || !shell->main_view())
        return then("");
    // The evaluation finishes after this function has returned, so `then` moves to the heap and
    // the callback below owns it.
    webkit_web_view_evaluate_javascript(
        shell->main_view(), "document.documentElement.lang", -1, nullptr, nullptr, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<LanguageRead> next(static_cast<LanguageRead*>(data));
            std::string language;
            // A failed evaluation gives null and leaves the language empty; `next` still runs, so
            // the dialog opens all the same.
            if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr)) {
                if (jsc_value_is_string(value)) {
                    char* text = jsc_value_to_string(value);
                    language = text;
                    g_free(text);
                }
                g_object_unref(value);
            }
            (*next)(std::move(language));
        },
        new LanguageRead(std::move(then)));
}

void show_chooser(App& app, std::string const& label, GtkFileChooserAction action, std::string const& title,
                  std::function<void(GtkFileChooser*)> configure, plugins::Dialogs::PathsDone done) {
    // The lambda is mutable so that its body can move `done` into the job, which makes it good for
    // a single run.
    with_page_language(app, [&app, label, action, title, configure = std::move(configure),
                             done = std::move(done)](std::string language) mutable {
        auto labels = chooser_labels(language, action == GTK_FILE_CHOOSER_ACTION_SAVE);
        // A null title lets GTK use its default one. The parent is looked up here, after the
        // language has arrived, and not when the dialog was requested.
        GtkFileChooserNative* dialog = gtk_file_chooser_native_new(title.empty() ? nullptr : title.c_str(),
                                                                   parent_of(app, label), action, labels.accept,
                                                                   labels.cancel);
        gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
        configure(GTK_FILE_CHOOSER(dialog));
        // Connected before the dialog is shown, so no answer can be missed; the handler frees the
        // job.
        g_signal_connect(dialog, "response", G_CALLBACK(on_chooser_response), new ChooserJob{std::move(done)});
        gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
    });
}

} // namespace

void GtkDialogs::open(std::string_view window_label, plugins::OpenDialogOptions options, PathsDone done) {
    post_to_main([this, label = std::string(window_label), options = std::move(options), done = std::move(done)] {
        auto action = options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
        show_chooser(
            m_app, label, action, options.title,
            [options](GtkFileChooser* chooser) {
                gtk_file_chooser_set_select_multiple(chooser, options.multiple);
                gtk_file_chooser_set_local_only(chooser, TRUE);
                add_filters(chooser, options.filters);
                if (options.default_path) {
                    std::error_code ec;
                    // An existing folder becomes the starting folder; another path is taken as a
                    // file to preselect. With the error code, a path that cannot be examined
                    // counts as "not a folder" instead of throwing.
                    if (std::filesystem::is_directory(*options.default_path, ec))
                        gtk_file_chooser_set_current_folder(chooser, options.default_path->c_str());
                    else
                        gtk_file_chooser_set_filename(chooser, options.default_path->c_str());
                }
            },
            done);
    });
}

void GtkDialogs::save(std::string_view window_label, plugins::SaveDialogOptions options, PathsDone done) {
    post_to_main([this, label = std::string(window_label), options = std::move(options), done = std::move(done)] {
        show_chooser(
            m_app, label, GTK_FILE_CHOOSER_ACTION_SAVE, options.title,
            [options](GtkFileChooser* chooser) {
                // GTK itself asks before an existing file is accepted, so the caller receives a
                // path the user has already confirmed.
                gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
                gtk_file_chooser_set_local_only(chooser, TRUE);
                add_filters(chooser, options.filters);
                if (options.default_path) {
                    std::filesystem::path path(*options.default_path);
                    std::error_code ec;
                    if (std::filesystem::is_directory(path, ec)) {
                        gtk_file_chooser_set_current_folder(chooser, path.c_str());
                    } else {
                        // "/home/a/notes.txt" starts in "/home/a" and proposes "notes.txt"; a bare
                        // "notes.txt" sets the name and leaves the folder to the chooser. A
                        // relative folder part is dropped, since only the file name is passed on.
                        if (path.has_parent_path() && path.is_absolute())
                            gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
                        gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
                    }
                }
            },
            done);
    });
}

void GtkDialogs::message(std::string_view window_label, plugins::MessageOptions options, DoneVoid done) {
    post_to_main([this, label = std::string(window_label), options = std::move(options), done = std::move(done)] {
        GtkMessageType type = options.kind == plugins::MessageKind::Error     ? GTK_MESSAGE_ERROR
                              : options.kind == plugins::MessageKind::Warning ? GTK_MESSAGE_WARNING
                                                                              : GTK_MESSAGE_INFO;
        // The message goes through "%s", so a percent sign in it is shown as text and not read as
        // a format.
        GtkWidget* dialog = gtk_message_dialog_new(parent_of(m_app, label),
                                                   GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                                   type, GTK_BUTTONS_NONE, "%s", options.message.c_str());
        gtk_window_set_title(GTK_WINDOW(dialog), options.title.c_str());
        gtk_dialog_add_button(GTK_DIALOG(dialog), options.ok_label.value_or("OK").c_str(), GTK_RESPONSE_OK);
        auto* job = new DoneVoid(done);
        // The response code is ignored: closing the box with Escape finishes the call just as the
        // button does.
        g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* shown, int, gpointer data) {
                             std::unique_ptr<DoneVoid> finish(static_cast<DoneVoid*>(data));
                             gtk_widget_destroy(GTK_WIDGET(shown));
                             (*finish)({});
                         }),
                         job);
        gtk_widget_show_all(dialog);
    });
}

} // namespace varelix::platform
