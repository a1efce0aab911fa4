-- Gives this database its tenant: 16 random bytes drawn once, kept in app_settings
-- as a JSON string of 32 lower-case hex digits. The users and file-explorer tables are
-- rebuilt with a tenant_id column and every existing row is given that tenant, so data
-- made before this step belongs to the installation's tenant. The palette is global
-- and stays as it is. Each rebuild is create-copy-drop-rename, with foreign keys
-- checked only at the end because referenced tables are replaced while others point
-- at them.

PRAGMA defer_foreign_keys = 1;

CREATE TEMP TABLE migration_tenant (id BLOB NOT NULL);
INSERT INTO temp.migration_tenant (id) VALUES (randomblob(16));

CREATE TABLE app_settings (
    key        TEXT PRIMARY KEY,
    value_json TEXT NOT NULL,
    updated_at INTEGER NOT NULL
);

INSERT INTO app_settings (key, value_json, updated_at)
SELECT 'tenant_id', '"' || lower(hex(id)) || '"', CAST(strftime('%s', 'now') AS INTEGER) * 1000
FROM temp.migration_tenant;

-- Users

CREATE TABLE wardel_users_new (
    id           BLOB PRIMARY KEY,
    tenant_id    BLOB NOT NULL,
    display_name TEXT NOT NULL,
    email        TEXT,
    created_at   INTEGER NOT NULL,
    updated_at   INTEGER NOT NULL
);

INSERT INTO wardel_users_new (id, tenant_id, display_name, email, created_at, updated_at)
SELECT u.id, t.id, u.display_name, u.email, u.created_at, u.updated_at
FROM wardel_users AS u CROSS JOIN temp.migration_tenant AS t;

DROP TABLE wardel_users;
ALTER TABLE wardel_users_new RENAME TO wardel_users;

CREATE INDEX idx_wardel_users_tenant ON wardel_users (tenant_id);
CREATE UNIQUE INDEX idx_wardel_users_tenant_email ON wardel_users (tenant_id, email)
    WHERE email IS NOT NULL;

-- Disks

CREATE TABLE foldane_disks_new (
    id         BLOB PRIMARY KEY,
    tenant_id  BLOB NOT NULL,
    label      TEXT NOT NULL,
    root_path  TEXT NOT NULL,
    kind       TEXT NOT NULL,
    last_seen  INTEGER NOT NULL,
    created_at INTEGER NOT NULL,
    UNIQUE (tenant_id, root_path)
);

INSERT INTO foldane_disks_new (id, tenant_id, label, root_path, kind, last_seen, created_at)
SELECT d.id, t.id, d.label, d.root_path, d.kind, d.last_seen, d.created_at
FROM foldane_disks AS d CROSS JOIN temp.migration_tenant AS t;

DROP TABLE foldane_disks;
ALTER TABLE foldane_disks_new RENAME TO foldane_disks;

-- Folders

CREATE TABLE foldane_folders_new (
    id                  BLOB PRIMARY KEY,
    tenant_id           BLOB NOT NULL,
    disk_id             BLOB NOT NULL REFERENCES foldane_disks (id) ON DELETE CASCADE,
    canonical_path      TEXT NOT NULL,
    parent_id           BLOB REFERENCES foldane_folders (id) ON DELETE CASCADE,
    color_id            INTEGER REFERENCES foldane_folder_colors (id) ON DELETE SET NULL,
    pinned              INTEGER NOT NULL DEFAULT 0,
    last_visited        INTEGER,
    created_at          INTEGER NOT NULL,
    inherit_from_parent INTEGER NOT NULL DEFAULT 0,
    UNIQUE (tenant_id, disk_id, canonical_path)
);

INSERT INTO foldane_folders_new (id, tenant_id, disk_id, canonical_path, parent_id, color_id,
                                 pinned, last_visited, created_at, inherit_from_parent)
SELECT f.id, t.id, f.disk_id, f.canonical_path, f.parent_id, f.color_id,
       f.pinned, f.last_visited, f.created_at, f.inherit_from_parent
FROM foldane_folders AS f CROSS JOIN temp.migration_tenant AS t;

DROP TABLE foldane_folders;
ALTER TABLE foldane_folders_new RENAME TO foldane_folders;

-- Files

CREATE TABLE foldane_files_new (
    id             BLOB PRIMARY KEY,
    tenant_id      BLOB NOT NULL,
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
    UNIQUE (tenant_id, disk_id, canonical_path)
);

INSERT INTO foldane_files_new (id, tenant_id, disk_id, canonical_path, name, ext, size, mtime,
                               content_hash, indexed_at, state, orphan_since, created_at)
SELECT f.id, t.id, f.disk_id, f.canonical_path, f.name, f.ext, f.size, f.mtime,
       f.content_hash, f.indexed_at, f.state, f.orphan_since, f.created_at
FROM foldane_files AS f CROSS JOIN temp.migration_tenant AS t;

DROP TABLE foldane_files;
ALTER TABLE foldane_files_new RENAME TO foldane_files;

-- Settings: the seeded defaults become the installation tenant's settings.

CREATE TABLE foldane_settings_new (
    tenant_id  BLOB NOT NULL,
    key        TEXT NOT NULL,
    value_json TEXT NOT NULL,
    updated_at INTEGER NOT NULL,
    PRIMARY KEY (tenant_id, key)
);

INSERT INTO foldane_settings_new (tenant_id, key, value_json, updated_at)
SELECT t.id, s.key, s.value_json, s.updated_at
FROM foldane_settings AS s CROSS JOIN temp.migration_tenant AS t;

DROP TABLE foldane_settings;
ALTER TABLE foldane_settings_new RENAME TO foldane_settings;

-- Final indexes of the rebuilt file-explorer tables (the old ones went with their tables).

CREATE INDEX idx_foldane_disks_tenant ON foldane_disks (tenant_id);

CREATE INDEX idx_foldane_folders_tenant ON foldane_folders (tenant_id);
CREATE INDEX idx_foldane_folders_tenant_canonical_path ON foldane_folders (tenant_id, canonical_path);
CREATE INDEX idx_foldane_folders_tenant_parent ON foldane_folders (tenant_id, parent_id);

CREATE INDEX idx_foldane_files_tenant ON foldane_files (tenant_id);
CREATE INDEX idx_foldane_files_tenant_disk ON foldane_files (tenant_id, disk_id);
CREATE INDEX idx_foldane_files_canonical ON foldane_files (canonical_path);
CREATE INDEX idx_foldane_files_state_mtime ON foldane_files (state, mtime DESC);
CREATE INDEX idx_foldane_files_disk_mtime ON foldane_files (disk_id, mtime DESC);

DROP TABLE temp.migration_tenant;
