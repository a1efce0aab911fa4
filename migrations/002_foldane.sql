-- File-explorer index, first form: disks, registered folders, indexed files (metadata
-- only, never contents), a folder-colour palette and module settings. No tenant column
-- yet; the tenant is added when these tables are rebuilt later. Plain tables with blob
-- ids; each keeps its implicit rowid, by which the full-text indexes link to rows.

CREATE TABLE foldane_disks (
    id         BLOB PRIMARY KEY,
    label      TEXT NOT NULL,
    root_path  TEXT NOT NULL UNIQUE,
    kind       TEXT NOT NULL,
    last_seen  INTEGER NOT NULL,
    created_at INTEGER NOT NULL
);

CREATE INDEX idx_foldane_disks_root_path ON foldane_disks (root_path);

-- First palette: replaced by the three-shade palette in a later step.
CREATE TABLE foldane_folder_colors (
    id        INTEGER PRIMARY KEY,
    name      TEXT NOT NULL UNIQUE,
    hex_value TEXT NOT NULL
);

CREATE TABLE foldane_folders (
    id             BLOB PRIMARY KEY,
    disk_id        BLOB NOT NULL REFERENCES foldane_disks (id) ON DELETE CASCADE,
    canonical_path TEXT NOT NULL,
    parent_id      BLOB REFERENCES foldane_folders (id) ON DELETE CASCADE,
    color_id       INTEGER REFERENCES foldane_folder_colors (id) ON DELETE SET NULL,
    pinned         INTEGER NOT NULL DEFAULT 0,
    last_visited   INTEGER,
    created_at     INTEGER NOT NULL,
    UNIQUE (disk_id, canonical_path)
);

CREATE INDEX idx_foldane_folders_parent ON foldane_folders (parent_id);
CREATE INDEX idx_foldane_folders_canonical ON foldane_folders (canonical_path);

CREATE TABLE foldane_files (
    id             BLOB PRIMARY KEY,
    disk_id        BLOB NOT NULL REFERENCES foldane_disks (id) ON DELETE CASCADE,
    canonical_path TEXT NOT NULL,
    name           TEXT NOT NULL,
    ext            TEXT,
    size           INTEGER NOT NULL,
    mtime          INTEGER NOT NULL,
    content_hash   TEXT,
    indexed_at     INTEGER,
    state          TEXT NOT NULL DEFAULT 'active',
    orphan_since   INTEGER,
    created_at     INTEGER NOT NULL,
    UNIQUE (disk_id, canonical_path)
);

CREATE INDEX idx_foldane_files_canonical ON foldane_files (canonical_path);
CREATE INDEX idx_foldane_files_state_mtime ON foldane_files (state, mtime DESC);
CREATE INDEX idx_foldane_files_disk_mtime ON foldane_files (disk_id, mtime DESC);

CREATE TABLE foldane_settings (
    key        TEXT PRIMARY KEY,
    value_json TEXT NOT NULL,
    updated_at INTEGER NOT NULL
);
