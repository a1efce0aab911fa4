-- Occurrences whose reminder was already announced, so each is announced once.
-- Events are named by their hex id with no foreign key: rows outlive their event and
-- are purged by age only.

CREATE TABLE kalora_reminder_fires (
    tenant_id            TEXT NOT NULL,
    event_id             TEXT NOT NULL,
    occurrence_starts_at INTEGER NOT NULL,
    fired_at             INTEGER NOT NULL,
    PRIMARY KEY (tenant_id, event_id, occurrence_starts_at)
) STRICT;

CREATE INDEX idx_kalora_reminder_fires_tenant ON kalora_reminder_fires (tenant_id);
