// The deck editor: toolbar, slide rail, canvas, notes and side panel. Every change goes
// through the deck operations onto the undo history and out to the page, which saves it.
import { useEffect, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import type { DeckDocument, SlideElement } from "../model/types";
import { builtInTheme } from "../model/themes";
import { addElements, deleteElements, slideScope } from "../ops/elements";
import { addSlideAfter, deleteSlide, duplicateSlide, moveSlide, setTheme, updateSlide } from "../ops/slides";
import type { SaveState } from "../page/deckSaver";
import { Canvas } from "./Canvas";
import { commit, redo, startHistory, undo, type History } from "./history";
import { insertLayer, newChart, newShape, newTable, newTextBox } from "./newElements";
import { ObjectPanel } from "./ObjectPanel";
import { SlideRail } from "./SlideRail";
import { Toolbar } from "./Toolbar";

export interface DeckEditorProps {
  readonly initial: DeckDocument;
  readonly name: string;
  readonly saveState: SaveState;
  readonly extra?: ReactNode;
  readonly side?: ReactNode;
  onChange(deck: DeckDocument): void;
  onRename(name: string): void;
  onBack(): void;
  onPresent?(deck: DeckDocument, startId: string, how: "show" | "desk"): void;
}

const inField = (target: EventTarget | null) => target instanceof HTMLElement && (target.isContentEditable || ["INPUT", "TEXTAREA", "SELECT"].includes(target.tagName));

export function DeckEditor({ initial, name, saveState, extra, side, onChange, onRename, onBack, onPresent }: DeckEditorProps) {
  const { t } = useTranslation("deckaro");
  const [history, setHistory] = useState<History>(() => startHistory(initial));
  const [currentId, setCurrentId] = useState(initial.slides[0].id);
  const [selection, setSelection] = useState<readonly string[]>([]);
  const [editingId, setEditingId] = useState<string | null>(null);
  const [notesShown, setNotesShown] = useState(false);
  const deck = history.current;
  const slide = deck.slides.find((s) => s.id === currentId) ?? deck.slides[0];
  const scope = slideScope(deck, slide.id);
  const selected = scope.filter((e) => selection.includes(e.id));
  const layer = insertLayer(deck, deck.layers.find((l) => !l.shared && !l.locked && l.visible)?.id ?? null);

  const apply = (next: History) => {
    if (next === history) return;
    setHistory(next);
    if (next.current !== history.current) onChange(next.current);
    const live = new Set(slideScope(next.current, slide.id).map((e) => e.id));
    setSelection((s) => s.filter((id) => live.has(id)));
  };
  const change = (next: DeckDocument) => apply(commit(history, next));
  const insert = (element: SlideElement, edit = false) => {
    change(addElements(deck, slide.id, [element]));
    setSelection([element.id]);
    if (edit) setEditingId(element.id);
  };
  const stepBack = () => (setEditingId(null), apply(undo(history)));
  const stepForward = () => (setEditingId(null), apply(redo(history)));

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (inField(e.target)) return;
      const ctrl = e.ctrlKey || e.metaKey;
      const key = e.key.toLowerCase();
      if (ctrl && key === "z" && !e.shiftKey) stepBack();
      else if (ctrl && (key === "y" || (key === "z" && e.shiftKey))) stepForward();
      else if ((e.key === "Delete" || e.key === "Backspace") && selection.length) change(deleteElements(deck, slide.id, selection));
      else if (e.key === "Escape") setSelection([]);
      else if (e.key === "Enter" && selected.length === 1 && selected[0].kind !== "image" && selected[0].kind !== "line") setEditingId(selected[0].id);
      else return;
      e.preventDefault();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  });

  const show = (id: string) => (setCurrentId(id), setSelection([]), setEditingId(null));
  const removeSlide = (id: string) => {
    const at = deck.slides.findIndex((s) => s.id === id);
    const next = deleteSlide(deck, id);
    change(next);
    if (id === slide.id) show((next.slides[at] ?? next.slides[next.slides.length - 1]).id);
  };

  return (
    <div className="flex h-full flex-col" data-testid="deck-editor">
      <Toolbar
        name={name}
        saveState={saveState}
        canUndo={history.undo.length > 0}
        canRedo={history.redo.length > 0}
        notesShown={notesShown}
        extra={extra}
        onBack={onBack}
        onRename={onRename}
        onUndo={stepBack}
        onRedo={stepForward}
        onText={() => insert(newTextBox(deck, layer), true)}
        onShape={(k) => insert(newShape(deck, layer, k))}
        onTable={() => insert(newTable(deck, layer), true)}
        onChart={() => insert(newChart(deck, layer, (n) => t("editor.series", { n })))}
        onTheme={(id) => change(setTheme(deck, builtInTheme(id) ?? deck.theme))}
        onNotes={() => setNotesShown(!notesShown)}
        onPresent={onPresent && ((how, fromCurrent) => onPresent(deck, fromCurrent ? slide.id : deck.slides[0].id, how))}
      />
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
          <Canvas deck={deck} slide={slide} selection={selection} editingId={editingId} onSelect={setSelection} onEdit={setEditingId} onCommit={change} />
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
        <aside className="w-64 shrink-0 overflow-y-auto border-l border-line p-2" aria-label={t("panel.title")}>
          <ObjectPanel deck={deck} slide={slide} selected={selected} onChange={change} />
        </aside>
        {side}
      </div>
    </div>
  );
}
