// The application, file-grant and help commands called by name through the dispatcher,
// with a real session (encrypted database) and a recording desktop shell.
#include "context/storage_state.h"
#include "lib/desktop_events.h"
#include "lib/external_link.h"
#include "lib/portable_mode.h"
#include "lib/quit_handshake.h"
#include "opened_files/opened_files.h"
#include "opened_files/path_guard.h"
#include "plugins/fs_scope.h"

#include "shell/recording_shell.h"
#include "support/call.h"
#include "support/session_fixture.h"
#include "support/non_regular_files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace varelix;
using varelix::testing::answered_call;
using varelix::testing::RecordingShell;
using varelix::testing::SessionFixture;
using varelix::testing::TempDir;
using varelix::testing::write_all;
using Json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Runs the commands against a real logged-in session, with a shell that writes down what it is
// asked to do. The members are built in declaration order, so the session and its App exist before
// the constructor fills in the states.
struct AppFixture {
    SessionFixture session;
    TempDir files;
    RecordingShell shell;
    // Shared with the application's state, so a test can read `ready` on the very object the quit
    // code changes.
    std::shared_ptr<QuitGate> gate = std::make_shared<QuitGate>();

    // Registers by hand the states these commands look up. Without a `portable` folder the
    // application behaves as an installed copy; with one it reports itself as portable.
    explicit AppFixture(std::optional<fs::path> portable = std::nullopt) {
        App& app = session.app();
        app.shell = &shell;
        app.states.emplace<PortableMode>(PortableMode{portable});
        app.states.emplace<OpenedFiles>();
        app.states.manage<QuitGate>(gate);
        // The session's real data directory goes in here, so the grant tests can check that files
        // kept below it are refused.
        app.states.emplace<StorageState>(StorageState{files / "base", session.data_dir(), files / "base", true});
        fs::create_directories(files / "docs");
        write_all(files / "docs" / "report.csv", "a,b\n");
    }
    App& app() { return session.app(); }
    std::string doc() { return (files / "docs" / "report.csv").string(); }
    // Returns the whole outcome instead of expecting success or failure, and lets the caller
    // choose the window label. The label "aide" plays the help window, whose calls must be
    // refused.
    InvokeOutcome call_from(std::string_view label, std::string_view command, Json args = Json::object()) {
        return answered_call(app(), command, std::move(args), label);
    }
    // Polls because the exit code may be recorded after the call that asked for it has returned.
    // The steady clock keeps the limit right if the system time changes, and the last read still
    // counts an exit that came right at the deadline.
    bool waits_for_exit(std::chrono::seconds limit) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (!shell.exit_code() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return shell.exit_code().has_value();
    }
};

// The form in which the file-grant commands report their own errors. Other failures, such as
// undecodable arguments, are plain strings, which is why the tests wrap answers in Json before
// comparing.
Json error_object(std::string_view kind, std::string_view message) {
    return Json{{"kind", kind}, {"message", message}};
}

} // namespace

TEST(AppCommands, FoldersAndUpdateMode) {
    AppFixture installed;
    EXPECT_EQ(installed.session.ok("cmd_app_portable_dir"), nullptr);
    EXPECT_EQ(installed.session.ok("cmd_app_update_mode"), "auto");
    EXPECT_EQ(installed.session.ok("cmd_app_log_dir"), (installed.files / "base" / "journaux").string());
    // Asking where the logs go must not create the folder.
    EXPECT_FALSE(fs::exists(installed.files / "base" / "journaux"));

    // The folder is given as plain text and must come back unchanged.
    AppFixture portable(fs::path("/media/usb/VARELIX-donnees"));
    EXPECT_EQ(portable.session.ok("cmd_app_portable_dir"), "/media/usb/VARELIX-donnees");
    EXPECT_EQ(portable.session.ok("cmd_app_update_mode"), "portable");
}

