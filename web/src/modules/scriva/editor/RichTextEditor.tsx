// The editing surface: a ProseMirror view over the document, mounted once per opened
// document (or restored version) and told nothing by React afterwards; it reports each
// change of the document and each new state for the toolbar.
import { useEffect, useRef } from "react";
import type { Node as ProseNode } from "prosemirror-model";
import { EditorState } from "prosemirror-state";
import { EditorView } from "prosemirror-view";
import "prosemirror-view/style/prosemirror.css";
import { editorPlugins, insertImage } from "./commands";
import { imageFiles, readImageFile } from "./images";

export interface RichTextEditorProps {
  /** The document to show when the editor mounts; later values are ignored (remount to replace). */
  readonly initial: ProseNode;
  readonly label: string;
  readonly editable: boolean;
  onChange(doc: ProseNode): void;
  onState(state: EditorState, view: EditorView): void;
  onImageFailure(error: unknown): void;
}

export function RichTextEditor({ initial, label, editable, onChange, onState, onImageFailure }: RichTextEditorProps) {
  const host = useRef<HTMLDivElement>(null);
  // The view outlives renders: callbacks are read through a ref so it never holds stale ones.
  const callbacks = useRef({ onChange, onState, onImageFailure, editable });
  callbacks.current = { onChange, onState, onImageFailure, editable };
  const viewRef = useRef<EditorView | null>(null);

  useEffect(() => {
    const insertFiles = (view: EditorView, files: File[]) => {
      for (const file of files) {
        void readImageFile(file).then(
          (src) => {
            if (!view.isDestroyed) insertImage(src, file.name)(view.state, view.dispatch);
          },
          (error: unknown) => callbacks.current.onImageFailure(error),
        );
      }
    };
    const view: EditorView = new EditorView(host.current!, {
      state: EditorState.create({ doc: initial, plugins: editorPlugins() }),
      editable: () => callbacks.current.editable,
      attributes: { "aria-label": label, role: "textbox", "aria-multiline": "true", "data-testid": "document-editor", class: "scriva-page" },
      dispatchTransaction(transaction) {
        const next = view.state.apply(transaction);
        view.updateState(next);
        callbacks.current.onState(next, view);
        if (transaction.docChanged) callbacks.current.onChange(next.doc);
      },
      handlePaste(pasteView, event) {
        const files = imageFiles(event.clipboardData?.files);
        if (files.length === 0) return false;
        insertFiles(pasteView, files);
        return true;
      },
      handleDrop(dropView, event) {
        const files = imageFiles((event as DragEvent).dataTransfer?.files);
        if (files.length === 0) return false;
        insertFiles(dropView, files);
        return true;
      },
    });
    callbacks.current.onState(view.state, view);
    viewRef.current = view;
    view.focus();
    return () => {
      viewRef.current = null;
      view.destroy();
    };
    // Mounted once per key: the page gives the editor a new key to show another document.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  useEffect(() => {
    // The view asks `editable` on its next update; give it one now.
    viewRef.current?.setProps({});
  }, [editable]);

  return <div ref={host} className="min-h-full" />;
}
