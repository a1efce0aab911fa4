// The live text editor of a text or shape box, laid exactly over the box with the slide's own
// text style. It reports its view so the side panel can format the selected text, and hands
// back the edited document when editing ends (nothing when the text did not change).
import { useEffect, useRef, type MutableRefObject } from "react";
import { EditorState, Selection, TextSelection } from "prosemirror-state";
import { EditorView } from "prosemirror-view";
import { isDocEmpty } from "../../model/text";
import type { DeckDocument, RichTextDoc, ShapeElement, Slide, TextElement } from "../../model/types";
import { shapeTextInset } from "../../render/shapePath";
import { slideTextStyle } from "../../render/textStyle";
import { editorPlugins } from "./commands";
import { fromProse, toProse } from "./schema";
import "./richText.css";

/** Focus moving into an element marked so (the panel's text controls) does not end editing. */
export const KEEPS_EDITING = "data-keeps-editing";

export interface RichTextBoxProps {
  readonly deck: DeckDocument;
  readonly slide: Slide;
  readonly element: TextElement | ShapeElement;
  /** The character whose typing opened the editor, if any. */
  readonly startChar?: string;
  readonly label: string;
  /** Set to a function that ends the editing from outside (a press elsewhere on the canvas). */
  readonly finisher: MutableRefObject<(() => void) | null>;
  onView(view: EditorView | null): void;
  onDone(doc: RichTextDoc | null): void;
}

function startingDoc(element: TextElement | ShapeElement): RichTextDoc | undefined {
  const empty = !element.doc || isDocEmpty(element.doc);
  if (empty && element.kind === "text" && (element.role === "body" || element.role === "body2")) {
    return { type: "doc", content: [{ type: "bulletList", content: [{ type: "listItem", content: [{ type: "paragraph" }] }] }] };
  }
  return element.doc;
}

/** The editor as it opens: a typed character takes an empty box, or replaces a filled one's text. */
export function openingState(element: TextElement | ShapeElement, startChar: string | undefined, plugins: ReturnType<typeof editorPlugins>): EditorState {
  const doc = toProse(startingDoc(element));
  let state = EditorState.create({ doc, plugins, selection: Selection.atEnd(doc) });
  if (startChar) {
    const tr = state.tr;
    // An empty box takes the character; a filled one is replaced by it.
    if (doc.textContent.trim() !== "") tr.setSelection(TextSelection.create(tr.doc, 0, tr.doc.content.size)).deleteSelection();
    else tr.setSelection(Selection.atStart(tr.doc));
    tr.insertText(startChar);
    state = state.apply(tr);
  }
  return state;
}

export function RichTextBox({ deck, slide, element, startChar, label, finisher, onView, onDone }: RichTextBoxProps) {
  const host = useRef<HTMLDivElement>(null);
  const callbacks = useRef({ onView, onDone });
  callbacks.current = { onView, onDone };

  useEffect(() => {
    let finished = false;
    const stored = JSON.stringify(element.doc ?? null);
    const finish = () => {
      if (finished) return;
      finished = true;
      const doc = fromProse(view.state.doc);
      // An empty box left empty (a body opened as an empty list included) is no change.
      const unchanged = JSON.stringify(doc) === stored || (isDocEmpty(doc) && (!element.doc || isDocEmpty(element.doc)));
      callbacks.current.onView(null);
      callbacks.current.onDone(unchanged ? null : doc);
    };
    const view: EditorView = new EditorView(host.current!, {
      state: openingState(element, startChar, editorPlugins(() => view.dom.blur())),
      attributes: { class: "deck-rich-text", role: "textbox", "aria-multiline": "true", "aria-label": label, "data-testid": "element-editor" },
      dispatchTransaction(tr) {
        view.updateState(view.state.apply(tr));
        callbacks.current.onView(view);
      },
      handleDOMEvents: {
        blur(_view, event) {
          const next = (event as FocusEvent).relatedTarget;
          if (next instanceof Element && next.closest(`[${KEEPS_EDITING}]`)) return false;
          finish();
          return false;
        },
      },
    });
    // Focused once the press that opened it has run its course: that press would move the focus away.
    const timer = setTimeout(() => view.focus(), 0);
    callbacks.current.onView(view);
    finisher.current = finish;
    return () => {
      clearTimeout(timer);
      if (finisher.current === finish) finisher.current = null;
      view.destroy();
    };
    // One editor per opening: the canvas gives it a new key for another element.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const ts = slideTextStyle(deck, slide, element);
  const inset = element.kind === "shape" ? shapeTextInset(element.shape) : { x: 0, y: 0 };
  return (
    <div
      style={{ position: "absolute", left: element.x, top: element.y, width: element.w, height: element.h, zIndex: 10, outline: "2px solid #2563eb", ...(element.rotation && { transform: `rotate(${element.rotation}deg)` }) }}
      onPointerDown={(e) => e.stopPropagation()}
      onKeyDown={(e) => e.stopPropagation()}
    >
      <div
        style={{
          position: "absolute", left: inset.x * element.w, right: inset.x * element.w, top: inset.y * element.h, bottom: inset.y * element.h,
          padding: ts.padding, display: "flex", flexDirection: "column", justifyContent: ts.vAlign === "middle" ? "center" : ts.vAlign === "bottom" ? "flex-end" : "flex-start",
          fontFamily: ts.fontFamily, fontSize: `${ts.sizePt}pt`, fontWeight: ts.weight, color: ts.color, textAlign: ts.align, cursor: "text",
        }}
      >
        <div ref={host} />
      </div>
    </div>
  );
}
