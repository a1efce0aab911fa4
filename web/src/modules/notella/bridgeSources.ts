// What a note can be bridged to from the notes page: the documents, workbooks, calendar
// events and indexed files the user picks by typing. Each module that holds such artefacts
// declares how it finds those matching the typed text, with the kind and reference the bridge
// stores; the notes know them only through those declarations.
import { modules } from "../../app/moduleContract";
import type { ArtefactKind } from "./api";

export const PICK_SOURCES = ["document", "workbook", "event", "file"] as const;
export type PickSource = (typeof PICK_SOURCES)[number];

export interface Artefact {
  readonly kind: ArtefactKind;
  readonly ref: string;
  readonly label: string;
}

const PICKED = 30;

const declared = (source: PickSource) => modules().find((module) => module.bridge?.source === source)?.bridge;

/** Whether the source needs a typed text before it can answer (the searches). */
export const needsQuery = (source: PickSource) => declared(source)?.needsQuery ?? false;

export async function findArtefacts(source: PickSource, typed: string): Promise<Artefact[]> {
  const bridge = declared(source);
  if (!bridge || (bridge.needsQuery && typed.trim() === "")) return [];
  return (await bridge.find(typed, PICKED)).slice(0, PICKED).map((artefact) => ({ ...artefact, kind: artefact.kind as ArtefactKind }));
}
