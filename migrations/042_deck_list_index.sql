-- Everything the deck list reads, in one index: a deck's document runs to 64 MiB and the
-- columns stored after it in the row (created_at among them) can only be reached by
-- reading the whole document, so without this index listing decks reads every deck.
-- The size comes from the row header (octet_length), which never reads the document.

CREATE INDEX idx_deckaro_decks_list ON deckaro_decks (tenant_id, deleted_at, updated_at DESC, id DESC, created_at);
