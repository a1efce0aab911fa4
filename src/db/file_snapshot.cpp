// FileSnapshot (see file_snapshot.h).
#include "db/file_snapshot.h"

#include <fmt/format.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace varelix::db {

namespace {

// Two tries cover a commit landing between the write-back and the read's start.
constexpr int ATTEMPTS = 3;

// The page layout read_checked() knows, which is the cipher's default: each page ends with
// its IV and an HMAC-SHA512 over its ciphertext, that IV and its number (4 bytes,
// little-endian). The code's key is two rounds of PBKDF2-HMAC-SHA512 over the data key,
// salted with the file's salt (page 1's first 16 bytes, outside any code) XORed with 0x3a.
struct CipherSetting {
    char const* pragma;
    std::string_view value;
};
constexpr std::array<CipherSetting, 7> CHECKED_CIPHER_SETTINGS{{
    {"PRAGMA cipher_use_hmac", "1"},
    {"PRAGMA cipher_hmac_algorithm", "HMAC_SHA512"},
    {"PRAGMA cipher_kdf_algorithm", "PBKDF2_HMAC_SHA512"},
    {"PRAGMA cipher_hmac_pgno", "le"},
    {"PRAGMA cipher_hmac_salt_mask", "3a"},
    {"PRAGMA fast_kdf_iter", "2"},
    {"PRAGMA cipher_plaintext_header_size", "0"},
}};
constexpr size_t SALT_BYTES = 16;
constexpr uint8_t CODE_SALT_MASK = 0x3a;
constexpr int CODE_KEY_ROUNDS = 2;
constexpr uint32_t IV_BYTES = 16;
constexpr uint32_t CODE_BYTES = 64;
constexpr size_t DATA_KEY_BYTES = 32;
// The page holding this offset is left out of the file by the engine and has no code.
constexpr uint64_t LOCK_BYTE_OFFSET = 0x40000000;

// What one thread reads and checks at a time: a multiple of every page size.
constexpr size_t CHUNK_BYTES = size_t{4} << 20;
// Reading from the page cache and hashing both scale to about this many threads.
constexpr unsigned MAX_THREADS = 8;

// The first column of the first row as a number (the cipher answers page_size as text).
std::expected<int64_t, AppError> single_integer(Connection& connection, char const* sql) {
    auto statement = connection.prepare(sql);
    if (!statement)
        return std::unexpected(statement.error());
    int code = sqlite3_step(statement->handle());
    if (code != SQLITE_ROW)
        return std::unexpected(db_err(connection.handle(), code, sql));
    return sqlite3_column_int64(statement->handle(), 0);
}

// Whether the connection's cipher writes the pages read_checked() can check; a setting that
// answers nothing counts as another.
bool cipher_settings_checked(Connection& connection) {
    for (auto const& setting : CHECKED_CIPHER_SETTINGS) {
        auto statement = connection.prepare(setting.pragma);
        if (!statement || sqlite3_step(statement->handle()) != SQLITE_ROW)
            return false;
        auto const* text = reinterpret_cast<char const*>(sqlite3_column_text(statement->handle(), 0));
        if (!text || setting.value != text)
            return false;
    }
    return true;
}

// Writes the log back into the file as far as the readers allow, and answers whether no
// frame is left unwritten (false as well when another write-back holds the log).
std::expected<bool, AppError> log_written_back(Connection& folder) {
    int in_log = -1;
    int written = -1;
    int code = sqlite3_wal_checkpoint_v2(folder.handle(), "main", SQLITE_CHECKPOINT_PASSIVE, &in_log, &written);
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        return false;
    if (code != SQLITE_OK)
        return std::unexpected(db_err(folder.handle(), code, "wal_checkpoint"));
    return in_log >= 0 && in_log == written;
}

sqlite3_file* database_file(Connection& connection) {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(connection.handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK)
        return nullptr;
    return file && file->pMethods ? file : nullptr;
}

// Reads through the engine's own handle: a descriptor of our own on the file would drop the
// engine's locks when closed. The handle reads with pread, so threads may share it.
std::expected<void, AppError> read_at(sqlite3_file* file, std::span<char> into, uint64_t offset) {
    int code = file->pMethods->xRead(file, into.data(), static_cast<int>(into.size()),
                                     static_cast<sqlite3_int64>(offset));
    if (code != SQLITE_OK)
        return std::unexpected(AppError::db(fmt::format("lecture du fichier de base : {}", sqlite3_errstr(code))));
    return {};
}

struct MacDeleter {
    void operator()(EVP_MAC* mac) const { EVP_MAC_free(mac); }
    void operator()(EVP_MAC_CTX* context) const { EVP_MAC_CTX_free(context); }
};
using MacContext = std::unique_ptr<EVP_MAC_CTX, MacDeleter>;

// The pages' codes under one file's key. Each thread checks with its own copy().
class PageCodes {
public:
    static std::expected<PageCodes, AppError> derive(SecretBytes const& data_key, std::span<char const> salt) {
        auto failed = [] { return std::unexpected(AppError::crypto("cl\u00e9 des codes de page indisponible")); };
        if (data_key.size() != DATA_KEY_BYTES || salt.size() != SALT_BYTES)
            return failed();
        std::array<unsigned char, SALT_BYTES> code_salt{};
        std::ranges::transform(salt, code_salt.begin(),
                               [](char byte) { return static_cast<unsigned char>(byte) ^ CODE_SALT_MASK; });
        SecretBytes code_key(DATA_KEY_BYTES);
        if (PKCS5_PBKDF2_HMAC(reinterpret_cast<char const*>(data_key.data()), static_cast<int>(data_key.size()),
                              code_salt.data(), static_cast<int>(code_salt.size()), CODE_KEY_ROUNDS, EVP_sha512(),
                              static_cast<int>(code_key.size()), code_key.data()) != 1)
            return failed();
        std::unique_ptr<EVP_MAC, MacDeleter> hmac(EVP_MAC_fetch(nullptr, "HMAC", nullptr));
        if (!hmac)
            return failed();
        MacContext keyed(EVP_MAC_CTX_new(hmac.get()));
        std::array<OSSL_PARAM, 2> params{
            OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, const_cast<char*>("SHA512"), 0),
            OSSL_PARAM_construct_end()};
        if (!keyed || EVP_MAC_init(keyed.get(), code_key.data(), code_key.size(), params.data()) != 1)
            return failed();
        return PageCodes(std::move(keyed));
    }

