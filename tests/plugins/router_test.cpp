// Page calls of the shell services through the router: the permission table decides first,
// then the service answers; path queries; notifications and event subscriptions.
#include "plugin_fixture.h"

#include <gtest/gtest.h>

using namespace varelix;
using namespace varelix::testing;

namespace {

// Sends page calls by name through a router built fresh for each test, and compares the outcome's
// kind and value with exact texts. Three kinds of failure are told apart by their text: a call the
// permission table refuses, an allowed call with no service behind it, and a service that rejects
// its arguments. Tests that need a registered service run install() before their first call. The
// helper here only feeds failure messages: it dumps non-string values as JSON, because
// get<std::string>() would throw on them.
std::string text_of(InvokeOutcome const& outcome) {
    return outcome.value.is_string() ? outcome.value.get<std::string>() : outcome.value.dump();
}

} // namespace

TEST(PluginRouter, ThePermissionTableDecidesBeforeAnyService) {
    PluginFixture f;
    f.install();
    struct Case {
        std::string_view name;
        std::string_view label;
        std::string text;
    };
    // The first five keys are refused even to "main". The next two, event|listen from "aide" and
    // path|join from "projection-1", succeed from "main" in the tests below, so there it is the
    // window label that decides.
    for (auto const& c : std::initializer_list<Case>{
             {"plugin:process|exit", "main", "Command plugin:process|exit not allowed by ACL"},
             {"plugin:global-shortcut|register", "main", "Command plugin:global-shortcut|register not allowed by ACL"},
             {"plugin:window|start_dragging", "main", "Command plugin:window|start_dragging not allowed by ACL"},
             {"plugin:fs|remove", "main", "Command plugin:fs|remove not allowed by ACL"},
             {"plugin:shell|open", "main", "Command plugin:shell|open not allowed by ACL"},
             {"plugin:event|listen", "aide", "Command plugin:event|listen not allowed by ACL"},
             {"plugin:path|join", "projection-1", "Command plugin:path|join not allowed by ACL"},
             {"plugin:fs|read_file", "Main", "Command plugin:fs|read_file not allowed by ACL"},
         }) {
        // One argument object serves every case: "paths" is what path|join takes and "event" what
        // event|listen takes, so a refusal can't be blamed on a missing argument.
        auto refused = f.call(c.name, {{"paths", {"a"}}, {"event", "x"}}, c.label);
        EXPECT_EQ(refused.kind, InvokeOutcome::Kind::Error) << c.name;
        EXPECT_EQ(refused.value, c.text) << c.name << " from " << c.label;
    }
    EXPECT_TRUE(f.notifier->raised().empty());

    // A page that is not ours is refused whatever it calls.
    auto promise = std::make_shared<std::promise<InvokeOutcome>>();
    // call() passes PageOrigin::Local every time, so a remote page has to go to plugin_invoke
    // directly. The label and command are a pair that works for a local page, which leaves the
    // origin as the only reason to refuse. The promise is shared because std::promise can't be
    // copied, while a stored callback may have to be.
    plugins::plugin_invoke(f.app, "main", PageOrigin::Remote, "plugin:path|join", {{"paths", {"a"}}},
                           [promise](InvokeOutcome o) { promise->set_value(std::move(o)); });
    EXPECT_EQ(promise->get_future().get().value, "Command plugin:path|join not allowed by ACL");
}

TEST(PluginRouter, AllowedKeysWithoutAServiceHereSaySo) {
    PluginFixture f;
    f.install();
    for (std::string_view name : {"plugin:webview|webview_size", "plugin:window|is_maximized",
                                  "plugin:tray|new", "plugin:menu|new", "plugin:process|restart",
                                  "plugin:dialog|open", "plugin:fs|open", "plugin:event|emit"}) {
        auto answer = f.call(name, {{"options", nlohmann::json::object()}});
        EXPECT_EQ(answer.kind, InvokeOutcome::Kind::Error) << name;
        // This text, not the ACL one, shows that the permission table let the call through and
        // that the answer came from a later step.
        EXPECT_EQ(answer.value, "service non disponible sur cette plateforme : " + std::string(name));
    }
    // Two keys of the table are permissions of the fs plugin, not commands.
    EXPECT_EQ(f.call("plugin:fs|scope-app-index").value, "Command plugin:fs|scope-app-index not found");
    EXPECT_EQ(f.call("plugin:fs|scope-app-recursive").value, "Command plugin:fs|scope-app-recursive not found");
}

