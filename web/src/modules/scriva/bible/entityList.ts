// The page's entity list: every live entity of the tenant, which the mention indexer
// searches and the sidebar names. `null` until a load has succeeded: a failed load must not
// read as "no entities", or the indexer would wipe the document's stored mentions.
import { create } from "zustand";
import { listEntities, type Entity } from "./api";

interface EntityListState {
  entities: Entity[] | null;
}

export const useEntityList = create<EntityListState>(() => ({ entities: null }));

/** Reloads the list; on failure the last good list stays (or none, before the first). */
export async function loadEntityList(): Promise<void> {
  try {
    useEntityList.setState({ entities: await listEntities({ includeDeleted: false }) });
  } catch {
    // Kept as it was: the indexer waits for a list it can trust.
  }
}

export function resetEntityList(): void {
  useEntityList.setState({ entities: null });
}
