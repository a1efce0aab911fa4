// The sample data set: its files, their rows, and their use as sources.
#include "bi/sample.h"
#include "bi/sources.h"
#include "bi/bi_factory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <string>

namespace fs = std::filesystem;

namespace varelix::testing {
namespace {

// Generates the sample data, first through its command and then by calling the generator directly,
// and checks what is left on disk. The first test runs two generations at once, queries the
// resulting files as sources, then generates again and expects identical content. The second gives
// the generator an awkward folder name and a destination it cannot replace. The last confirms that
// the commands refuse to work once the session has ended.
std::size_t line_count(fs::path const& path) {
    std::ifstream in(path);
    std::size_t lines = 0;
    for (std::string line; std::getline(in, line);)
        ++lines;
    return lines;
}

TEST(BiSample, GeneratesTheFilesThatServeAsSources) {
    BiSession session;
    // Two generations at once each write their own intermediate files.
    auto first = std::async(std::launch::async, [&] { return session.call("cmd_bi_create_sample"); });
    // The async policy forces a thread for each call; with the default policy they could be
    // deferred and run one after the other.
    auto second = std::async(std::launch::async, [&] { return session.call("cmd_bi_create_sample"); });
    auto answer = first.get();
    // If this stops the test early, the destructor of the second future still waits for its
    // thread, so the session outlives both calls.
    ASSERT_EQ(answer.kind, InvokeOutcome::Kind::Ok) << answer.value.dump();
    ASSERT_EQ(second.get().kind, InvokeOutcome::Kind::Ok);

    auto folder = bi::sample_folder(session.base());
    EXPECT_EQ(answer.value.dump(), nlohmann::ordered_json({{"dir", folder.string()},
                                                           {"sales_csv", (folder / "ventes.csv").string()},
                                                           {"products_parquet", (folder / "produits.parquet").string()},
                                                           {"sales_rows", 600000},
                                                           {"products_rows", 240}})
                                       .dump());
    // 600,000 sales and the header line.
    EXPECT_EQ(line_count(folder / "ventes.csv"), 600001u);
    // Exactly two names may remain, so neither run has left an intermediate file behind. They are
    // sorted because directory iteration has no defined order.
    std::vector<std::string> names;
    for (auto const& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    EXPECT_EQ(names, (std::vector<std::string>{"produits.parquet", "ventes.csv"}));

    auto sources = nlohmann::json::array({BiSession::csv("ventes", (folder / "ventes.csv").string()),
                                          BiSession::parquet("produits", (folder / "produits.parquet").string())});
    // A join count equal to the number of sales, with 240 distinct skus in 240 products, means
    // each sale matches one product. The fingerprint combines the row hashes with XOR, so it does
    // not depend on the order in which rows are read.
    auto checks = "SELECT (SELECT count(*) FROM ventes v JOIN produits p USING (sku)) AS joined, "
                  "(SELECT count(DISTINCT sku) FROM produits) AS skus, "
                  "(SELECT count(DISTINCT ticket) FROM ventes) AS tickets, "
                  "(SELECT min(date)::VARCHAR || ' ' || max(date)::VARCHAR FROM ventes) AS span, "
                  "(SELECT bit_xor(hash(date, ticket, magasin, sku, canal, quantite, prix_unitaire, remise, montant)) "
                  "FROM ventes)::VARCHAR AS fingerprint";
    auto before = session.ok("cmd_bi_query", BiSession::query(checks, sources))["rows"][0];
    EXPECT_EQ(before[0], 600000);
    EXPECT_EQ(before[1], 240);
    EXPECT_EQ(before[2], 200000);
    // The text is two ISO dates and a space: the first takes 10 characters, so the latest starts
    // at index 11. ISO dates sort correctly as text.
    auto span = before[3].get<std::string>();
    EXPECT_TRUE(span.starts_with("2025-01-")) << span;
    EXPECT_LE(span.substr(11), "2026-11-30");

    // A new generation over the old files gives the same rows.
    session.ok("cmd_bi_create_sample");
    EXPECT_EQ(session.ok("cmd_bi_query", BiSession::query(checks, sources))["rows"][0], before);
    // The second source is the Parquet file. All 240 rows are counted, but the preview stops at
    // 20.
    auto description = session.ok("cmd_bi_describe_source", {{"source", sources[1]}});
    EXPECT_EQ(description["row_count"], 240);
    EXPECT_EQ(description["preview_rows"].size(), 20u);
    EXPECT_EQ(description["preview_rows"][0][0], "P0001");
}

TEST(BiSample, FolderWithAQuoteAndAReplaceFailure) {
    TempDir dir;
    // An apostrophe ends a single-quoted SQL string unless it is doubled, so this name would break
    // a statement that embeds the path as it is. The folder does not exist yet; the generator
    // creates it.
    auto folder = dir.path() / "l'analyse";
    auto result = bi::create_sample_data(folder);
    ASSERT_TRUE(result) << result.error().message();
    EXPECT_EQ(result->products_rows, 240);
    EXPECT_TRUE(fs::exists(folder / "ventes.csv"));

    // A folder where the CSV should go: the rename fails and names the destination.
    auto blocked = dir.path() / "bloque";
    // The inner folder matters: a rename may replace an empty directory on some systems, but not
    // one with content.
    fs::create_directories(blocked / "ventes.csv" / "occupe");
    auto refused = bi::create_sample_data(blocked);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().message().starts_with("impossible de remplacer " + (blocked / "ventes.csv").string() +
                                                      " (fichier ouvert ailleurs ?) : "))
        << refused.error().message();
    // The trailing dot picks out the intermediate files of the CSV and spares the blocking folder,
    // whose name is exactly ventes.csv.
    for (auto const& entry : fs::directory_iterator(blocked))
        EXPECT_FALSE(entry.path().filename().string().starts_with("ventes.csv.")) << entry.path();
}

TEST(BiSample, SessionRequired) {
    BiSession session;
    session.logout();
    // The query text is not valid SQL, yet the answer is still SessionRequired, so the session is
    // checked before the statement is looked at.
    for (auto const* command : {"cmd_bi_create_sample", "cmd_bi_query", "cmd_bi_describe_source"}) {
        nlohmann::json args = nlohmann::json::object();
        if (std::string(command) == "cmd_bi_query")
            args = BiSession::query("not even sql");
        if (std::string(command) == "cmd_bi_describe_source")
            args = {{"source", BiSession::inline_source("t", {"a"}, {})}};
        EXPECT_EQ(session.error_text(command, args), R"({"kind":"SessionRequired"})") << command;
    }
}

} // namespace
} // namespace varelix::testing
