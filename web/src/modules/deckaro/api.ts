// The presentations' commands: decks (the deck document is the page's JSON text, kept
// opaque), their versions, and the slide overlays and master of a document shown as slides.
// Failures are `CommandError`. Records and the inputs inside `input`/`patch` use snake_case.
import { invoke, invokeCreate } from "../../ipc/invoke";
import type { SnapshotKind, SnapshotSummary } from "../versions";

export interface Deck {
  readonly id: string;
  readonly name: string;
  readonly deck_json: string;
  readonly created_at: number;
  readonly updated_at: number;
}

/** A deck without its document; `size_bytes` is the document's length. */
export interface DeckSummary {
  readonly id: string;
  readonly name: string;
  readonly created_at: number;
  readonly updated_at: number;
  readonly size_bytes: number;
}

export interface DeckInput {
  readonly name: string;
  readonly deck_json: string;
}

/** Absent or null leaves that member unchanged. */
export interface DeckPatch {
  readonly name?: string | null;
  readonly deck_json?: string | null;
}

export interface DeckSnapshot {
  readonly id: string;
  readonly deck_id: string;
  readonly name: string;
  readonly deck_json: string;
  readonly label: string | null;
  readonly snapshot_at: number;
  readonly kind: SnapshotKind;
}

/** A version as listed for its time and kind, without its text. */
export type DeckSnapshotHead = Omit<DeckSnapshot, "deck_json">;

export interface DeckSnapshotInput {
  readonly deck_id: string;
  readonly label?: string | null;
  /** Absent or null: "manual". */
  readonly kind?: SnapshotKind | null;
}

export type DeckSnapshotSummary = SnapshotSummary<"deck_id">;

/** The slide at `slide_index` (0-based; 1000000 is the customised master) of a document. */
export interface SlideOverlayInput {
  readonly document_id: string;
  readonly slide_index: number;
  /** A `SlideOverlay` as JSON text. */
  readonly overlay_json: string;
}

export interface SlideOverlayRecord extends SlideOverlayInput {
  readonly id: string;
  readonly created_at: number;
  readonly updated_at: number;
}

export type MasterId = "blank" | "titleBar" | "footerStrip" | "cornerAccent" | "frame";

export interface OverlaySettingsInput {
  readonly document_id: string;
  readonly master_id?: MasterId | null;
}

export interface OverlaySettings {
  readonly document_id: string;
  readonly master_id: MasterId | null;
  readonly updated_at: number;
}

export const createDeck = (input: DeckInput) => invokeCreate<Deck>("cmd_deckaro_create_deck", { input });

/** The live deck, or null. */
export const getDeck = (id: string) => invoke<Deck | null>("cmd_deckaro_get_deck", { id });

export const listDecks = () => invoke<DeckSummary[]>("cmd_deckaro_list_decks");

export const updateDeck = (id: string, patch: DeckPatch) => invoke<Deck>("cmd_deckaro_update_deck", { id, patch });

export const deleteDeck = (id: string) => invoke<null>("cmd_deckaro_delete_deck", { id });

export const createDeckSnapshot = (input: DeckSnapshotInput) => invoke<DeckSnapshot>("cmd_deckaro_create_deck_snapshot", { input });

/** A new automatic version, answered without its text, or null when the deck has not changed since its newest one. */
export const autoDeckSnapshot = (deckId: string) => invoke<DeckSnapshotHead | null>("cmd_deckaro_auto_deck_snapshot", { deckId, withPayload: false });

/** Newest first, with their texts unless `withPayloads` is false. */
export function listDeckSnapshots(deckId: string): Promise<DeckSnapshot[]>;
export function listDeckSnapshots(deckId: string, withPayloads: false): Promise<DeckSnapshotHead[]>;
export function listDeckSnapshots(deckId: string, withPayloads = true) {
  return invoke<DeckSnapshotHead[]>("cmd_deckaro_list_deck_snapshots", { deckId, withPayloads });
}

/** Names a version; null removes the name. */
export const renameDeckSnapshot = (id: string, label: string | null) => invoke<null>("cmd_deckaro_rename_deck_snapshot", { id, label });

/** Puts the version's document back into its deck; answers the deck. */
export const restoreDeckSnapshot = (snapshotId: string) => invoke<Deck>("cmd_deckaro_restore_deck_snapshot", { snapshotId });

export const deleteDeckSnapshot = (id: string) => invoke<null>("cmd_deckaro_delete_deck_snapshot", { id });

export const deckSnapshotSummaries = () => invoke<DeckSnapshotSummary[]>("cmd_deckaro_deck_snapshot_summaries");

export const upsertSlideOverlay = (input: SlideOverlayInput) => invoke<SlideOverlayRecord>("cmd_deckaro_upsert_slide_overlay", { input });

/** By slide index. */
export const listSlideOverlays = (documentId: string) => invoke<SlideOverlayRecord[]>("cmd_deckaro_list_slide_overlays", { documentId });

export const deleteSlideOverlay = (documentId: string, slideIndex: number) => invoke<null>("cmd_deckaro_delete_slide_overlay", { documentId, slideIndex });

export const saveOverlaySettings = (input: OverlaySettingsInput) => invoke<OverlaySettings>("cmd_deckaro_save_settings", { input });

/** The document's master choice, or null when none was saved. */
export const loadOverlaySettings = (documentId: string) => invoke<OverlaySettings | null>("cmd_deckaro_load_settings", { documentId });