TEST(PathPlugin, Queries) {
    PluginFixture f;
    f.install();
    // Both variables are set before the calls that depend on them. "appConfig" and "home" are
    // expected to follow them, while "appData" and "appLog" stay under the fixture's temporary
    // folder.
    ScopedEnv config("XDG_CONFIG_HOME", "/home/u/.config");
    ScopedEnv home("HOME", "/home/u");
    struct Case {
        std::string_view command;
        nlohmann::json args;
        nlohmann::json want;
    };
    auto app_data = f.app_data.string();
    // Edge cases worth keeping: join drops the empty piece, so "a", "", "b/" gives "a/b". In
    // resolve an absolute piece starts again, so "/x", "y" are discarded at "/z", and "w/.."
    // cancels itself out, leaving "/z". A trailing slash is ignored, so dirname of "/a/b/" is "/a"
    // and basename is "b". A leading dot starts a name, not an extension, so ".bashrc" has none.
    for (auto const& c : std::vector<Case>{
             {"join", {{"paths", {"/a/b", "../c", "d.txt"}}}, "/a/c/d.txt"},
             {"join", {{"paths", {"a", "", "b/"}}}, "a/b"},
             {"resolve", {{"paths", {"/x", "y", "/z", "w/.."}}}, "/z"},
             {"dirname", {{"path", "/a/b/c.txt"}}, "/a/b"},
             {"dirname", {{"path", "/a/b/"}}, "/a"},
             {"dirname", {{"path", "c.txt"}}, "."},
             {"dirname", {{"path", "/"}}, "/"},
             {"basename", {{"path", "/a/b/rapport.tar.gz"}}, "rapport.tar.gz"},
             {"basename", {{"path", "/a/b/rapport.txt"}, {"ext", ".txt"}}, "rapport"},
             {"basename", {{"path", "/a/b/"}}, "b"},
             {"extname", {{"path", "/a/rapport.tar.gz"}}, "gz"},
             {"extname", {{"path", "/a/.bashrc"}}, ""},
             {"extname", {{"path", "/a/sans"}}, ""},
             {"normalize", {{"path", "/a/./b/../c//"}}, "/a/c"},
             {"normalize", {{"path", "a/.."}}, "."},
             {"is_absolute", {{"path", "/a"}}, true},
             {"is_absolute", {{"path", "a/b"}}, false},
             {"resolve_directory", {{"directory", "appConfig"}}, "/home/u/.config/app.varelix.desktop"},
             {"resolve_directory", {{"directory", "appData"}, {"path", "exemples"}}, app_data + "/exemples"},
             {"resolve_directory", {{"directory", "appLog"}}, app_data + "/journaux"},
             {"resolve_directory", {{"directory", "home"}}, "/home/u"},
         }) {
        auto name = "plugin:path|" + std::string(c.command);
        auto answer = f.call(name, c.args);
        // ASSERT leaves the test at the first call that fails, since an error text compared with a
        // path would only add noise.
        ASSERT_EQ(answer.kind, InvokeOutcome::Kind::Ok) << name << " " << c.args << ": " << text_of(answer);
        EXPECT_EQ(answer.value, c.want) << name << " " << c.args;
    }
    EXPECT_EQ(f.call("plugin:path|resolve_directory", {{"directory", "nulle-part"}}).value,
              "dossier inconnu : nulle-part (nom non reconnu)");
    // The extra path must be relative. Plain path joining would let "/etc" replace the base
    // folder, so an absolute one is an error here.
    EXPECT_EQ(f.call("plugin:path|resolve_directory", {{"directory", "appData"}, {"path", "/etc"}}).value,
              "chemin invalide : chemin relatif attendu : /etc");
    // An empty path is an error, unlike "c.txt" and "/" above, which have "." and "/" as their
    // parents.
    EXPECT_EQ(f.call("plugin:path|dirname", {{"path", ""}}).value, "chemin invalide : chemin vide");
}

TEST(NotificationPlugin, RaisedNotificationsAreRecorded) {
    PluginFixture f;
    f.install();
    EXPECT_EQ(f.call("plugin:notification|is_permission_granted").value, true);
    auto shown = f.call("plugin:notification|notify", {{"options", {{"title", "Rappel"}, {"body", "Réunion à 10 h"}}}});
    ASSERT_EQ(shown.kind, InvokeOutcome::Kind::Ok) << text_of(shown);
    auto missing = f.call("plugin:notification|notify", {{"options", {{"body", "sans titre"}}}});
    EXPECT_EQ(missing.value, "invalid args `options` for command `plugin:notification|notify`: missing field `title`");
    auto raised = f.notifier->raised();
    // Two notify calls were made but one is recorded: the one without a title was turned down
    // before it reached the notifier. ASSERT also guards the raised[0] reads below.
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].title, "Rappel");
    EXPECT_EQ(raised[0].body, "Réunion à 10 h");
}

TEST(EventPlugin, ListenGivesIdsThatUnlistenRemoves) {
    PluginFixture f;
    f.install();
    auto first = f.call("plugin:event|listen", {{"event", "app://before-quit"}});
    auto second = f.call("plugin:event|listen", {{"event", "app://before-quit"}});
    ASSERT_EQ(first.kind, InvokeOutcome::Kind::Ok);
    EXPECT_NE(first.value, second.value);
    // The listener table is read from the application's state, which install() fills, so the
    // counts show what the router's calls really changed.
    auto& listeners = *f.app.states.get<plugins::PluginServices>().events;
    // The same window listening twice to the same event holds two subscriptions, not one.
    EXPECT_EQ(listeners.count("main", "app://before-quit"), 2u);
    // Only the id given back by the first listen is removed, so the count falls from 2 to 1 and
    // the second subscription stays.
    EXPECT_EQ(f.call("plugin:event|unlisten", {{"event", "app://before-quit"}, {"eventId", first.value}}).kind,
              InvokeOutcome::Kind::Ok);
    EXPECT_EQ(listeners.count("main", "app://before-quit"), 1u);
    EXPECT_EQ(f.call("plugin:event|listen", {{"event", "a b"}}).value, "nom d'événement invalide : a b");
}

TEST(AppPlugin, IdentityComesFromTheContext) {
    PluginFixture f;
    // No install() here: these calls are answered without any registered service.
    EXPECT_EQ(f.call("plugin:app|version").value, "1.0.2");
    EXPECT_EQ(f.call("plugin:app|name").value, "VARELIX");
    EXPECT_EQ(f.call("plugin:app|identifier").value, "app.varelix.desktop");
}
