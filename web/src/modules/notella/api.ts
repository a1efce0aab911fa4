// The linked notes' commands: notes and their trash, wikilinks (backlinks, neighbourhood,
// the whole link list), tags and pinning, aliases, full-text search, and bridges from a note
// to an artefact of another module. Failures are `CommandError`.
import { invoke, invokeCreate } from "../../ipc/invoke";

/** A note; `content_md` is its Markdown with the wikilinks. Times in ms. */
export interface Note {
  readonly id: string;
  readonly title: string;
  readonly content_md: string;
  readonly content_text: string | null;
  readonly color_id: number | null;
  readonly color_hex: string | null;
  readonly created_at: number;
  readonly updated_at: number;
  readonly deleted_at: number | null;
  readonly pinned: boolean;
}

export interface NoteInput {
  readonly title: string;
  readonly content_md?: string;
  readonly content_text?: string | null;
}

/** Absent or null keeps a field: this patch never clears one. */
export interface NotePatch {
  readonly title?: string | null;
  readonly content_md?: string | null;
  readonly content_text?: string | null;
  readonly color_id?: number | null;
  readonly color_hex?: string | null;
}

/** A link occurrence leading to the note, resolved or written with its title. */
export interface Backlink {
  readonly link_id: string;
  readonly source_note_id: string;
  readonly source_title: string;
  readonly target_title: string;
  readonly context: string | null;
  readonly created_at: number;
}

export type LinkDirection = "outgoing" | "incoming" | "both";

export interface NoteNeighbor {
  readonly note_id: string;
  readonly title: string;
  /** 1 or 2 link steps. */
  readonly depth: number;
  readonly direction: LinkDirection;
}

export interface NoteTag {
  readonly id: string;
  readonly note_id: string;
  readonly tag: string;
  readonly created_at: number;
}

export interface NoteAlias {
  readonly id: string;
  readonly note_id: string;
  readonly alias: string;
  readonly created_at: number;
}

/** A live note found; `snippet` marks matched words with U+E000 before and U+E001 after. */
export interface NoteSearchHit extends Note {
  readonly deleted_at: null;
  readonly snippet: string;
  /** Smaller is better. */
  readonly rank: number | null;
}

/** [note id, tag as stored]. */
export type NoteTagPair = readonly [noteId: string, tag: string];

export interface NoteLinkPair {
  readonly source_note_id: string;
  readonly target_note_id: string;
}

export type ArtefactKind = "scriva_document" | "tabrio_spreadsheet" | "tabrio_cell" | "foldane_file" | "foldane_folder" | "kalora_event";

export interface NoteBridge {
  readonly id: string;
  readonly note_id: string;
  readonly artefact_kind: ArtefactKind;
  readonly artefact_ref: string;
  readonly label: string | null;
  readonly created_at: number;
}

export interface BridgeInput {
  readonly note_id: string;
  readonly artefact_kind: ArtefactKind;
  readonly artefact_ref: string;
  readonly label?: string | null;
}

/** A note bridged to an artefact; `created_at` is the bridge's. */
export interface ArtefactNoteLink {
  readonly bridge_id: string;
  readonly note_id: string;
  readonly note_title: string;
  readonly label: string | null;
  readonly created_at: number;
}

export const createNote = (input: NoteInput) => invokeCreate<Note>("cmd_notella_create_note", { input });

/** The note, in the trash or not, or null. */
export const getNote = (id: string) => invoke<Note | null>("cmd_notella_get_note", { id });

/** The live notes, or with `filterDeleted` those in the trash. */
export const listNotes = (filterDeleted = false) => invoke<Note[]>("cmd_notella_list_notes", { filterDeleted });

/** Edits a note and rebuilds its links. */
export const updateNote = (id: string, patch: NotePatch) => invoke<Note>("cmd_notella_update_note", { id, patch });

export const deleteNote = (id: string) => invoke<null>("cmd_notella_delete_note", { id });

export const restoreNote = (id: string) => invoke<Note>("cmd_notella_restore_note", { id });

/** Newest first. */
export const listBacklinks = (noteId: string) => invoke<Backlink[]>("cmd_notella_list_backlinks", { noteId });

export const listNeighbors = (noteId: string, maxDepth: number | null = null) => invoke<NoteNeighbor[]>("cmd_notella_list_neighbors", { noteId, maxDepth });

export const listAllTags = () => invoke<string[]>("cmd_notella_list_all_tags");

export const listTagsForNote = (noteId: string) => invoke<NoteTag[]>("cmd_notella_list_tags_for_note", { noteId });

export const addTag = (noteId: string, tag: string) => invoke<NoteTag>("cmd_notella_add_tag", { noteId, tag });

export const removeTag = (noteId: string, tag: string) => invoke<null>("cmd_notella_remove_tag", { noteId, tag });

export const setPinned = (id: string, pinned: boolean) => invoke<Note>("cmd_notella_set_pinned", { id, pinned });

export const listAliasesForNote = (noteId: string) => invoke<NoteAlias[]>("cmd_notella_list_aliases_for_note", { noteId });

export const addAlias = (noteId: string, alias: string) => invoke<NoteAlias>("cmd_notella_add_alias", { noteId, alias });

export const removeAlias = (noteId: string, alias: string) => invoke<null>("cmd_notella_remove_alias", { noteId, alias });

export const searchNotes = (query: string, limit: number | null = null) => invoke<NoteSearchHit[]>("cmd_notella_search_notes", { query, limit });

export const listAllNoteTags = () => invoke<NoteTagPair[]>("cmd_notella_list_all_note_tags");

export const listAllLinks = () => invoke<NoteLinkPair[]>("cmd_notella_list_all_links");

export const createBridge = (input: BridgeInput) => invoke<NoteBridge>("cmd_notella_create_bridge", { input });

export const deleteBridge = (id: string) => invoke<null>("cmd_notella_delete_bridge", { id });

export const listBridgesForNote = (noteId: string) => invoke<NoteBridge[]>("cmd_notella_list_bridges_for_note", { noteId });

export const listBridgesForArtefact = (artefactKind: ArtefactKind, artefactRef: string) =>
  invoke<NoteBridge[]>("cmd_notella_list_bridges_for_artefact", { artefactKind, artefactRef });

export const listNotesLinkingArtefact = (artefactKind: ArtefactKind, artefactRef: string) =>
  invoke<ArtefactNoteLink[]>("cmd_notella_list_notes_linking_artefact", { artefactKind, artefactRef });

/** A Markdown file of a chosen folder, its path relative to the folder. */
export interface FolderFile {
  readonly path: string;
  readonly text: string;
}

export type FolderSkipReason = "not_markdown" | "too_large" | "unreadable" | "link" | "refused" | "limit";

export interface MarkdownFolder {
  readonly files: readonly FolderFile[];
  readonly skipped: readonly { readonly path: string; readonly reason: FolderSkipReason }[];
}

/** The Markdown files below a folder the user chose, and what was left out with its reason. */
export const readMarkdownFolder = (path: string) => invoke<MarkdownFolder>("cmd_fs_read_markdown_folder", { path });
