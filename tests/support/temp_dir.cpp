// Temporary folders and environment overrides for tests.
#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace varelix::testing {

// Gives tests a private folder, whole-file reads and writes, and temporary environment values;
// destructors remove the folder and restore the environment. mkdtemp creates the folder and writes
// its unique name over the X's in the string's own buffer.
TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "varelix-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Owner rights come back first, or a folder made read-only would keep its entries; the
    // error_code overloads keep the destructor from throwing.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
}

std::string read_all(std::filesystem::path const& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

void write_all(std::filesystem::path const& path, std::string const& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

ScopedEnv::ScopedEnv(char const* name, char const* value) : m_name(name) {
    // The flag tells an empty variable from an unset one, so each is restored as it was.
    if (char const* old = std::getenv(name)) {
        m_had_value = true;
        m_old_value = old;
    }
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (m_had_value)
        setenv(m_name.c_str(), m_old_value.c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

} // namespace varelix::testing
