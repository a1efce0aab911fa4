// The random bytes of encrypted pages drawn in batches: every page written, by any thread,
// gets an IV of its own, and the pages read back.
#include "db/page_random.h"
#include "db_test_util.h"

#include <array>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

namespace varelix::testing {
namespace {

constexpr size_t PAGE_BYTES = 4096;
// The reserve at the end of each page starts with its IV.
constexpr size_t IV_OFFSET = PAGE_BYTES - 80;
constexpr size_t IV_BYTES = 16;

// A database of a few hundred pages, written by the calling thread and read back whole.
bool write_pages(std::filesystem::path const& path) {
    auto connection = db::Connection::open(path, db::OpenMode::CreateIfMissing);
    if (!connection || !db::apply_cipher_key(**connection, test_key()))
        return false;
    if (!(*connection)->execute_batch("CREATE TABLE t (id INTEGER PRIMARY KEY, body TEXT NOT NULL)"))
        return false;
    for (int id = 0; id < 300; ++id)
        if (!(*connection)->execute("INSERT INTO t (id, body) VALUES (:id, :body)",
                                    {{":id", id}, {":body", std::string(3000, static_cast<char>('a' + id % 26))}}))
            return false;
    auto count = (*connection)->query_one("SELECT count(*), sum(length(body)) FROM t");
    return count && count->get<int64_t>(0).value_or(0) == 300 && count->get<int64_t>(1).value_or(0) == 900'000;
}

std::vector<std::array<unsigned char, IV_BYTES>> page_ivs(std::filesystem::path const& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<std::array<unsigned char, IV_BYTES>> ivs;
    for (size_t page = 0; page + PAGE_BYTES <= bytes.size(); page += PAGE_BYTES) {
        std::array<unsigned char, IV_BYTES> iv{};
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(page + IV_OFFSET), IV_BYTES, iv.begin());
        ivs.push_back(iv);
    }
    return ivs;
}

TEST(PageRandom, EveryPageWrittenOnAnyThreadHasAnIvOfItsOwn) {
    TempDir dir;
    bool first_ok = false;
    bool second_ok = false;
    std::thread other([&] { second_ok = write_pages(dir.path() / "b.db"); });
    first_ok = write_pages(dir.path() / "a.db");
    other.join();
    ASSERT_TRUE(first_ok);
    ASSERT_TRUE(second_ok);
    EXPECT_TRUE(db::install_batched_page_random()) << "opening a connection puts the batched draw in place";

    auto ivs = page_ivs(dir.path() / "a.db");
    auto more = page_ivs(dir.path() / "b.db");
    ASSERT_GT(ivs.size(), 250u) << "enough pages to need several batches";
    ivs.insert(ivs.end(), more.begin(), more.end());
    std::set<std::array<unsigned char, IV_BYTES>> distinct(ivs.begin(), ivs.end());
    EXPECT_EQ(distinct.size(), ivs.size());
    EXPECT_FALSE(distinct.contains(std::array<unsigned char, IV_BYTES>{}));
}

} // namespace
} // namespace varelix::testing
