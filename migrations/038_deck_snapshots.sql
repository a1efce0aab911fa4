-- Versions of decks, on the same model as workbook versions, and the deck's large
-- inline data (images) stored once per deck by hash, so a version costs only what
-- changed. Both go with their deck row.

CREATE TABLE deckaro_deck_snapshots (
    id          TEXT PRIMARY KEY,
    tenant_id   TEXT NOT NULL,
    deck_id     TEXT NOT NULL REFERENCES deckaro_decks (id) ON DELETE CASCADE,
    name        TEXT NOT NULL,
    deck_json   TEXT NOT NULL,
    label       TEXT,
    snapshot_at INTEGER NOT NULL,
    kind        TEXT NOT NULL DEFAULT 'manual'
) STRICT;

CREATE INDEX idx_deck_snapshots_deck ON deckaro_deck_snapshots (deck_id, snapshot_at DESC);
CREATE INDEX idx_deck_snapshots_tenant ON deckaro_deck_snapshots (tenant_id, snapshot_at DESC);

CREATE TABLE deckaro_deck_blobs (
    tenant_id  TEXT NOT NULL,
    deck_id    TEXT NOT NULL REFERENCES deckaro_decks (id) ON DELETE CASCADE,
    hash       TEXT NOT NULL,
    data       TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    PRIMARY KEY (tenant_id, deck_id, hash)
) STRICT;
