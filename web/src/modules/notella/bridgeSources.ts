// What a note can be bridged to from the notes page: the documents, workbooks, calendar
// events and indexed files the user picks by typing. Each source answers the artefacts
// matching the typed text, with the kind and reference the bridge stores.
import { listDocumentHeads } from "../scriva";
import { listSpreadsheets } from "../tabrio";
import { searchEvents } from "../kalora";
import { search as searchFiles } from "../foldane";
import type { ArtefactKind } from "./api";

export const PICK_SOURCES = ["document", "workbook", "event", "file"] as const;
export type PickSource = (typeof PICK_SOURCES)[number];

export interface Artefact {
  readonly kind: ArtefactKind;
  readonly ref: string;
  readonly label: string;
}

const PICKED = 30;

const loose = (text: string) => text.toLowerCase().normalize("NFD").replace(/[\u0300-\u036f]/g, "");

/** The titled items whose title holds the typed text (all of them for a blank text), at most 30. */
export function matching<T>(items: readonly T[], typed: string, title: (item: T) => string): T[] {
  const needle = loose(typed.trim());
  return items.filter((item) => needle === "" || loose(title(item)).includes(needle)).slice(0, PICKED);
}

/** Whether the source needs a typed text before it can answer (the searches). */
export const needsQuery = (source: PickSource) => source === "event" || source === "file";

export async function findArtefacts(source: PickSource, typed: string): Promise<Artefact[]> {
  switch (source) {
    case "document":
      return matching(await listDocumentHeads(false), typed, (d) => d.title).map((d) => ({ kind: "scriva_document", ref: d.id, label: d.title }));
    case "workbook":
      return matching(await listSpreadsheets(), typed, (s) => s.name).map((s) => ({ kind: "tabrio_spreadsheet", ref: s.id, label: s.name }));
    case "event":
      if (typed.trim() === "") return [];
      return (await searchEvents(typed)).slice(0, PICKED).map(({ event }) => ({ kind: "kalora_event", ref: event.id, label: event.title }));
    case "file":
      if (typed.trim() === "") return [];
      return (await searchFiles(typed, { kind: "all_disks" }, PICKED)).map((hit) => ({ kind: hit.item_type === "folder" ? "foldane_folder" : "foldane_file", ref: hit.id, label: hit.name }));
  }
}
