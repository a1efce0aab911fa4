// The editing surface: a ProseMirror view over the document, mounted once per opened
// document (or restored version) and told nothing by React afterwards; it keeps the live
// state (for the toolbar) up to date and reports each change of the document.
import { useEffect, useLayoutEffect, useRef } from "react";
import type { Node as ProseNode } from "prosemirror-model";
import { EditorView } from "prosemirror-view";
import "prosemirror-view/style/prosemirror.css";
import { insertImage } from "./commands";
import { imageFiles, readImageFile } from "./images";
import { afterPaint } from "./afterPaint";
import type { LiveEditorStore } from "./liveEditor";

export interface RichTextEditorProps {
  /** Its state when the editor mounts is the one shown; the editor then writes into it (remount to replace). */
  readonly live: LiveEditorStore;
  readonly label: string;
  readonly editable: boolean;
  onChange(doc: ProseNode): void;
  onImageFailure(error: unknown): void;
}

export function RichTextEditor({ live, label, editable, onChange, onImageFailure }: RichTextEditorProps) {
  const host = useRef<HTMLDivElement>(null);
  // The view outlives renders: callbacks are read through a ref so it never holds stale ones.
  const callbacks = useRef({ onChange, onImageFailure, editable });
  callbacks.current = { onChange, onImageFailure, editable };
  const viewRef = useRef<EditorView | null>(null);

  // Before the frame is drawn, so the first frame shows the text and a toolbar that works.
  useLayoutEffect(() => {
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
    // Built apart and put in the page whole, as a plain render would be: one change of the
    // page rather than one per block.
    const view: EditorView = new EditorView(null, {
      state: live.getState().state,
      editable: () => callbacks.current.editable,
      attributes: { "aria-label": label, role: "textbox", "aria-multiline": "true", "data-testid": "document-editor", class: "scriva-page" },
      dispatchTransaction(transaction) {
        const next = view.state.apply(transaction);
        view.updateState(next);
        live.setState({ state: next });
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
    host.current!.append(view.dom);
    live.setState({ view });
    viewRef.current = view;
    // Focusing lays the page out at once and places the caret: done after the first frame,
    // which then lays the text out only once. Whatever the user focused meanwhile (the title,
    // a place in the text) keeps the focus.
    const focusedAtMount = document.activeElement;
    const cancelFocus = afterPaint(() => {
      if (document.activeElement === focusedAtMount || document.activeElement === document.body) view.focus();
    });
    return () => {
      cancelFocus();
      viewRef.current = null;
      live.setState({ view: null });
      view.destroy();
    };
    // Mounted once per key: the page gives the editor a new key to show another document.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  // The view asks `editable` on its next update; give it one when it changes. Not as it
  // mounts: the view was just made with it, and an update then would work out the page's
  // styles before its first frame.
  const shownEditable = useRef(editable);
  useEffect(() => {
    if (shownEditable.current === editable) return;
    shownEditable.current = editable;
    viewRef.current?.setProps({});
  }, [editable]);

  return <div ref={host} className="min-h-full" />;
}
