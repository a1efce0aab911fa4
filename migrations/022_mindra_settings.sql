-- Assistant settings, one row per tenant written by the first save: the level of
-- outside help allowed and the providers' configuration as the page sent it. No row
-- means the most restrictive level.

CREATE TABLE mindra_settings (
    tenant_id      TEXT NOT NULL PRIMARY KEY,
    level          TEXT NOT NULL DEFAULT 'N0' CHECK (level IN ('N0', 'N1', 'N2')),
    providers_json TEXT,
    updated_at     INTEGER NOT NULL
) STRICT;

CREATE INDEX idx_mindra_settings_updated ON mindra_settings (updated_at DESC);
