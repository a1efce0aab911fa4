-- Users of this database. Ids are 16-byte UUIDv7 blobs; the tenant column arrives
-- later, when the database gets its own tenant id. An e-mail, when given, is unique.

CREATE TABLE wardel_users (
    id           BLOB PRIMARY KEY,
    display_name TEXT NOT NULL,
    email        TEXT,
    created_at   INTEGER NOT NULL,
    updated_at   INTEGER NOT NULL
);

CREATE UNIQUE INDEX idx_wardel_users_email ON wardel_users (email) WHERE email IS NOT NULL;