    [[nodiscard]] std::expected<PageCodes, AppError> copy() const {
        MacContext copied(EVP_MAC_CTX_dup(m_keyed.get()));
        if (!copied)
            return std::unexpected(AppError::crypto("cl\u00e9 des codes de page indisponible"));
        return PageCodes(std::move(copied));
    }

    // `page` is the whole page numbered `number` (from 1); its code sits at `code_offset`.
    [[nodiscard]] bool page_whole(std::span<char const> page, uint32_t number, uint32_t code_offset) {
        auto covered = page.first(code_offset);
        if (number == 1)
            covered = covered.subspan(SALT_BYTES);
        std::array<unsigned char, 4> const number_bytes{
            static_cast<unsigned char>(number), static_cast<unsigned char>(number >> 8),
            static_cast<unsigned char>(number >> 16), static_cast<unsigned char>(number >> 24)};
        std::array<unsigned char, CODE_BYTES> code{};
        size_t code_length = 0;
        // A context whose key is set starts again from that key when given none.
        if (EVP_MAC_init(m_keyed.get(), nullptr, 0, nullptr) != 1 ||
            EVP_MAC_update(m_keyed.get(), reinterpret_cast<unsigned char const*>(covered.data()), covered.size()) !=
                1 ||
            EVP_MAC_update(m_keyed.get(), number_bytes.data(), number_bytes.size()) != 1 ||
            EVP_MAC_final(m_keyed.get(), code.data(), &code_length, code.size()) != 1 || code_length != CODE_BYTES)
            return false;
        return CRYPTO_memcmp(code.data(), page.data() + code_offset, CODE_BYTES) == 0;
    }

private:
    explicit PageCodes(MacContext keyed) : m_keyed(std::move(keyed)) {}
    MacContext m_keyed;
};

} // namespace

