/*
 * Finds the places a file explorer can start from: the root and mounted volumes, and the folders
 * of cloud storage clients. Both lists are made afresh on each call from environment variables and
 * directory entries, and only what is a directory at that moment gets in. Nothing is reported as
 * an error; what can't be read is left out. Paths keep their raw bytes for system calls and become
 * valid UTF-8 only in the records.
 */
#include "foldane/disks.h"

#include "core/unicode_text.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

namespace varelix::foldane {

namespace {

// stat follows links, so a link to a directory counts as one; a broken link or a denied lookup
// counts as none.
bool is_directory(std::string const& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Entry names in the system's order; nothing for a folder that can't be opened.
std::vector<std::string> entry_names(std::string const& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return names;
    while (dirent* entry = readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    closedir(dir);
    return names;
}

std::optional<std::string> environment(char const* name) {
    char const* value = std::getenv(name);
    if (!value)
        return std::nullopt;
    return std::string(value);
}

std::string join(std::string const& folder, std::string const& name) {
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

// Folds A to Z only: "/Home/Drive" equals "/home/drive", while "É" and "é" stay different.
bool equal_ignoring_ascii_case(std::string const& a, std::string const& b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// The last normal component, or the whole text when there is none (/, or a final "..").
std::string folder_label(std::string const& path) {
    // Ends up as the last component kept by the loop, so "/home/a/Drive/" gives "Drive" although
    // the trailing slash adds an empty component.
    std::filesystem::path last;
    for (auto const& component : std::filesystem::path(path))
        if (!component.empty() && component != "." && component != "/")
            last = component;
    if (last.empty() || last == "..")
        return utf8_lossy(path);
    return utf8_lossy(last.string());
}

} // namespace

std::vector<CloudFolder> list_disks() {
    std::vector<CloudFolder> disks;
    if (is_directory("/"))
        disks.push_back({"Racine (/)", "/", "internal"});
    std::vector<std::string> volume_folders{"/Volumes", "/mnt"};
    auto user = environment("USER");
    // The name becomes part of a path: a slash in it would point to another folder, and an empty
    // one would list /media itself.
    if (user && !user->empty() && is_valid_utf8(*user) && user->find('/') == std::string::npos) {
        volume_folders.push_back("/media/" + *user);
        volume_folders.push_back("/run/media/" + *user);
    }
    for (auto const& folder : volume_folders)
        for (auto const& name : entry_names(folder)) {
            auto path = folder + "/" + name;
            // Plain files among the entries are passed over. The root path gets a final slash
            // here, unlike those of cloud folders.
            if (is_directory(path))
                disks.push_back({utf8_lossy(name), utf8_lossy(path) + "/", "usb"});
        }
    return disks;
}

std::vector<CloudFolder> list_cloud_folders() {
    std::vector<std::string> candidates;
    for (char const* variable : {"OneDrive", "OneDriveConsumer", "OneDriveCommercial"})
        if (auto value = environment(variable))
            candidates.push_back(*value);
    if (auto home = environment("HOME")) {
        for (char const* provider : {"OneDrive", "Dropbox", "iCloudDrive", "Nextcloud", "kDrive"})
            candidates.push_back(join(*home, provider));
        auto storage = join(*home, "Library/CloudStorage");
        for (auto const& name : entry_names(storage))
            candidates.push_back(storage + "/" + name);
    }
    std::vector<CloudFolder> folders;
    for (auto const& candidate : candidates) {
        auto text = utf8_lossy(candidate);
        bool seen = std::ranges::any_of(
            folders, [&](CloudFolder const& folder) { return equal_ignoring_ascii_case(folder.root_path, text); });
        // The first candidate wins, so a folder named by a variable and found again under HOME is
        // listed once.
        if (seen || !is_directory(candidate))
            continue;
        folders.push_back({folder_label(candidate), text, "cloud"});
    }
    return folders;
}

} // namespace varelix::foldane
