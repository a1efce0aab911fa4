// The file-explorer and saved-signature commands: arguments in, one operation on the
// blocking pool, JSON out. No SQL and no rules here.
#include "context/storage_state.h"
#include "core/own_folders.h"
#include "db/tenant_context_holder.h"
#include "foldane/entry_changes.h"
#include "foldane/entry_status.h"
#include "foldane/folder_watch.h"
#include "foldane/pdf_extract.h"
#include "foldane/removal.h"
#include "foldane/descendants.h"
#include "foldane/first_launch.h"
#include "foldane/flat_view.h"
#include "foldane/flat_view_columns.h"
#include "foldane/folder_colors.h"
#include "foldane/folder_listing.h"
#include "foldane/folder_scan.h"
#include "foldane/path_lookups.h"
#include "foldane/registration.h"
#include "foldane/saved_signatures.h"
#include "foldane/search.h"
#include "foldane/wire.h"
#include "ipc/command.h"
#include "ipc/tenant_job.h"
#include "platform/file_services.h"
#include "platform/home_folder.h"

#include <optional>
#include <system_error>
#include <thread>

namespace varelix {

namespace {

using namespace foldane;
using db::TenantScopedConn;

// A path is handed to the system as a C string, which ends at its first NUL.
std::optional<Reply> refuse_nul(std::string const& path) {
    // A text such as "/docs\0/old" would reach the system as "/docs", so the operation would work
    // on another folder than the one the page named.
    if (has_nul(path))
        return error_reply(FoldaneError::invalid_input(std::string(NUL_IN_PATH_TEXT)));
    // An empty result means the path may go on; a filled one is the finished reply, which the
    // calling command returns as it is.
    return std::nullopt;
}

// Names the error type once for the commands below. The work gets the tenant's connection as its
// only argument and returns the finished Reply, so whatever else it needs must be captured by
// value: the command's locals are gone when it runs.
template <typename Work>
Reply foldane_job(CommandContext& ctx, Work work) {
    return tenant_job<FoldaneError>(ctx, std::move(work));
}

// Below this many entries the reply costs less to build than a thread to start.
constexpr size_t REPLY_ON_ITS_OWN_THREAD_FROM_ENTRIES = 512;

// Indexes the listing and answers it. For a large folder the reply is built on a thread of
// its own while the index is written (both only read the listing, and each is a good part
// of the answer's time). A thread that can't be started, or whose build throws (which on
// its own thread would end the program), leaves the reply to this one.
Reply indexed_scan_reply(TenantScopedConn& conn, ScanResult listing) {
    // Must be declared before the builder. Locals are destroyed in reverse order, so if the
    // indexing throws, the jthread joins first and its build never writes into a destroyed reply.
    std::optional<nlohmann::ordered_json> reply;
    std::optional<std::jthread> builder;
    // With 511 entries no thread is started and the reply is built at the end of this function;
    // with 512 the builder runs beside the indexing.
    if (listing.items.size() >= REPLY_ON_ITS_OWN_THREAD_FROM_ENTRIES) {
        try {
            // Captures by reference, which holds only because the thread is joined before this
            // function returns and nothing changes the listing until then.
            builder.emplace([&reply, &listing] {
                try {
                    // The assignment comes after the whole conversion, so a build that throws
                    // halfway leaves the reply empty and not half filled.
                    reply = scan_result_json(listing);
                } catch (...) { // reply stays empty
                }
            });
        } catch (std::system_error const&) {
        }
    }
    // The connection is used by this thread alone; the builder touches nothing but the listing and
    // the reply.
    auto indexed = index_listing(conn, listing);
    // Nothing else synchronises the two threads, so the reply may be read, and the listing moved
    // from, only after this join.
    builder.reset(); // joins
    // A failed indexing wins over a reply that was built in the meantime: the page gets the error
    // and no listing.
    if (!indexed)
        return error_reply(indexed.error());
    // The listing is moved only when the reply is empty. By then the builder has ended, so nothing
    // else reads it.
    return ok_reply(reply ? std::move(*reply) : scan_result_json(std::move(listing)));
}

// The scan lists the folder before it takes a connection, so a slow folder holds none.
Reply scan_job(CommandContext& ctx, std::string path) {
    // The tenant context is taken here and carried into the job, which doesn't ask the holder
    // again. Without a current context the command fails before the folder is touched.
    auto holder = ctx.state<TenantContextHolder>("tenantHolder");
    if (!holder)
        return error_reply(holder.error());
    auto context = (*holder)->tenant_context_current();
    if (!context)
        return error_reply(FoldaneError(context.error()));
    return blocking_job([context = std::move(*context), path = std::move(path)]() -> Reply {
        // A folder that can't be listed is answered from here, with no connection ever opened.
        auto listing = list_folder(path);
        if (!listing)
            return error_reply(listing.error());
        auto conn = db::tenant_scoped_conn(context);
        if (!conn)
            return error_reply(FoldaneError(conn.error()));
        // The user's first-launch choice decides whether opening a folder also indexes it.
        auto indexing = auto_indexing_enabled(*conn);
        // The choice is not guessed when it can't be read: the scan fails as a whole, although the
        // listing itself succeeded.
        if (!indexing)
            return error_reply(indexing.error());
        if (*indexing)
            return indexed_scan_reply(*conn, std::move(*listing));
        // With indexing off the connection has served only to read the choice; the same JSON goes
        // out as in the other case, and the index is left as it was.
        return ok_reply(scan_result_json(std::move(*listing)));
    });
}

// The common body of the commands that turn a path into an id. They differ only in the lookup,
// which is called on the pool with the connection and the path, and whose id goes out as a plain
// JSON string.
template <typename Lookup>
Reply path_lookup(CommandContext& ctx, Args const& args, Lookup lookup) {
    auto path = args.text("canonicalPath");
    if (!path)
        return error_reply(path.error());
    if (auto refused = refuse_nul(*path))
        return std::move(*refused);
    // The lookup is copied and the path moved into the job, so neither refers to this call's
    // locals once it has returned.
    return foldane_job(ctx, [path = std::move(*path), lookup](TenantScopedConn& conn) {
        return reply_of(lookup(conn, path), [](std::string const& id) { return nlohmann::ordered_json(id); });
    });
}

// Commands that take no tenant context still need an open session.
std::optional<Reply> without_session(CommandContext& ctx) {
    // An empty result means that a session is open. The check is made once, as the command comes
    // in; the jobs started after it don't repeat it.
    auto holder = ctx.state<TenantContextHolder>("tenantHolder");
    if (!holder)
        return error_reply(holder.error());
    if (!(*holder)->tenant_context_is_active())
        return error_reply(FoldaneError(FoldaneError::Kind::SessionRequired));
    return std::nullopt;
}

// Gathers the folders that renaming and removal are told to keep: the program's own ones and the
// user's home. An unknown home folder is no error, the list is then just shorter.
ProtectedFolders protected_folders(StorageState const& storage) {
    ProtectedFolders kept{own_folders(storage), {}};
    if (auto home = platform::home_folder())
        kept.kept.push_back(*home);
    return kept;
}

// For the commands that take no storage state: the folders are read where the program
// registered them; the home folder and the root are kept in any case.
ProtectedFolders registered_protected_folders(CommandContext& ctx) {
    // A storage state that isn't registered is no error here, unlike in the permanent deletion,
    // which asks for it through ctx.state and fails without it.
    if (auto storage = ctx.app().states.try_get<StorageState>())
        return protected_folders(*storage);
    ProtectedFolders kept;
    if (auto home = platform::home_folder())
        kept.kept.push_back(*home);
    return kept;
}

// Serves both disks and cloud folders, which share one record type. Starting from an explicit
// array makes an empty list go out as [] and not as null.
nlohmann::ordered_json list_json(std::vector<CloudFolder> const& folders) {
    auto items = nlohmann::ordered_json::array();
    for (auto const& folder : folders)
        items.push_back(cloud_folder_json(folder));
    return items;
}

} // namespace

// The path is read and checked before the job is made, so a refused call never takes a connection.
Reply cmd_foldane_resolve_or_index_folder(CommandContext& ctx, Args const& args) {
    auto path = args.text("canonicalPath");
    if (!path)
        return error_reply(path.error());
    if (auto refused = refuse_nul(*path))
        return std::move(*refused);
    return foldane_job(ctx, [path = std::move(*path)](TenantScopedConn& conn) {
        return reply_of(resolve_or_index_folder(conn, path));
    });
}

// Reads and checks the path, then leaves the rest to scan_job, which needs its own order of steps
// and so doesn't go through foldane_job.
Reply cmd_foldane_scan_folder(CommandContext& ctx, Args const& args) {
    auto path = args.text("path");
    if (!path)
        return error_reply(path.error());
    if (auto refused = refuse_nul(*path))
        return std::move(*refused);
    // Being present is not enough: an empty text is read without error and has to be refused
    // separately.
    if (path->empty())
        return error_reply(FoldaneError::invalid_input("empty path"));
    return scan_job(ctx, std::move(*path));
}

// Arguments are read in a fixed order and the first one that fails is answered, so a call with a
// bad scope and a bad limit reports the scope only.
Reply cmd_foldane_search(CommandContext& ctx, Args const& args) {
    auto query = args.text("query");
    if (!query)
        return error_reply(query.error());
    auto scope = read_search_scope(args, "scope");
    if (!scope)
        return error_reply(scope.error());
    // The test below asks only whether the argument could be read. What was read goes on to
    // search_index, which has to deal with a limit that wasn't given.
    auto limit = args.optional_int64("limit");
    if (!limit)
        return error_reply(limit.error());
    return foldane_job(ctx, [query = std::move(*query), scope = std::move(*scope), limit = *limit](
                                TenantScopedConn& conn) {
        return reply_list_of(search_index(conn, query, scope, limit), search_hit_json);
    });
}

// Reading the path, refusing a NUL and shaping the answer are all done by path_lookup; a change
// there reaches the file lookup too.
Reply cmd_foldane_resolve_folder_id(CommandContext& ctx, Args const& args) {
    return path_lookup(ctx, args, resolve_folder_id);
}

Reply cmd_foldane_resolve_file_id(CommandContext& ctx, Args const& args) {
    return path_lookup(ctx, args, resolve_file_id);
}

// Category, sort column and direction are turned into typed values before the job starts, so
// flat_view never sees a text it would have to interpret.
Reply cmd_foldane_flat_view(CommandContext& ctx, Args const& args) {
    auto root_path = args.text("rootPath");
    if (!root_path)
        return error_reply(root_path.error());
    if (auto refused = refuse_nul(*root_path))
        return std::move(*refused);
    auto category = read_category(args, "category");
    if (!category)
        return error_reply(category.error());
    auto sort_by = read_sort_by(args, "sortBy");
    if (!sort_by)
        return error_reply(sort_by.error());
    auto sort_dir = read_sort_dir(args, "sortDir");
    if (!sort_dir)
        return error_reply(sort_dir.error());
    // Checked after the other arguments: an empty root together with an unreadable category is
    // answered with the category's error.
    if (root_path->empty())
        return error_reply(FoldaneError::invalid_input("empty root_path"));
    return foldane_job(ctx, [root_path = std::move(*root_path), category = *category, sort_by = *sort_by,
                             sort_dir = *sort_dir](TenantScopedConn& conn) {
        return reply_of(flat_view(conn, root_path, category, sort_by, sort_dir), flat_view_result_json);
    });
}

Reply cmd_foldane_get_flat_view_columns(CommandContext& ctx, Args const&) {
    return foldane_job(ctx, [](TenantScopedConn& conn) { return reply_of(get_flat_view_columns(conn)); });
}

// Only the shape, a list of texts, is checked here. Which column names are acceptable is left to
// set_flat_view_columns, whose error becomes the reply.
Reply cmd_foldane_set_flat_view_columns(CommandContext& ctx, Args const& args) {
    auto columns = args.text_list("columns");
    if (!columns)
        return error_reply(columns.error());
    return foldane_job(ctx, [columns = std::move(*columns)](TenantScopedConn& conn) {
        return reply_of(set_flat_view_columns(conn, columns));
    });
}

Reply cmd_foldane_list_folder_colors(CommandContext& ctx, Args const&) {
    return foldane_job(ctx,
                       [](TenantScopedConn& conn) { return reply_list_of(list_folder_colors(conn), folder_color_json); });
}

Reply cmd_foldane_set_folder_color(CommandContext& ctx, Args const& args) {
    auto path = args.text("folderCanonicalPath");
    if (!path)
        return error_reply(path.error());
    if (auto refused = refuse_nul(*path))
        return std::move(*refused);
    // The name may be left out, unlike when colouring descendants, so set_folder_color is the one
    // to decide what no colour means.
    auto color_name = args.optional_text("colorName");
    if (!color_name)
        return error_reply(color_name.error());
    return foldane_job(ctx, [path = std::move(*path), color_name = std::move(*color_name)](TenantScopedConn& conn) {
        return reply_of(set_folder_color(conn, path, color_name));
    });
}

Reply cmd_foldane_set_folder_inherit(CommandContext& ctx, Args const& args) {
    auto path = args.text("folderCanonicalPath");
    if (!path)
        return error_reply(path.error());
    if (auto refused = refuse_nul(*path))
        return std::move(*refused);
    auto inherit = args.boolean("inherit");
    if (!inherit)
        return error_reply(inherit.error());
    return foldane_job(ctx, [path = std::move(*path), inherit = *inherit](TenantScopedConn& conn) {
        return reply_of(set_folder_inherit(conn, path, inherit));
    });
}

// Answers the colour that resolve_inherited_color finds for the folder. The folder's own name and
// inherit flag come from the colour state command instead.
Reply cmd_foldane_resolve_folder_color(CommandContext& ctx, Args const& args) {
    auto path = args.text("folderCanonicalPath");
    if (!path)
        return error_reply(path.error());
    if (auto refused = refuse_nul(*path))
        return std::move(*refused);
    return foldane_job(ctx, [path = std::move(*path)](TenantScopedConn& conn) {
        return reply_of(resolve_inherited_color(conn, path), folder_color_json);
    });
}

// Reports the two stored settings separately, where the resolving command gives one resulting
// colour.
Reply cmd_foldane_folder_color_state(CommandContext& ctx, Args const& args) {
    auto path = args.text("folderCanonicalPath");
    if (!path)
        return error_reply(path.error());
    if (auto refused = refuse_nul(*path))
        return std::move(*refused);
    return foldane_job(ctx, [path = std::move(*path)](TenantScopedConn& conn) {
        return reply_of(folder_color_state(conn, path), [](FolderColorState const& state) {
            // Both branches are wrapped as JSON because the conditional needs one common type. A
            // missing colour is sent as null and not dropped, so the page finds both keys, as in
            // {"color_name": null, "inherit": true}.
            return nlohmann::ordered_json{{"color_name", state.color_name ? nlohmann::ordered_json(*state.color_name)
                                                                          : nlohmann::ordered_json(nullptr)},
                                          {"inherit", state.inherit}};
        });
    });
}

Reply cmd_foldane_resolve_folder_colors(CommandContext& ctx, Args const& args) {
    auto paths = args.text_list("folderCanonicalPaths");
    if (!paths)
        return error_reply(paths.error());
    // One path with a NUL refuses the whole call; no partial answer is given for the others.
    for (auto const& path : *paths)
        if (auto refused = refuse_nul(path))
            return std::move(*refused);
    return foldane_job(ctx, [paths = std::move(*paths)](TenantScopedConn& conn) {
        // A null holds the place of a folder without colour, so a result of colour, none, colour
        // goes out as three entries and the later ones don't move up.
        return reply_list_of(resolve_folder_colors(conn, paths), [](std::optional<FolderColor> const& color) {
            return color ? folder_color_json(*color) : nlohmann::ordered_json(nullptr);
        });
    });
}

// No check for an empty path is needed here: count_descendants refuses it before it runs its
// query.
Reply cmd_foldane_count_descendants(CommandContext& ctx, Args const& args) {
    auto path = args.text("folderCanonicalPath");
    if (!path)
        return error_reply(path.error());
    if (auto refused = refuse_nul(*path))
        return std::move(*refused);
    return foldane_job(ctx, [path = std::move(*path)](TenantScopedConn& conn) {
        return reply_of(count_descendants(conn, path), descendant_counts_json);
    });
}

Reply cmd_foldane_apply_color_to_descendants(CommandContext& ctx, Args const& args) {
    auto path = args.text("folderCanonicalPath");
    if (!path)
        return error_reply(path.error());
    if (auto refused = refuse_nul(*path))
        return std::move(*refused);
    // Required here: this command can only set a colour on the descendants, not take it away.
    auto color_name = args.text("colorName");
    if (!color_name)
        return error_reply(color_name.error());
    auto override_existing = args.boolean("overrideExisting");
    if (!override_existing)
        return error_reply(override_existing.error());
    // The work opens its own transaction on the connection it is given, and an empty path is
    // refused there before that happens.
    return foldane_job(ctx, [path = std::move(*path), color_name = std::move(*color_name),
                             override_existing = *override_existing](TenantScopedConn& conn) {
        return reply_of(apply_color_to_descendants(conn, path, color_name, override_existing),
                        color_apply_result_json);
    });
}

Reply cmd_foldane_is_first_launch(CommandContext& ctx, Args const&) {
    return foldane_job(ctx, [](TenantScopedConn& conn) { return reply_of(is_first_launch(conn)); });
}

// The indexing choice as stored, so that any web view shows the one made, wherever it was.
Reply cmd_foldane_get_auto_indexing(CommandContext& ctx, Args const&) {
    return foldane_job(ctx, [](TenantScopedConn& conn) { return reply_of(auto_indexing_enabled(conn)); });
}

// The choice has to be sent explicitly; a call that lacks it fails and completes nothing. The scan
// later acts on what auto_indexing_enabled reads back.
Reply cmd_foldane_complete_first_launch(CommandContext& ctx, Args const& args) {
    auto lru_auto_indexing = args.boolean("lruAutoIndexing");
    if (!lru_auto_indexing)
        return error_reply(lru_auto_indexing.error());
    return foldane_job(ctx, [lru_auto_indexing = *lru_auto_indexing](TenantScopedConn& conn) {
        return reply_of(complete_first_launch(conn, lru_auto_indexing));
    });
}

Reply cmd_pdf_signatures_list(CommandContext& ctx, Args const&) {
    return foldane_job(ctx, [](TenantScopedConn& conn) {
        return reply_list_of(list_saved_signatures(conn), signature_record_json);
    });
}

// The one command here that runs through memoised_tenant_job. It hands over the request id next to
// the work, so the id has to be read before the job is made.
Reply cmd_pdf_signature_save(CommandContext& ctx, Args const& args) {
    auto input = read_signature_input(args, "input");
    if (!input)
        return error_reply(input.error());
    auto request_id = args.optional_text("requestId");
    if (!request_id)
        return error_reply(request_id.error());
    return memoised_tenant_job(ctx, std::move(*request_id), [input = std::move(*input)](TenantScopedConn& conn) {
        return reply_of(save_signature(conn, input), signature_record_json);
    });
}

// The id is a key and not a path, so it isn't put through refuse_nul.
Reply cmd_pdf_signature_delete(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    return foldane_job(ctx,
                       [id = std::move(*id)](TenantScopedConn& conn) { return reply_of(delete_signature(conn, id)); });
}

Reply cmd_foldane_rename(CommandContext& ctx, Args const& args) {
    auto path = args.text("canonicalPath");
    if (!path)
        return error_reply(path.error());
    if (auto refused = refuse_nul(*path))
        return std::move(*refused);
    auto new_name = args.text("newName");
    if (!new_name)
        return error_reply(new_name.error());
    // The protected folders are gathered while the captures are made, on the calling thread,
    // because the job has no access to ctx. The job then uses the list as it stood at that moment.
    return foldane_job(ctx, [path = std::move(*path), new_name = std::move(*new_name),
                             kept = registered_protected_folders(ctx)](TenantScopedConn& conn) {
        return reply_of(rename_path(conn, path, new_name, kept), fs_entry_json);
    });
}

// Takes no list of protected folders, since nothing existing is renamed or removed.
Reply cmd_foldane_create_folder(CommandContext& ctx, Args const& args) {
    auto parent = args.text("parentCanonicalPath");
    if (!parent)
        return error_reply(parent.error());
    if (auto refused = refuse_nul(*parent))
        return std::move(*refused);
    auto name = args.text("name");
    if (!name)
        return error_reply(name.error());
    return foldane_job(ctx, [parent = std::move(*parent), name = std::move(*name)](TenantScopedConn& conn) {
        return reply_of(create_folder(conn, parent, name), fs_entry_json);
    });
}

Reply cmd_foldane_delete_to_trash(CommandContext& ctx, Args const& args) {
    auto path = args.text("canonicalPath");
    if (!path)
        return error_reply(path.error());
    if (auto refused = refuse_nul(*path))
        return std::move(*refused);
    auto services = ctx.state<platform::FileServices>("files");
    if (!services)
        return error_reply(services.error());
    // Deletion needs three things from this thread: the path, the file services that do the moving
    // and the folders to keep. All are put in the captures, so the job looks nothing up.
    return foldane_job(ctx, [path = std::move(*path), services = std::move(*services),
                             kept = registered_protected_folders(ctx)](TenantScopedConn& conn) {
        return reply_of(move_to_trash(conn, path, *services, kept));
    });
}

Reply cmd_foldane_delete_permanent(CommandContext& ctx, Args const& args) {
    auto path = args.text("canonicalPath");
    if (!path)
        return error_reply(path.error());
    if (auto refused = refuse_nul(*path))
        return std::move(*refused);
    // Asked for as a required state: without it the command fails here, so the list given to the
    // deletion always comes from the registered storage and not from the home folder alone.
    auto storage = ctx.state<StorageState>("storage");
    if (!storage)
        return error_reply(storage.error());
    return foldane_job(ctx, [path = std::move(*path), kept = protected_folders(**storage)](TenantScopedConn& conn) {
        return reply_of(delete_path_permanent(conn, path, kept));
    });
}

Reply cmd_foldane_open_in_os_explorer(CommandContext& ctx, Args const& args) {
    auto path = args.text("path");
    if (!path)
        return error_reply(path.error());
    if (auto refused = refuse_nul(*path))
        return std::move(*refused);
    // Comes before the check for an empty path, so with no session open an empty path is answered
    // with SessionRequired.
    if (auto refused = without_session(ctx))
        return std::move(*refused);
    if (path->empty())
        return error_reply(FoldaneError::invalid_input("empty path"));
    auto services = ctx.state<platform::FileServices>("files");
    if (!services)
        return error_reply(services.error());
    // Needs no tenant data and so runs without a connection. Links are not followed when the
    // status is read: a link whose target is gone still counts as present and is handed to the
    // default application.
    return blocking_job([path = std::move(*path), services = std::move(*services)]() -> Reply {
        // Whatever keeps the status from being read, the page is told the item is gone.
        if (!status_of(path, Links::NotFollowed))
            return error_reply(FoldaneError(FoldaneError::Kind::PathNotFound, path));
        // Getting here means the item existed a moment ago, so a failure is reported as an IoError
        // with the service's text and not as a missing path.
        if (auto opened = services->open_with_default_app(path); !opened)
            return error_reply(FoldaneError(FoldaneError::Kind::IoError, "open OS explorer: " + opened.error()));
        return ok_reply();
    });
}

// Works on the calling thread and not on the pool, so the reply already tells whether the watch
// could be set up.
Reply cmd_foldane_watch_folder(CommandContext& ctx, Args const& args) {
    auto path = args.text("path");
    if (!path)
        return error_reply(path.error());
    if (auto refused = refuse_nul(*path))
        return std::move(*refused);
    if (auto refused = without_session(ctx))
        return std::move(*refused);
    if (path->empty())
        return error_reply(FoldaneError::invalid_input("empty path"));
    auto watcher = ctx.state<FoldaneWatcher>("watcher");
    if (!watcher)
        return error_reply(watcher.error());
    auto services = ctx.state<platform::FileServices>("files");
    if (!services)
        return error_reply(services.error());
    // Events go to the main window only, and carry the path as the page sent it.
    auto* shell = ctx.app().shell;
    // The payload copies the path and is built once, so later reports need nothing from this call.
    // Without a main window the shell pointer is null and a change is dropped silently.
    auto report = [shell, payload = nlohmann::ordered_json{{"path", *path}}] {
        if (shell)
            shell->emit("foldane:fs:changed", payload);
    };
    return reply_of(foldane::watch_folder(**watcher, **services, *path, std::move(report)));
}

// Takes no path, as it acts on the one shared watcher. stop_watch gives no result to pass on, so
// the answer is ok once the session and the watcher are found.
Reply cmd_foldane_stop_watch(CommandContext& ctx, Args const&) {
    if (auto refused = without_session(ctx))
        return std::move(*refused);
    auto watcher = ctx.state<FoldaneWatcher>("watcher");
    if (!watcher)
        return error_reply(watcher.error());
    stop_watch(**watcher);
    return ok_reply();
}

Reply cmd_foldane_list_disks(CommandContext& ctx, Args const&) {
    if (auto refused = without_session(ctx))
        return std::move(*refused);
    // Listing disks asks the system about each mount point, which can take long on a slow volume,
    // so it is kept off the calling thread. It has no failure to report; at worst the list is
    // empty.
    return blocking_job([] { return ok_reply(list_json(list_disks())); });
}

Reply cmd_foldane_list_cloud_folders(CommandContext& ctx, Args const&) {
    if (auto refused = without_session(ctx))
        return std::move(*refused);
    // On the pool for the same reason as the disks: each candidate folder is looked up on the file
    // system.
    return blocking_job([] { return ok_reply(list_json(list_cloud_folders())); });
}

Reply cmd_foldane_extract_pdf_text(CommandContext& ctx, Args const& args) {
    auto path = args.text("canonicalPath");
    if (!path)
        return error_reply(path.error());
    if (auto refused = refuse_nul(*path))
        return std::move(*refused);
    // The session has to be checked by hand, because the extraction uses no tenant connection that
    // would ask for one.
    if (auto refused = without_session(ctx))
        return std::move(*refused);
    return blocking_job([path = std::move(*path)] {
        return reply_of(extract_pdf_text(path), [](std::string const& text) { return nlohmann::ordered_json(text); });
    });
}

} // namespace varelix
