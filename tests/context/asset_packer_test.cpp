// The build step that packs the front end, run on a small site: which scripts of a page are
// inline (and so hashed for its policy) and which are not.
#include "plugins/minisign.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdlib>
#include <filesystem>
#include <set>

using namespace varelix;
using varelix::testing::read_all;
using varelix::testing::write_all;
namespace fs = std::filesystem;

namespace {

// Builds a small site in a temporary folder, runs the packer on it as a separate program and reads
// the generated C++ table back as text. Expected hashes are computed here in the quoted form a
// content security policy uses, then compared with what the packer listed for each page and for
// the whole site. The crypto library must be initialised before the first hash.
std::string sha256_source(std::string_view bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size());
    return "'sha256-" + plugins::base64_encode(std::string(reinterpret_cast<char*>(digest), sizeof digest)) + "'";
}

// The packer is built beside the test programs.
fs::path packer() { return fs::read_symlink("/proc/self/exe").parent_path() / "asset_packer"; }

// The hashes that the generated table lists under `array` ("script_hash_entries", "page_hashes_0").
std::vector<std::string> listed(std::string const& table, std::string const& array) {
    std::vector<std::string> hashes;
    // An array that is missing from the table yields an empty list, which then fails the caller's
    // comparison.
    auto at = table.find("constexpr CspHash " + array + "[]");
    if (at == std::string::npos)
        return hashes;
    // The closing brace bounds the search, so hashes of the arrays that follow are not counted.
    auto end = table.find("};", at);
    // When no hash is left, find returns npos, the largest value, so this one comparison also ends
    // the loop.
    while ((at = table.find("\"'sha256-", at)) < end) {
        auto close = table.find('"', at + 1);
        hashes.push_back(table.substr(at + 1, close - at - 1));
        at = close;
    }
    return hashes;
}

} // namespace

TEST(AssetPacker, InlineScriptsOfAPageAreHashedInPageOrder) {
    ASSERT_GE(sodium_init(), 0);
    // The packer must already be built; a missing program is reported here with its path instead
    // of as a failed command.
    ASSERT_TRUE(fs::exists(packer())) << packer();
    varelix::testing::TempDir root;
    auto site = root.path() / "site";
    fs::create_directories(site / "aide");
    write_all(site / "index.html", "<!doctype html><script type=\"module\" src=\"./assets/app.js\"></script>");
    // Covers an upper-case tag, a src attribute placed after a line break, and data-src, which is
    // not src and so leaves third() inline. The line breaks around second() belong to the script
    // and are part of its hash.
    write_all(site / "aide" / "page.html",
              "<html><head><SCRIPT>first()</SCRIPT><script src=\"x.js\"></script>"
              "<script type=\"module\">\nsecond()\n</script><script\nsrc=\"y.js\"></script>"
              "<script data-src=\"z\">third()</script></head></html>");
    write_all(site / "app.js", "app()");
    write_all(site / "worker.mjs", "worker()");
    write_all(site / "style.css", "body{}");
    // The output folder is not created here, so the packer has to make it.
    auto out = root.path() / "out";
    // The last argument maps the site folder to the root prefix, which is why the keys below begin
    // with a slash.
    auto command = packer().string() + " --out-dir '" + out.string() + "' '/=" + site.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    auto table = read_all(out / "frontend_assets_table.cpp");

    std::vector<std::string> const inline_hashes = {sha256_source("first()"), sha256_source("\nsecond()\n"),
                                                     sha256_source("third()")};
    // Pages in key order: "/aide/page.html" then "/index.html" (no inline script).
    EXPECT_EQ(listed(table, "page_hashes_0"), inline_hashes);
    // The number is the page's count of inline scripts: three here and none for the entry page,
    // whose only script has a src.
    EXPECT_NE(table.find("{\"/aide/page.html\", {page_hashes_0, 3}}"), std::string::npos) << table;
    EXPECT_NE(table.find("{\"/index.html\", {page_hashes_1, 0}}"), std::string::npos) << table;

    // The site-wide list holds the two script files and the three inline scripts; the stylesheet
    // adds nothing.
    auto global = listed(table, "script_hash_entries");
    std::set<std::string> want = {sha256_source("app()"), sha256_source("worker()")};
    want.insert(inline_hashes.begin(), inline_hashes.end());
    EXPECT_EQ(std::set<std::string>(global.begin(), global.end()), want);
    // A set hides repeats, so comparing the raw length with 5 catches a hash listed twice.
    EXPECT_EQ(global.size(), want.size());
}
