-- Mail accounts: addresses and server settings only. Passwords live in the system
-- keychain, never here. An account is never edited; deleting it removes the row.

CREATE TABLE postiva_accounts (
    id           TEXT NOT NULL PRIMARY KEY,
    tenant_id    TEXT NOT NULL,
    email        TEXT NOT NULL,
    display_name TEXT NOT NULL,
    imap_host    TEXT NOT NULL,
    imap_port    INTEGER NOT NULL,
    smtp_host    TEXT NOT NULL,
    smtp_port    INTEGER NOT NULL,
    use_tls      INTEGER NOT NULL CHECK (use_tls IN (0, 1)),
    created_at   INTEGER NOT NULL
) STRICT;

CREATE INDEX idx_postiva_accounts_tenant ON postiva_accounts (tenant_id);
