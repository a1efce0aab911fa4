// A fresh folder under the system's temporary folder, removed with everything in it when
// the test ends. Data folders, base folders and key files of tests live in these.
#pragma once

#include <filesystem>
#include <string>

namespace varelix::testing {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(TempDir const&) = delete;
    TempDir& operator=(TempDir const&) = delete;

    [[nodiscard]] std::filesystem::path const& path() const { return m_path; }
    [[nodiscard]] std::filesystem::path operator/(std::string const& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// Whole-file helpers for assertions.
[[nodiscard]] std::string read_all(std::filesystem::path const& path);
void write_all(std::filesystem::path const& path, std::string const& bytes);

// Sets an environment variable for the life of the object, restoring the old value after.
class ScopedEnv {
public:
    ScopedEnv(char const* name, char const* value); // value nullptr: unset
    ~ScopedEnv();

private:
    std::string m_name;
    bool m_had_value = false;
    std::string m_old_value;
};

} // namespace varelix::testing