std::expected<std::optional<FileSnapshot>, AppError> FileSnapshot::take(Connection& reader, Connection& folder) {
    if (reader.in_transaction())
        return std::optional<FileSnapshot>{};
    auto page_size = single_integer(reader, "PRAGMA page_size");
    if (!page_size)
        return std::unexpected(page_size.error());
    int reserve = -1;
    if (!cipher_settings_checked(reader) ||
        sqlite3_file_control(reader.handle(), "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve) != SQLITE_OK ||
        reserve < static_cast<int>(IV_BYTES + CODE_BYTES) || *page_size <= reserve ||
        CHUNK_BYTES % static_cast<size_t>(*page_size) != 0)
        return std::optional<FileSnapshot>{};
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
        if (auto folded = log_written_back(folder); !folded)
            return std::unexpected(folded.error());
        if (auto begun = reader.execute_batch("BEGIN DEFERRED"); !begun)
            return std::unexpected(begun.error());
        FileSnapshot snapshot(&reader, &folder);
        // The read transaction starts here, on the state the page count is read from.
        auto pages = single_integer(reader, "PRAGMA page_count");
        if (!pages)
            return std::unexpected(pages.error());
        auto whole = log_written_back(folder);
        if (!whole)
            return std::unexpected(whole.error());
        if (!*whole)
            continue;
        sqlite3_file* file = database_file(reader);
        sqlite3_int64 file_size = 0;
        if (!file || file->pMethods->xFileSize(file, &file_size) != SQLITE_OK)
            return std::optional<FileSnapshot>{};
        if (file_size != *pages * *page_size || file_size == 0)
            return std::optional<FileSnapshot>{};
        snapshot.m_size = static_cast<uint64_t>(file_size);
        snapshot.m_page_size = static_cast<uint32_t>(*page_size);
        snapshot.m_code_offset = static_cast<uint32_t>(*page_size - reserve) + IV_BYTES;
        return std::optional<FileSnapshot>(std::move(snapshot));
    }
    return std::optional<FileSnapshot>{};
}

FileSnapshot::FileSnapshot(FileSnapshot&& other) noexcept
    : m_reader(std::exchange(other.m_reader, nullptr)), m_folder(other.m_folder), m_size(other.m_size),
      m_page_size(other.m_page_size), m_code_offset(other.m_code_offset) {}

FileSnapshot::~FileSnapshot() {
    if (m_reader && m_reader->in_transaction())
        (void)m_reader->execute_batch("ROLLBACK");
}

std::expected<void, AppError> FileSnapshot::read_checked(std::span<char> into, SecretBytes const& data_key) const {
    if (into.size() != m_size)
        return std::unexpected(AppError::internal("instantan\u00e9 de base : taille de destination inattendue"));
    // Through the other connection's handle on the same file: the bytes are the snapshot's
    // as long as the reader's transaction is open, whichever handle reads them.
    sqlite3_file* file = database_file(*m_folder);
    if (!file)
        return std::unexpected(AppError::db("instantan\u00e9 de base : fichier introuvable"));
    if (auto salt = read_at(file, into.first(SALT_BYTES), 0); !salt)
        return salt;
    auto codes = PageCodes::derive(data_key, into.first(SALT_BYTES));
    if (!codes)
        return std::unexpected(codes.error());

    size_t const chunks = (into.size() + CHUNK_BYTES - 1) / CHUNK_BYTES;
    size_t const threads = std::min<size_t>({std::max(std::thread::hardware_concurrency(), 1u), MAX_THREADS, chunks});
    std::atomic<size_t> next_chunk{0};
    std::atomic<bool> failed{false};
    // Each thread's first failure with its chunk. Chunks are handed out in file order and a
    // chunk begun is finished, so every chunk before a failed one is checked: the earliest
    // failure in the file is among these, and is the one reported.
    std::vector<std::pair<size_t, std::optional<AppError>>> failures(threads);
    auto work = [&](size_t index) {
        auto fail = [&](size_t chunk, AppError error) {
            failures[index] = {chunk, std::move(error)};
            failed = true;
        };
        auto own_codes = codes->copy();
        if (!own_codes)
            return fail(0, own_codes.error());
        for (size_t chunk; !failed && (chunk = next_chunk.fetch_add(1)) < chunks;) {
            uint64_t const start = chunk * CHUNK_BYTES;
            auto bytes = into.subspan(start, std::min<size_t>(CHUNK_BYTES, into.size() - start));
            if (auto read = read_at(file, bytes, start); !read)
                return fail(chunk, read.error());
            for (size_t at = 0; at < bytes.size(); at += m_page_size) {
                uint64_t const offset = start + at;
                if (offset <= LOCK_BYTE_OFFSET && LOCK_BYTE_OFFSET < offset + m_page_size)
                    continue;
                auto const number = static_cast<uint32_t>(offset / m_page_size + 1);
                if (!own_codes->page_whole(bytes.subspan(at, m_page_size), number, m_code_offset))
                    return fail(chunk, AppError::db(fmt::format("code d'authentification invalide, page {}", number)));
            }
        }
    };
    {
        std::vector<std::jthread> helpers;
        try {
            for (size_t index = 1; index < threads; ++index)
                helpers.emplace_back(work, index);
        } catch (std::system_error const&) {
            // Fewer threads only read more chunks each.
        }
        work(0);
    }
    auto first = std::ranges::min_element(failures, {}, [](auto const& failure) {
        return failure.second ? failure.first : SIZE_MAX;
    });
    if (first->second)
        return std::unexpected(std::move(*first->second));
    return {};
}

} // namespace varelix::db
