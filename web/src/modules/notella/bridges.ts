// Bridges from a note to the artefacts of other modules: which module opens each kind, and
// the target handed to it. The module that declares a kind among its sources says how its
// artefact is opened; until one does, its page is handed the reference itself.
import { modules } from "../../app/moduleContract";
import type { Route } from "../../app/routes";
import type { ArtefactKind } from "./api";

export const ARTEFACT_KINDS: readonly ArtefactKind[] = ["scriva_document", "tabrio_spreadsheet", "tabrio_cell", "foldane_file", "foldane_folder", "kalora_event"];

const KIND_ROUTES: Readonly<Record<ArtefactKind, Route>> = {
  scriva_document: "scriva",
  tabrio_spreadsheet: "tabrio",
  tabrio_cell: "tabrio",
  foldane_file: "foldane",
  foldane_folder: "foldane",
  kalora_event: "kalora",
};

/** Where a bridge leads: the module's route and the target its page opens. */
export function bridgeTarget(kind: ArtefactKind, ref: string): { route: Route; target: string } {
  const declared = modules().find((module) => module.sources?.sourceTypes.includes(kind));
  if (declared?.sources) return { route: declared.route, target: declared.sources.targetOf(kind, ref) };
  return { route: KIND_ROUTES[kind], target: ref };
}
