// The deck editor: toolbar, slide rail, canvas, notes and side panel. Every change goes
// through the deck operations onto the undo history and out to the page, which saves it.
import { useEffect, useRef, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import type { EditorView } from "prosemirror-view";
import type { DeckDocument, SlideElement } from "../model/types";
import { builtInTheme } from "../model/themes";
import { addElements, deleteElements, duplicateElements, groupElements, moveElements, slideScope, ungroupElements } from "../ops/elements";
import { addSlideAfter, deleteSlide, duplicateSlide, moveSlide, setTheme, updateSlide } from "../ops/slides";
import type { SaveState } from "../page/deckSaver";
import { Canvas, type Editing } from "./Canvas";
import { pickable, type Tool } from "./canvas/gestures";
import { copyElements, pasteElements, pasteSource, type ElementClipboard } from "./clipboard";
import { commit, redo, startHistory, undo, type History } from "./history";
import { imageFromFile } from "./images";
import { keyAction } from "./keys";
import { openingLayer } from "./layerChoice";
import { inFreeSpace, insertLayer, newChart, newTable } from "./newElements";
import { SidePanel } from "./SidePanel";
import { elementFromPastedText } from "./paste";
import { SlideRail } from "./SlideRail";
import { Toolbar } from "./Toolbar";
import { zoomStep, type Zoom } from "./zoom";

export interface DeckEditorProps {
  readonly initial: DeckDocument;
  readonly name: string;
  readonly saveState: SaveState;
  readonly extra?: ReactNode;
  readonly side?: ReactNode;
  /** The side panel's assistant tab, working on the open deck; `shown` while its tab is open. */
  readonly renderAssistant?: (editor: DeckEditorView, shown: boolean) => ReactNode;
  onChange(deck: DeckDocument): void;
  onRename(name: string): void;
  onBack(): void;
  onPresent?(deck: DeckDocument, startId: string, how: "show" | "desk"): void;
}

/** The open deck as a side panel sees it; `commit` makes one change of the history. */
export interface DeckEditorView {
  readonly deck: DeckDocument;
  readonly currentSlideId: string;
  readonly selection: readonly string[];
  commit(next: DeckDocument): void;
}

const inField = (target: EventTarget | null) => target instanceof HTMLElement && (target.isContentEditable || ["INPUT", "TEXTAREA", "SELECT"].includes(target.tagName));

export function DeckEditor({ initial, name, saveState, extra, side, renderAssistant, onChange, onRename, onBack, onPresent }: DeckEditorProps) {
  const { t } = useTranslation("deckaro");
  const [history, setHistory] = useState<History>(() => startHistory(initial));
  const [currentId, setCurrentId] = useState(initial.slides[0].id);
  const [selection, setSelection] = useState<readonly string[]>([]);
  const [editing, setEditing] = useState<Editing | null>(null);
  const [tool, setTool] = useState<Tool>({ kind: "select" });
  const [zoom, setZoom] = useState<Zoom>("fit");
  const [notesShown, setNotesShown] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  const [layerId, setLayerId] = useState(() => openingLayer(initial));
  const [textView, setTextView] = useState<{ view: EditorView | null; tick: number }>({ view: null, tick: 0 });
  const clipboard = useRef<ElementClipboard | null>(null);
  const deck = history.current;
  const slide = deck.slides.find((s) => s.id === currentId) ?? deck.slides[0];
  const scope = slideScope(deck, slide.id);
  const selected = scope.filter((e) => selection.includes(e.id));
  const layer = insertLayer(deck, layerId);

  // The latest history, for changes that land after an await (a picture read, a sheet loaded).
  const latest = useRef(history);
  latest.current = history;
  const apply = (next: History) => {
    const before = latest.current;
    if (next === before) return;
    latest.current = next;
    setHistory(next);
    if (next.current !== before.current) onChange(next.current);
    const live = new Set(slideScope(next.current, slide.id).map((e) => e.id));
    setSelection((s) => s.filter((id) => live.has(id)));
    if (!next.current.layers.some((l) => l.id === layerId)) setLayerId(openingLayer(next.current));
  };
  const change = (next: DeckDocument) => apply(commit(latest.current, next));
  /** A change worked out on the deck as it is when it lands, not as it was when it started. */
  const changeLatest = (edit: (deck: DeckDocument) => DeckDocument) => change(edit(latest.current.current));
  const changeAndSelect = (made: { deck: DeckDocument; ids: readonly string[] }) => {
    change(made.deck);
    setSelection(made.ids);
  };
  const insert = (element: SlideElement, edit = false) => {
    const placed = element.kind === "line" ? element : inFreeSpace(deck, slide, element);
    changeAndSelect({ deck: addElements(deck, slide.id, [placed]), ids: [placed.id] });
    if (edit) setEditing({ id: element.id });
  };
  const stepBack = () => (setEditing(null), apply(undo(history)));
  const stepForward = () => (setEditing(null), apply(redo(history)));

  const copySelection = (cut: boolean) => {
    if (selected.length === 0) return;
    clipboard.current = copyElements(selected);
    void navigator.clipboard?.writeText(clipboard.current.text).catch(() => undefined);
    if (cut) change(deleteElements(deck, slide.id, selection));
  };

  const insertImage = async (file: File) => {
    const slideId = slide.id;
    const made = await imageFromFile(file, deck.size, layer);
    if (made === "unsupported") setMessage(t("editor.imageUnsupported"));
    else if (made === "tooLarge") setMessage(t("editor.imageTooLarge"));
    else {
      changeLatest((d) => {
        const on = d.slides.find((s) => s.id === slideId);
        return addElements(d, slideId, [on ? inFreeSpace(d, on, made) : made]);
      });
      setSelection([made.id]);
    }
  };

  const paste = (text: string, files: readonly File[]) => {
    const images = files.filter((f) => f.type.startsWith("image/"));
    const clip = clipboard.current;
    const source = pasteSource(clip, text, images.length);
    if (source === "elements" && clip) return changeAndSelect(pasteElements(deck, slide.id, clip, layer));
    clipboard.current = null;
    if (source === "image") return void insertImage(images[0]);
    const pasted = elementFromPastedText(text, deck.size, layer);
    if (pasted.kind === "nothing") return;
    insert(pasted.element);
    if (pasted.kind === "table" && pasted.truncated) setMessage(t("editor.pasteTruncated"));
  };

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (inField(e.target) || editing) return;
      const action = keyAction(e);
      if (!action) return;
      const one = selected.length === 1 ? selected[0] : undefined;
      switch (action.kind) {
        case "undo":
          stepBack();
          break;
        case "redo":
          stepForward();
          break;
        case "escape":
          if (tool.kind !== "select") setTool({ kind: "select" });
          else setSelection([]);
          break;
        case "selectAll":
          // Objects of a shared layer hidden on this slide stay out: a delete would remove them unseen from every slide.
          setSelection(scope.filter((x) => pickable(deck, slide, x)).map((x) => x.id));
          break;
        case "delete":
          if (!selection.length) return;
          change(deleteElements(deck, slide.id, selection));
          break;
        case "edit":
          if (!one || one.kind === "image" || one.kind === "line") return;
          setEditing({ id: one.id });
          break;
        case "type":
          if (!one || (one.kind !== "text" && one.kind !== "shape")) return;
          setEditing({ id: one.id, startChar: action.char });
          break;
        case "duplicate":
          if (!selection.length) return;
          changeAndSelect(duplicateElements(deck, slide.id, selection));
          break;
        case "copy":
          // The system's copy event writes the text too; the key only keeps the objects.
          copySelection(action.cut);
          return;
        case "group":
          change(groupElements(deck, slide.id, selection));
          break;
        case "ungroup":
          change(ungroupElements(deck, slide.id, selection));
          break;
        case "nudge":
          if (!selection.length) return;
          change(moveElements(deck, slide.id, selection, action.dx, action.dy));
          break;
      }
      e.preventDefault();
    };
    const onCopy = (e: ClipboardEvent) => {
      if (inField(e.target) || editing || selected.length === 0) return;
      e.clipboardData?.setData("text/plain", copyElements(selected).text);
      e.preventDefault();
    };
    const onPaste = (e: ClipboardEvent) => {
      if (inField(e.target) || editing) return;
      e.preventDefault();
      paste(e.clipboardData?.getData("text/plain") ?? "", Array.from(e.clipboardData?.files ?? []));
    };
    window.addEventListener("keydown", onKey);
    document.addEventListener("copy", onCopy);
    document.addEventListener("cut", onCopy);
    document.addEventListener("paste", onPaste);
    return () => {
      window.removeEventListener("keydown", onKey);
      document.removeEventListener("copy", onCopy);
      document.removeEventListener("cut", onCopy);
      document.removeEventListener("paste", onPaste);
    };
  });

  const show = (id: string) => (setCurrentId(id), setSelection([]), setEditing(null));
  const removeSlide = (id: string) => {
    const at = deck.slides.findIndex((s) => s.id === id);
    const next = deleteSlide(deck, id);
    change(next);
    if (id === slide.id) show((next.slides[at] ?? next.slides[next.slides.length - 1]).id);
  };
  const chooseTool = (next: Tool) => (setEditing(null), setTool(next));

  return (
    <div className="flex h-full flex-col" data-testid="deck-editor">
      <Toolbar
        name={name}
        saveState={saveState}
        canUndo={history.undo.length > 0}
        canRedo={history.redo.length > 0}
        notesShown={notesShown}
        tool={tool}
        extra={extra}
        onBack={onBack}
        onRename={onRename}
        onUndo={stepBack}
        onRedo={stepForward}
        onTool={chooseTool}
        onImage={(file) => void insertImage(file)}
        onTable={() => insert(newTable(deck, layer), true)}
        onChart={() => insert(newChart(deck, layer, (n) => t("editor.series", { n })))}
        onTheme={(id) => change(setTheme(deck, builtInTheme(id) ?? deck.theme))}
        onZoom={(up) => setZoom(up === null ? "fit" : zoomStep(zoom, up))}
        onNotes={() => setNotesShown(!notesShown)}
        onPresent={onPresent && ((how, fromCurrent) => onPresent(deck, fromCurrent ? slide.id : deck.slides[0].id, how))}
      />
      {message && (
        <button type="button" role="alert" data-testid="editor-message" className="border-b border-line bg-panel px-3 py-1 text-left text-sm" onClick={() => setMessage(null)}>
          {message}
        </button>
      )}
      <div className="flex min-h-0 flex-1">
        <SlideRail
          deck={deck}
          currentId={slide.id}
          onShow={show}
          onMove={(id, index) => change(moveSlide(deck, id, index))}
          onDuplicate={(id) => {
            const made = duplicateSlide(deck, id);
            change(made.deck);
            if (made.slide) show(made.slide.id);
          }}
          onDelete={removeSlide}
          onAdd={() => {
            const made = addSlideAfter(deck, deck.slides.indexOf(slide));
            change(made.deck);
            show(made.slide.id);
          }}
        />
        <div className="flex min-w-0 flex-1 flex-col">
          <Canvas
            deck={deck}
            slide={slide}
            selection={selection}
            editing={editing}
            tool={tool}
            zoom={zoom}
            layerId={layer}
            onSelect={setSelection}
            onEdit={setEditing}
            onCommit={change}
            onDrawn={(id, edit) => {
              setSelection([id]);
              setTool({ kind: "select" });
              if (edit) setEditing({ id });
            }}
            onZoom={setZoom}
            onTextView={(view) => setTextView((v) => ({ view, tick: v.tick + 1 }))}
          />
          {notesShown && (
            <textarea
              aria-label={t("editor.notes")}
              placeholder={t("editor.notesPlaceholder")}
              className="h-24 border-t border-line bg-panel p-2 text-sm"
              value={slide.notes}
              onChange={(e) => change(updateSlide(deck, slide.id, { notes: e.target.value.slice(0, 50_000) }))}
            />
          )}
        </div>
        <SidePanel
          deck={deck}
          slide={slide}
          selected={selected}
          textView={editing ? textView.view : null}
          layerId={layerId}
          onChange={change}
          onUpdate={changeLatest}
          onSelect={setSelection}
          onLayer={setLayerId}
          onMessage={setMessage}
          assistant={renderAssistant && ((shown) => renderAssistant({ deck, currentSlideId: slide.id, selection, commit: change }, shown))}
        />
        {side}
      </div>
    </div>
  );
}
