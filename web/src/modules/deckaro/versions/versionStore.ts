// The deck-version commands as the shared automatic-version routine and badges read them.
import type { VersionStore } from "../../../ui/versions/autoVersionRoutine";
import type { SummaryLoader } from "../../../ui/versions/summaries";
import * as api from "../api";
import { toVersionEntry } from "./deckVersions";

// The routine needs only the versions' times and kinds; a large deck's texts are megabytes
// to carry and parse.
export const deckVersionStore: VersionStore = {
  list: async (id) => (await api.listDeckSnapshots(id, false)).map((s) => ({ ...toVersionEntry(s), detail: null })),
  createAuto: async (id) => {
    const made = await api.autoDeckSnapshot(id);
    return made === null ? null : { ...toVersionEntry(made), detail: null };
  },
  remove: (id) => api.deleteDeckSnapshot(id),
};

export const loadDeckVersionSummaries: SummaryLoader = async () =>
  (await api.deckSnapshotSummaries()).map((s) => ({
    id: s.deck_id,
    summary: { versions: s.versions, milestones: s.milestones, variants: s.variants, lastMilestone: s.last_milestone, lastAt: s.last_at },
  }));
