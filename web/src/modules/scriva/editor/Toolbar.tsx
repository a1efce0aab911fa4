// The formatting buttons above the text; each runs one editor command and shows whether
// its format applies at the cursor.
import { memo, useCallback, useMemo, useRef, type ReactElement } from "react";
import { useTranslation } from "react-i18next";
import { BetweenHorizontalEnd, BetweenVerticalEnd, Bold, FoldVertical, Heading1, Heading2, ImagePlus, Italic, List, ListOrdered, PanelTop, Pilcrow, Quote, Redo2, Rows3, SeparatorHorizontal, Strikethrough, Superscript, Table, TableCellsMerge, TableCellsSplit, Trash2, Underline, Undo2 } from "lucide-react";
import { useStore } from "zustand";
import { WritingTaskButton } from "../../mindra";
import { promptText } from "../../../ui/promptText";
import { FORMATS, formatActive, insertFootnote, insertImage, selectedFootnote, type FormatName } from "./commands";
import { readImageFile } from "./images";
import type { LiveEditorStore } from "./liveEditor";

// The icons are made once: the bar is drawn again at every move of the cursor, and an
// unchanged icon is then left as it is.
const BUTTONS: readonly (readonly [FormatName, ReactElement])[] = [
  ["undo", <Undo2 className="h-4 w-4" />],
  ["redo", <Redo2 className="h-4 w-4" />],
  ["bold", <Bold className="h-4 w-4" />],
  ["italic", <Italic className="h-4 w-4" />],
  ["underline", <Underline className="h-4 w-4" />],
  ["paragraph", <Pilcrow className="h-4 w-4" />],
  ["heading1", <Heading1 className="h-4 w-4" />],
  ["heading2", <Heading2 className="h-4 w-4" />],
  ["bulletList", <List className="h-4 w-4" />],
  ["orderedList", <ListOrdered className="h-4 w-4" />],
  ["quote", <Quote className="h-4 w-4" />],
  ["strike", <Strikethrough className="h-4 w-4" />],
  ["table", <Table className="h-4 w-4" />],
  ["pageBreak", <SeparatorHorizontal className="h-4 w-4" />],
];
// Shown while the cursor is in a table.
const TABLE_BUTTONS: readonly (readonly [FormatName, ReactElement])[] = [
  ["addRow", <BetweenHorizontalEnd className="h-4 w-4" />],
  ["addColumn", <BetweenVerticalEnd className="h-4 w-4" />],
  ["deleteRow", <Rows3 className="h-4 w-4" />],
  ["deleteColumn", <FoldVertical className="h-4 w-4" />],
  ["mergeCells", <TableCellsMerge className="h-4 w-4" />],
  ["splitCell", <TableCellsSplit className="h-4 w-4" />],
  ["headerRow", <PanelTop className="h-4 w-4" />],
  ["deleteTable", <Trash2 className="h-4 w-4" />],
];
const IMAGE_ICON = <ImagePlus className="h-4 w-4" />;
const FOOTNOTE_ICON = <Superscript className="h-4 w-4" />;

/** The assistant's button reads the view when used: it has nothing to draw again with the bar. */
const AssistantButton = memo(WritingTaskButton);

/**
 * The bar follows the live editor on its own: a move of the cursor redraws it alone. The
 * view is read when a button is used, so its mounting, before the first frame, redraws none.
 */
export function Toolbar({ live, editable, onImageFailure }: { live: LiveEditorStore; editable: boolean; onImageFailure(error: unknown): void }) {
  const { t } = useTranslation("scriva");
  // Looked up once per language, not at each move of the cursor.
  const labels = useMemo(
    () => ({
      bar: t("editor.toolbar.label"),
      image: t("editor.toolbar.image"),
      footnote: t("editor.toolbar.footnote"),
      formats: Object.fromEntries([...BUTTONS, ...TABLE_BUTTONS].map(([name]) => [name, t(`editor.toolbar.${name}`)])) as Record<FormatName, string>,
    }),
    [t],
  );
  const state = useStore(live, (editor) => editor.state);
  const fileInput = useRef<HTMLInputElement>(null);
  const current = useRef({ live, editable });
  current.current = { live, editable };
  const editingView = useCallback(() => (current.current.editable ? current.current.live.getState().view : null), []);

  const run = (name: FormatName) => {
    const view = editingView();
    if (!view) return;
    FORMATS[name](view.state, view.dispatch, view);
    view.focus();
  };

  // A new note, or the selected note's new text, asked for in the shell's prompt.
  const writeFootnote = async () => {
    const view = editingView();
    if (!view) return;
    const current = selectedFootnote(view.state)?.textContent;
    const text = await promptText({ title: labels.footnote, message: current === undefined ? t("editor.footnote.new") : t("editor.footnote.edit", { text: current }) });
    if (text === null || view.isDestroyed) return;
    insertFootnote(text)(view.state, view.dispatch);
    view.focus();
  };

  const insertChosen = async (files: FileList | null) => {
    const file = files?.[0];
    const view = editingView();
    if (!file || !view) return;
    try {
      const src = await readImageFile(file);
      // The document may have been closed or replaced while the file was read.
      if (view.isDestroyed) return;
      insertImage(src, file.name)(view.state, view.dispatch);
      view.focus();
    } catch (error) {
      onImageFailure(error);
    }
  };

  return (
    <div role="toolbar" aria-label={labels.bar} className="flex flex-wrap items-center gap-1 border-b border-line bg-panel px-4 py-1">
      {[...BUTTONS, ...(editable && FORMATS.deleteTable(state) ? TABLE_BUTTONS : [])].map(([name, icon]) => {
        const enabled = FORMATS[name](state);
        const pressed = formatActive(state, name);
        const label = labels.formats[name];
        return (
          <button
            key={name}
            type="button"
            aria-label={label}
            title={label}
            aria-pressed={pressed}
            disabled={!enabled}
            // Keeps the selection in the text while the button is pressed.
            onMouseDown={(event) => event.preventDefault()}
            onClick={() => run(name)}
            className="rounded p-1.5 text-ink hover:bg-page disabled:text-ink/40 aria-pressed:bg-page aria-pressed:text-accent"
          >
            {icon}
          </button>
        );
      })}
      <button
        type="button"
        aria-label={labels.image}
        title={labels.image}
        disabled={!editable}
        onMouseDown={(event) => event.preventDefault()}
        onClick={() => fileInput.current?.click()}
        className="rounded p-1.5 text-ink hover:bg-page disabled:text-ink/40"
      >
        {IMAGE_ICON}
      </button>
      <button
        type="button"
        aria-label={labels.footnote}
        title={labels.footnote}
        disabled={!editable || !insertFootnote("")(state)}
        aria-pressed={selectedFootnote(state) !== null}
        onMouseDown={(event) => event.preventDefault()}
        onClick={() => void writeFootnote()}
        className="rounded p-1.5 text-ink hover:bg-page disabled:text-ink/40 aria-pressed:bg-page aria-pressed:text-accent"
      >
        {FOOTNOTE_ICON}
      </button>
      <AssistantButton editorView={editingView} disabled={!editable} />
      <input
        ref={fileInput}
        type="file"
        accept="image/*"
        hidden
        data-testid="image-file"
        onChange={(event) => {
          void insertChosen(event.target.files);
          event.target.value = "";
        }}
      />
    </div>
  );
}