TEST(AppCommands, OpenExternalBuildsOnlyOurLinks) {
    AppFixture f;
    // The subject and body are percent-encoded byte by byte: the space becomes %20, é becomes its
    // two UTF-8 bytes %C3%A9, and the plus becomes %2B so that no mail program can read it as a
    // space.
    EXPECT_EQ(f.session.ok("cmd_app_open_external", {{"link", {{"kind", "mail"}, {"subject", "Bug é"}, {"body", "1+1"}}}}),
              nullptr);
    // The unknown key `x` is ignored, so an extra field does not make a valid link fail.
    EXPECT_EQ(f.session.ok("cmd_app_open_external", {{"link", {{"kind", "site"}, {"path", "/download"}, {"x", 1}}}}),
              nullptr);
    EXPECT_EQ(f.shell.log(), (std::vector<std::string>{
                                 "open mailto:" + std::string(SUPPORT_ADDRESS) + "?subject=Bug%20%C3%A9&body=1%2B1",
                                 "open " + std::string(SITE_BASE_URL) + "/download"}));

    struct Case {
        Json args;
        Json error;
    };
    // Arguments that cannot be decoded into a link get this prefix. A link that decodes but has a
    // refused path does not, because that error comes from the later path check.
    auto invalid = [](std::string_view reason) {
        return Json("invalid args `link` for command `cmd_app_open_external`: " + std::string(reason));
    };
    // The first two rows decode well and fail on the path itself; the others fail while decoding.
    // The expected texts are compared in full, so rewording an error breaks this table.
    Case const cases[] = {
        {{{"link", {{"kind", "site"}, {"path", "//evil.example"}}}}, "chemin de site refusé : //evil.example"},
        {{{"link", {{"kind", "site"}, {"path", "/x?y=1"}}}}, "chemin de site refusé : /x?y=1"},
        {Json::object(), invalid("command cmd_app_open_external missing required key link")},
        {{{"link", {{"kind", "mail"}, {"body", ""}}}}, invalid("missing field `subject`")},
        {{{"link", {{"kind", "web"}, {"url", "https://evil.example"}}}},
         invalid("unknown variant `web`, expected `mail` or `site`")},
        {{{"link", {{"path", "/x"}}}}, invalid("missing field `kind`")},
        {{{"link", {{"kind", "site"}, {"path", 5}}}}, invalid("invalid type: integer `5`, expected a string")},
        {{{"link", "https://evil.example"}},
         invalid("invalid type: string \"https://evil.example\", expected internally tagged enum ExternalLink")},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.args.dump());
        EXPECT_EQ(Json(f.session.error("cmd_app_open_external", c.args)), c.error);
    }
    EXPECT_EQ(f.shell.log().size(), 2u); // nothing else was opened

    // An empty subject and body are accepted, unlike a missing subject above, so the call gets as
    // far as the shell. The shell's own reason is then passed on after a fixed prefix.
    f.shell.fail_open_with("aucune application pour mailto");
    EXPECT_EQ(f.session.error("cmd_app_open_external", {{"link", {{"kind", "mail"}, {"subject", ""}, {"body", ""}}}}),
              "ouverture impossible : aucune application pour mailto");
}

// A PDF is printed only into a file the pages were granted (a file named in the save dialog).
TEST(AppCommands, PrintsIntoAGrantedPdfOnly) {
    AppFixture f;
    auto pdf = f.files / "docs" / "rapport.pdf";
    // Just the file name is looked for, so the wording of this refusal can change without breaking
    // the test.
    EXPECT_TRUE(Json(f.session.error("cmd_app_print", {{"pdfPath", pdf.string()}})).dump().find("rapport.pdf") != std::string::npos);
    EXPECT_TRUE(f.shell.log().empty());
    // The PDF does not exist yet, as after a save dialog, so the grant has to be asked for with
    // MayBeNew.
    ASSERT_TRUE(plugins::ensure_fs_scope(f.app())->grant_file(pdf, plugins::FsScope::Existence::MayBeNew));
    EXPECT_EQ(f.session.ok("cmd_app_print", {{"pdfPath", pdf.string()}}), nullptr);
    // The shell receives the resolved path. The expected value uses weakly_canonical because
    // canonical fails on a file that does not exist, and the recording shell writes none.
    EXPECT_EQ(f.shell.log(), (std::vector<std::string>{"print main to " + fs::weakly_canonical(pdf).string()}));
}

TEST(AppCommands, PrintAndHelpGoToTheShell) {
    AppFixture f;
    EXPECT_EQ(f.session.ok("cmd_app_print"), nullptr);
    // An anchor with a space in it is dropped and the page still opens, as the first help entry in
    // the log below shows. A bad page name, on the other hand, is an error and opens nothing.
    EXPECT_EQ(f.session.ok("cmd_help_open", {{"page", "guide"}, {"anchor", "a b"}}), nullptr);
    EXPECT_EQ(f.session.ok("cmd_help_open", {{"page", "en/"}, {"anchor", "top_1"}}), nullptr);
    // A null page means the help's front page, just as an absent one would.
    EXPECT_EQ(f.session.ok("cmd_help_open", {{"page", nullptr}}), nullptr);
    EXPECT_EQ(f.session.error("cmd_help_open", {{"page", "../secret"}}), "page d'aide refusée : ../secret");
    EXPECT_EQ(f.shell.log(), (std::vector<std::string>{"print main", "help aide/guide.html",
                                                       "help aide/en/index.html#top_1", "help aide/index.html"}));

    // The help window's own pages reach no command at all.
    auto refused = f.call_from("aide", "cmd_help_open", {{"page", "guide"}});
    EXPECT_EQ(refused.kind, InvokeOutcome::Kind::Error);
    EXPECT_EQ(refused.value, "commande refusée depuis la fenêtre d'aide");
    // The count is still the four entries checked above, so the refused call did not reach the
    // shell.
    EXPECT_EQ(f.shell.log().size(), 4u);
}

