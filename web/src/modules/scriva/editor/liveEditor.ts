// The open editor's live state: its current state and, once mounted, its view. The toolbar
// follows every change of it, the page only changes of the document, so moving the cursor
// redraws the formatting bar alone and the page's first frame is drawn in one render.
import { createStore, type StoreApi } from "zustand";
import type { Node as ProseNode } from "prosemirror-model";
import { EditorState } from "prosemirror-state";
import type { EditorView } from "prosemirror-view";
import { editorPlugins } from "./commands";

export interface LiveEditor {
  readonly state: EditorState;
  /** null until the text is mounted, and again once it is gone. */
  readonly view: EditorView | null;
}

export type LiveEditorStore = StoreApi<LiveEditor>;

// One set for every editor: a plugin keeps its state in the editor's state, not in itself,
// and building the key maps is then done as the page loads rather than as a document opens.
const PLUGINS = editorPlugins();

export function createLiveEditor(doc: ProseNode): LiveEditorStore {
  return createStore<LiveEditor>(() => ({ state: EditorState.create({ doc, plugins: PLUGINS }), view: null }));
}
