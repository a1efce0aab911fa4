-- Soft deletion for actions, their tags and their sources: a removed row keeps its
-- place as a tombstone (deleted_at set) and is revived when added again. Partial
-- indexes serve the reads of live rows.

ALTER TABLE actions ADD COLUMN deleted_at INTEGER;
CREATE INDEX idx_actions_tenant_active ON actions (tenant_id, updated_at DESC) WHERE deleted_at IS NULL;

ALTER TABLE action_tags ADD COLUMN deleted_at INTEGER;
CREATE INDEX idx_action_tags_active ON action_tags (action_id) WHERE deleted_at IS NULL;

ALTER TABLE action_sources ADD COLUMN deleted_at INTEGER;
CREATE INDEX idx_action_sources_active ON action_sources (action_id) WHERE deleted_at IS NULL;