TEST(QuitHandshake, ReadyFromTheFrontEndEndsTheProcessWithZero) {
    AppFixture f;
    f.session.ok("cmd_app_ready_to_quit"); // before the quit: must not shorten it
    // Starting a quit clears any earlier answer. If the flag set by the call above survived, this
    // quit would end its wait before the front end had been told about it.
    on_menu_event(f.app(), TRAY_ITEM_QUIT);
    EXPECT_FALSE(f.gate->ready.load());
    // The event must be the first entry of the log, which also shows that the early answer asked
    // nothing of the shell.
    EXPECT_EQ(f.shell.log().front(), "emit app://before-quit null");

    // The help window cannot answer for the front end.
    EXPECT_EQ(f.call_from("aide", "cmd_app_ready_to_quit").kind, InvokeOutcome::Kind::Error);
    EXPECT_FALSE(f.gate->ready.load());

    EXPECT_EQ(f.session.ok("cmd_app_ready_to_quit"), nullptr);
    // Ten seconds is a ceiling for slow machines; the wait returns as soon as the exit code is
    // recorded.
    ASSERT_TRUE(f.waits_for_exit(std::chrono::seconds(10)));
    EXPECT_EQ(f.shell.exit_code(), 0);
}

// No answer is ever given here, so the exit has to come from the handshake's own time limit, which
// must stay below the ten seconds allowed. The exit code is still 0, as after a normal answer.
TEST(QuitHandshake, ASilentFrontEndStillGetsTheProcessEnded) {
    AppFixture f;
    // An identifier that matches no menu item is ignored without an error.
    on_menu_event(f.app(), "unknown-item");
    EXPECT_TRUE(f.shell.log().empty());
    on_menu_event(f.app(), TRAY_ITEM_SHOW);
    EXPECT_EQ(f.shell.log(), std::vector<std::string>{"show main"});

    request_quit(f.app());
    ASSERT_TRUE(f.waits_for_exit(std::chrono::seconds(10)));
    EXPECT_EQ(f.shell.exit_code(), 0);
}

TEST(QuickCapture, PressShowsAndAnnouncesReleaseDoesNothing) {
    AppFixture f;
    // A shortcut reports both the press and the release. Acting on both would announce one
    // keystroke twice.
    on_quick_capture(f.app(), "Control+Alt+Space", KeyState::Released);
    EXPECT_TRUE(f.shell.log().empty());
    on_quick_capture(f.app(), "Control+Alt+Space", KeyState::Pressed);
    // The window is shown before the event goes out. The payload is written as a JSON literal,
    // hence the quotes inside the logged text.
    EXPECT_EQ(f.shell.log(),
              (std::vector<std::string>{"show main", "emit varelix:quick-capture \"Control+Alt+Space\""}));
}

TEST(FsGrant, NeedsASessionThenGrantsTheCheckedFile) {
    AppFixture f;
    // Takes away the tenant context, so even a harmless document is refused and nothing is added
    // to the scope.
    f.session.logout();
    auto no_session = error_object("PermissionDenied", "no active tenant context (login required)");
    EXPECT_EQ(Json(f.session.error("cmd_fs_grant", {{"path", f.doc()}})), no_session);
    EXPECT_TRUE(f.app().shell->file_scope().allowed_files().empty());

    f.session.login_as(f.session.tenant_id());
    // The request goes through `docs/../docs`, yet the scope must hold the canonical path. Later
    // checks therefore compare one resolved form, whatever spelling the page used.
    EXPECT_EQ(f.session.ok("cmd_fs_grant", {{"path", (f.files / "docs" / ".." / "docs" / "report.csv").string()}}),
              nullptr);
    EXPECT_EQ(f.app().shell->file_scope().allowed_files(), std::vector<fs::path>{fs::canonical(f.doc())});

    // Three different failures: a protected location, a blank path that decodes but is rejected by
    // the command, and a missing key that fails before the command's own checks and so gives a
    // plain string.
    EXPECT_EQ(Json(f.session.error("cmd_fs_grant", {{"path", f.session.db_path().string()}})),
              error_object("PermissionDenied", REFUSED_LOCATION_TEXT));
    EXPECT_EQ(Json(f.session.error("cmd_fs_grant", {{"path", "  "}})), error_object("InvalidInput", "empty path"));
    EXPECT_EQ(Json(f.session.error("cmd_fs_grant", Json::object())),
              "invalid args `path` for command `cmd_fs_grant`: command cmd_fs_grant missing required key path");
}

