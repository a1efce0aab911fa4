// Sources: their names, the types of inline columns, and which files a request may read.
#include "bi/sources.h"
#include "bi/bi_factory.h"

#include "support/non_regular_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace varelix::testing {
namespace {

// Checks sources through two doors: whole commands sent by a BiSession, where the exact refusal
// text is compared, and direct calls to the name and file checks. The file tests place the same
// small CSV in granted, ungranted, sample and internal locations, then see which of them a query
// can load. Grants belong to the session and are made before the request that relies on them.
// Where the session's own grants would hide a later check, a policy that allows every path is
// passed straight to authorize_source_file.
TEST(BiSources, NamesFollowThePatternAndAvoidReservedWords) {
    // One leading character plus 62 more makes 63, the longest name accepted; 64 is refused. The
    // pattern takes ASCII letters only, so an accented letter fails too.
    for (std::string name : std::vector<std::string>{"_x1", "ventes", std::string(63, 'a')})
        EXPECT_TRUE(bi::validate_source_name(name)) << name;
    for (std::string name : std::vector<std::string>{"1x", "a-b", "", "é", std::string(64, 'a')}) {
        auto refused = bi::validate_source_name(name);
        ASSERT_FALSE(refused) << name;
        EXPECT_EQ(refused.error().message(),
                  "nom de source invalide « " + name + " » : attendu ^[A-Za-z_][A-Za-z0-9_]{0,62}$");
    }
    // Reserved words are matched without regard to case, and the message quotes the name as it was
    // typed.
    auto reserved = bi::validate_source_name("Select");
    ASSERT_FALSE(reserved);
    EXPECT_EQ(reserved.error().message(), "nom de source réservé par SQL : « Select »");

    BiSession session;
    // Two names that differ only in case count as duplicates. The message quotes the later one.
    auto twice = session.error("cmd_bi_query", BiSession::query("SELECT 1", {BiSession::inline_source("Sales", {"a"}, {}),
                                                                             BiSession::inline_source("sales", {"a"}, {})}));
    EXPECT_EQ(twice["message"], "nom de source en double : « sales »");
    auto many = nlohmann::json::array();
    // The names s0 to s16 are valid and distinct, so only the count, one above the maximum, can
    // cause the refusal.
    for (int i = 0; i < 17; ++i)
        many.push_back(BiSession::inline_source("s" + std::to_string(i), {"a"}, {}));
    EXPECT_EQ(session.error("cmd_bi_query", BiSession::query("SELECT 1", many))["message"], "trop de sources (17, maximum 16)");
}

TEST(BiSources, InlineColumnsGetNamesAndTypesFromTheirCells) {
    BiSession session;
    // The rows are uneven on purpose: nine cells, then eight, then three, under nine headers. Each
    // column mixes values in a different way to settle one typing rule.
    auto source = BiSession::inline_source(
        "t", {"Total", "total ", "", "a\nb", "f", "d", "v", "m", "n"},
        nlohmann::json::parse(R"([[1, 1, 2.5, "x", true, "2024-02-29", "2024-02-29", true, null],
                                  [2, 2.5, null, "y", false, null, "autre", 1],
                                  [null, 3, 1]])"));
    auto description = session.ok("cmd_bi_describe_source", {{"source", source}});
    std::vector<std::string> names, types;
    for (auto const& column : description["columns"]) {
        names.push_back(column["name"]);
        types.push_back(column["data_type"]);
    }
    // The second header loses its trailing space, then clashes with the first when case is ignored
    // and gets a suffix. A blank header is named after its position, counted from 1, and a line
    // break inside a name becomes a space.
    EXPECT_EQ(names, (std::vector<std::string>{"Total", "total_2", "col_3", "a b", "f", "d", "v", "m", "n"}));
    // Nulls and missing cells do not affect the type: 1, 2, null stays BIGINT. One fraction among
    // integers gives DOUBLE. A date beside ordinary text, or a boolean beside a number, falls back
    // to VARCHAR, and so does a column holding nothing but null.
    EXPECT_EQ(types, (std::vector<std::string>{"BIGINT", "DOUBLE", "DOUBLE", "VARCHAR", "BOOLEAN", "DATE", "VARCHAR",
                                               "VARCHAR", "VARCHAR"}));
    // The mixed column m is text, so the number 1 comes back as a string. The ninth cell was not
    // supplied and reads as null.
    EXPECT_EQ(description["preview_rows"][1].dump(), R"([2,2.5,null,"y",false,null,"autre","1",null])");
    // The integers 3 and 1 come back as 3.0 and 1.0 because their columns are DOUBLE. The six
    // cells missing from this row are filled with null.
    EXPECT_EQ(description["preview_rows"][2].dump(), R"([null,3.0,1.0,null,null,null,null,null,null])");
    EXPECT_EQ(description["row_count"], 3);

    // The array sits in the second row and second column; the message counts both from 1.
    auto nested = BiSession::inline_source("t", {"a", "b"}, nlohmann::json::parse(R"([[1, 2], [3, [4]]])"));
    EXPECT_EQ(session.error("cmd_bi_describe_source", {{"source", nested}})["message"],
              "valeur non scalaire à la ligne 2, colonne 2 : seuls nombre, chaîne, booléen et null sont acceptés");
    EXPECT_EQ(session.error("cmd_bi_describe_source", {{"source", BiSession::inline_source("t", {}, {})}})["message"],
              "une source inline doit avoir au moins une colonne");
    // The size is the number of columns times the number of rows, not the cells actually sent:
    // each row here holds one cell, yet 1000 × 2001 gives 2001000.
    auto columns = nlohmann::json::array();
    for (int i = 0; i < 1000; ++i)
        columns.push_back("c" + std::to_string(i));
    auto rows = nlohmann::json::array();
    for (int i = 0; i < 2001; ++i)
        rows.push_back(nlohmann::json::array({i}));
    EXPECT_EQ(session.error("cmd_bi_describe_source", {{"source", BiSession::inline_source("t", columns, rows)}})["message"],
              "source trop volumineuse (2001000 cellules, maximum 2000000)");
    // One row fewer gives 1000 × 2000, exactly the maximum, which is still accepted.
    rows.erase(rows.end() - 1);
    EXPECT_EQ(session.ok("cmd_bi_describe_source", {{"source", BiSession::inline_source("t", columns, rows)}})["row_count"],
              2000);
}

// The parquet flag selects how the path is declared, not what the file contains, so a CSV can be
// offered as Parquet.
struct FileCase {
    std::string label;
    std::string path;
    bool parquet;
    std::string message; // empty: the file loads
};

TEST(BiSources, OnlyGrantedFilesOutsideOurFoldersAndSampleFilesAreRead) {
    BiSession session;
    auto const csv = std::string("a,b\n1,2\n");
    auto granted = session.granted_file("ventes.csv", csv);
    // Granted like the first file; it shows that the extension check ignores case.
    auto capitals = session.granted_file("MAJ.CSV", csv);
    auto not_granted = (session.user_dir() / "autre.csv").string();
    write_all(not_granted, csv);
    // A link beside the granted file that points at a file the user never granted.
    auto link = (session.user_dir() / "lien.csv").string();
    // The link's own name ends in .csv, so only following it to its target reveals a file without
    // a grant.
    fs::create_symlink(not_granted, link);
    // A granted file whose name DuckDB would read as a pattern matching its neighbours.
    auto pattern = session.granted_file("v*.csv", csv);
    auto bracket = session.granted_file("v[1].csv", csv);

    auto sample_dir = bi::sample_folder(session.base());
    // Files directly in the sample folder need no grant. The sub-folder is there to show that this
    // does not extend further down.
    fs::create_directories(sample_dir / "sous");
    write_all(sample_dir / "ventes.csv", csv);
    write_all(sample_dir / "sous" / "autre.csv", csv);
    auto in_base = session.base() / "interne.csv";
    auto in_logs = session.base() / "journaux" / "journal.csv";
    auto in_data = session.data_dir() / "donnees.csv";
    auto in_config = session.config_dir() / "reglages.csv";
    fs::create_directories(in_logs.parent_path());
    // The internal files really exist and hold valid CSV, so their refusal cannot come from a
    // missing or unreadable file.
    for (auto const& path : {in_base, in_logs, in_data, in_config})
        write_all(path, csv);

    // Requests through the session meet the first text for internal files, because they hold no
    // grant. The second appears only under the permissive policy further down.
    constexpr char const* NOT_GRANTED = "fichier non autorisé : choisissez-le avec le sélecteur de fichiers";
    constexpr char const* INTERNAL = "les fichiers internes de l'application ne peuvent pas servir de source";
    constexpr char const* PATTERN = "le chemin du fichier contient un caractère de motif (*, ? ou [) et ne peut pas servir de source";
    // Paths are taken literally: a trailing space names another, ungranted file, and a tilde is
    // not expanded but counts as relative. The pattern and Parquet rows use granted files, so a
    // grant does not override those two checks.
    std::vector<FileCase> cases = {
        {"granted", granted, false, ""},
        {"extension in capitals", capitals, false, ""},
        {"sample file", (sample_dir / "ventes.csv").string(), false, ""},
        {"not granted", not_granted, false, NOT_GRANTED},
        {"link to a file not granted", link, false, NOT_GRANTED},
        {"relative", "ventes.csv", false, "le chemin du fichier doit être absolu"},
        {"tilde", "~/ventes.csv", false, "le chemin du fichier doit être absolu"},
        {"trailing space", granted + " ", false, NOT_GRANTED},
        {"blank", "  ", false, "chemin de fichier vide ou invalide"},
        {"folder", session.user_dir().string(), false, NOT_GRANTED},
        {"csv as parquet", granted, true, "extension de fichier inattendue (attendu : parquet)"},
        {"star in the name", pattern, false, PATTERN},
        {"bracket in the name", bracket, false, PATTERN},
        {"sample sub-folder", (sample_dir / "sous" / "autre.csv").string(), false, NOT_GRANTED},
        {"base folder", in_base.string(), false, NOT_GRANTED},
        {"log folder", in_logs.string(), false, NOT_GRANTED},
        {"data folder", in_data.string(), false, NOT_GRANTED},
        {"configuration folder", in_config.string(), false, NOT_GRANTED},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        nlohmann::json source = c.parquet ? BiSession::parquet("s", c.path) : BiSession::csv("s", c.path);
        // Counting the rows forces the source to be loaded, so an Ok outcome means the file was
        // really read.
        auto outcome = session.call("cmd_bi_query", BiSession::query("SELECT count(*) FROM s", {source}));
        if (c.message.empty()) {
            EXPECT_EQ(outcome.kind, InvokeOutcome::Kind::Ok) << outcome.value.dump();
        } else {
            EXPECT_EQ(outcome.kind, InvokeOutcome::Kind::Error);
            EXPECT_EQ(outcome.value["message"], c.message) << outcome.value.dump();
        }
    }

    // Our folders stay closed even when the scope itself would allow a file in them.
    bi::SourceAccessPolicy lax{[](fs::path const&) { return true; },
                               {session.base(), session.data_dir(), session.base() / "journaux", session.config_dir()},
                               {sample_dir}};
    // The file under the sample sub-folder is on this list as well: the exception covers the
    // sample folder's direct files, and anything deeper falls back under the base folder's rule.
    for (auto const& path : {in_base, in_logs, in_data, in_config, sample_dir / "sous" / "autre.csv"}) {
        auto refused = bi::authorize_source_file(path.string(), false, lax);
        ASSERT_FALSE(refused) << path;
        EXPECT_EQ(refused.error().message(), INTERNAL);
    }
    // This control shows that the policy does let an ordinary user file through, so the refusals
    // above come from the folder rule.
    EXPECT_TRUE(bi::authorize_source_file(not_granted, false, lax));
}

// The engine's reader would wait on a FIFO and read a device for ever. Every name was
// granted while it was an ordinary file; the device was never granted.
TEST(BiSources, OnlyOrdinaryFilesReachTheEngineAndNoWorkerIsHeld) {
    BiSession session;
    // The callback grants the paths this helper hands over, so the later check on the kind of file
    // is reached instead of the grant check.
    NonRegularFiles odd(".csv", [&](fs::path const& path) { session.grant(path); });
    call_over_non_regular_paths(odd, [&](NonRegularPath const& c) {
        // Devices carry no grant and are stopped by the grant check first, hence the different
        // text.
        bool device = c.what.ends_with("device") || c.what.ends_with("zero");
        auto const expected = device ? "fichier non autorisé : choisissez-le avec le sélecteur de fichiers"
                                     : "le chemin ne désigne pas un fichier";
        auto source = BiSession::csv("s", c.path.string());
        // Both commands open the source, so each has to refuse the path by itself.
        EXPECT_EQ(session.error("cmd_bi_query", BiSession::query("SELECT count(*) FROM s", {source}))["message"], expected)
            << c.what;
        EXPECT_EQ(session.error("cmd_bi_describe_source", {{"source", source}})["message"], expected) << c.what;
    });
    // An unrelated command must still be answered after all these refusals; a worker stuck on one
    // of the paths could keep it waiting.
    EXPECT_TRUE(session.ok("cmd_kalora_list_colors").is_array());
}

TEST(BiSources, AnotherNameOfOneOfOurFilesIsNeverRead) {
    BiSession session;
    // The content is valid CSV, so a load that got past the checks would succeed and the test
    // would notice.
    auto const secret = session.data_dir() / "auth" / "key_envelopes.json";
    fs::create_directories(secret.parent_path());
    write_all(secret, "a,b\nsecret,1\n");
    // A granted file replaced by a hard link to a key file, and one planted in the sample
    // folder, which needs no grant.
    auto granted = session.granted_file("ventes.csv", "a,b\n1,2\n");
    // The name has to be freed first, because a hard link cannot be created over an existing file.
    // The grant was given while the name still led to the original content.
    fs::remove(granted);
    fs::create_hard_link(secret, granted);
    auto sample_dir = bi::sample_folder(session.base());
    fs::create_directories(sample_dir);
    // A hard link has no target to follow: its path lies wholly inside the sample folder, so
    // resolving the path does not reveal the other name. Only the identity of the file does.
    fs::create_hard_link(secret, sample_dir / "planted.csv");
    // A sample file with a second name elsewhere is refused too: nobody granted either name.
    write_all(sample_dir / "twice.csv", "a,b\n1,2\n");
    // The sample file now has two names. The content is harmless, but the extra name alone is
    // enough for a refusal.
    fs::create_hard_link(sample_dir / "twice.csv", session.user_dir() / "twice.csv");
    // The grant no longer covers the swapped name; the sample folder checks it itself.
    std::string const internal = "les fichiers internes de l'application ne peuvent pas servir de source";
    // The first case stops at the grant check. The other two need no grant and so reach the check
    // on the file itself, which answers with the internal-file text.
    std::vector<std::pair<fs::path, std::string>> const cases = {
        {granted, "fichier non autorisé : choisissez-le avec le sélecteur de fichiers"},
        {sample_dir / "planted.csv", internal},
        {sample_dir / "twice.csv", internal},
    };
    for (auto const& [path, message] : cases) {
        auto outcome = session.call("cmd_bi_query", BiSession::query("SELECT * FROM s", {BiSession::csv("s", path.string())}));
        EXPECT_EQ(outcome.kind, InvokeOutcome::Kind::Error) << path;
        EXPECT_EQ(outcome.value["message"], message) << path << outcome.value.dump();
    }
    // Even a scope that would allow it: the source check compares the inode itself.
    bi::SourceAccessPolicy lax{[](fs::path const&) { return true; }, {session.base(), session.data_dir()}, {sample_dir}};
    auto refused = bi::authorize_source_file(granted, false, lax);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), internal);
}

} // namespace
} // namespace varelix::testing
