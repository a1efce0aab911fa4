// What the explorer offers as places to start from: the file-system root and the mounted
// volumes, and the cloud storage folders found in the home folder. Read from the live file
// system at every call; nothing here touches the index.
#pragma once

#include <string>
#include <vector>

namespace varelix::foldane {

struct CloudFolder {
    std::string label;
    std::string root_path;
    std::string kind; // "internal", "usb" or "cloud"
};

// "Racine (/)" when / is a directory, then one "usb" item per directory entry of /Volumes,
// /mnt, /media/$USER and /run/media/$USER, in the system's listing order.
[[nodiscard]] std::vector<CloudFolder> list_disks();
// The OneDrive variables, the usual provider folders of $HOME and the entries of
// $HOME/Library/CloudStorage that are directories; the first of equal paths (ASCII case
// ignored) wins.
[[nodiscard]] std::vector<CloudFolder> list_cloud_folders();

} // namespace varelix::foldane