// A second name made elsewhere for one of the program's own files passes every path test:
// only the device and inode show what it is.
TEST(FsGrant, HardLinksToTheProgramsOwnFilesAreRefused) {
    AppFixture f;
    fs::create_directories(f.session.data_dir() / "auth");
    write_all(f.session.data_dir() / "auth" / "key_envelopes.json", "{}");
    // The last row is the control: having a second name is no reason for refusal by itself, since
    // users may hard-link their own documents.
    struct Case {
        char const* name;
        fs::path original;
        bool refused;
    } const cases[] = {
        {"the key file", f.session.data_dir() / "auth" / "key_envelopes.json", true},
        {"the database", f.session.db_path(), true},
        {"a document of the user with two names", f.doc(), false},
    };
    for (auto const& c : cases) {
        auto link = f.files / "docs" / (std::string("link-") + c.original.filename().string());
        // A hard link needs both names on one file system, so the session's data directory and the
        // fixture's files must share one, or this call throws.
        fs::create_hard_link(c.original, link);
        auto answer = f.session.call("cmd_fs_grant", {{"path", link.string()}});
        if (c.refused)
            EXPECT_EQ(Json(answer.value), error_object("PermissionDenied", REFUSED_LOCATION_TEXT)) << c.name;
        else
            EXPECT_EQ(answer.kind, InvokeOutcome::Kind::Ok) << c.name;
    }
    // The scope lists the name that was asked for, not the original. Resolving a path follows
    // symbolic links, but a hard link is an ordinary name with nothing to follow.
    EXPECT_EQ(f.app().shell->file_scope().allowed_files(),
              std::vector<fs::path>{fs::canonical(f.files / "docs" / "link-report.csv")});
}

// Only an ordinary file is ever granted: what a grant lets a page read must not be a pipe
// that holds the reader or a device that never ends.
TEST(FsGrant, OnlyOrdinaryFilesAreGrantedAndNothingWaits) {
    AppFixture f;
    varelix::testing::NonRegularFiles odd(".csv");
    varelix::testing::call_over_non_regular_paths(odd, [&](varelix::testing::NonRegularPath const& c) {
        EXPECT_EQ(Json(f.session.error("cmd_fs_grant", {{"path", c.path.string()}})),
                  error_object("InvalidInput", "un fichier est attendu"))
            << c.what;
    });
    EXPECT_TRUE(f.app().shell->file_scope().allowed_files().empty());
    // An unrelated command still answers afterwards, which shows that none of the refused calls
    // left the dispatcher held.
    EXPECT_TRUE(f.session.ok("cmd_kalora_list_colors").is_array());
}

TEST(TakeOpenedFiles, WaitsForASessionThenSplitsGrantedAndRefused) {
    AppFixture f;
    auto& pending = f.app().states.get<OpenedFiles>();
    std::string missing = (f.files / "gone.txt").string();
    // The four entries are a good document, a file outside the allowed places, a file that does
    // not exist, and the first document again.
    pending.append({f.doc(), "/etc/hosts", missing, f.doc()});

    f.session.logout();
    EXPECT_EQ(Json(f.session.error("cmd_app_take_opened_files")),
              error_object("PermissionDenied", "no active tenant context (login required)"));
    // The refused call must leave the queue untouched, or files opened before login would be lost.
    EXPECT_EQ(pending.snapshot().size(), 4u);

    f.session.login_as(f.session.tenant_id());
    auto reply = f.session.ok("cmd_app_take_opened_files");
    // The duplicate is kept in `paths`, and `refused` mixes the forbidden file and the missing one
    // without saying why. Order within each list follows the queue.
    EXPECT_EQ(reply.dump(), Json({{"paths", {f.doc(), f.doc()}}, {"refused", {"/etc/hosts", missing}}}).dump());
    EXPECT_TRUE(pending.snapshot().empty());
    // Taking empties the queue, so a second call gets two empty lists rather than an error or the
    // same files again.
    EXPECT_EQ(f.session.ok("cmd_app_take_opened_files").dump(), R"({"paths":[],"refused":[]})");
}
