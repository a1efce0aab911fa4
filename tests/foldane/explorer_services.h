// What the explorer's desktop commands need besides a session: a headless shell that
// records events, file services whose trash and watch are real, the watcher slot and the
// program's folders. The watch is stopped before the shell goes away.
#pragma once

#include "context/storage_state.h"
#include "foldane/folder_watch.h"
#include "support/headless_shell.h"
#include "support/recording_file_services.h"
#include "support/session_fixture.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <memory>

namespace varelix::testing {

// The trash of this test process: HOME and XDG_DATA_HOME point at one temporary folder,
// set once before the desktop library first reads them (it keeps the first values).
inline std::filesystem::path temporary_trash_files() {
    struct TrashHome {
        std::filesystem::path folder;
        TrashHome() {
            std::string pattern = (std::filesystem::temp_directory_path() / "varelix-trash-XXXXXX").string();
            folder = mkdtemp(pattern.data());
            setenv("HOME", folder.c_str(), 1);
            setenv("XDG_DATA_HOME", (folder / "share").c_str(), 1);
            std::filesystem::create_directories(folder / "share");
        }
        ~TrashHome() {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    };
    static TrashHome const home;
    return home.folder / "share" / "Trash" / "files";
}

class ExplorerServices {
public:
    explicit ExplorerServices(SessionFixture& s) : m_session(s), shell(base.path()) {
        (void)temporary_trash_files();
        s.app().shell = &shell;
        s.app().states.manage<platform::FileServices>(files);
        s.app().states.emplace<FoldaneWatcher>();
        s.app().states.emplace<StorageState>(StorageState{base.path(), base.path() / "data", base.path(), false});
        std::filesystem::create_directories(base.path() / "data");
    }
    ~ExplorerServices() {
        foldane::stop_watch(*m_session.app().states.try_get<FoldaneWatcher>());
        m_session.app().shell = nullptr;
    }

private:
    SessionFixture& m_session;

public:
    TempDir base;
    HeadlessShell shell;
    std::shared_ptr<RecordingFileServices> files = std::make_shared<RecordingFileServices>();
};

} // namespace varelix::testing
