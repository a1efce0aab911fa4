// The editor's toolbar: back, name, save state, undo and redo, the drawing tools, inserting,
// theme, zoom and notes. The page adds its own buttons at the end.
import { ArrowLeft, ChartColumn, ImagePlus, Palette, Play, Presentation, Scan, Shapes, Spline, StickyNote, Table, Type, MousePointer2, Redo2, Undo2, ZoomIn, ZoomOut } from "lucide-react";
import { useRef, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { SHAPE_KINDS } from "../model/types";
import { BUILT_IN_THEMES } from "../model/themes";
import type { SaveState } from "../page/deckSaver";
import { shapePath } from "../render/shapePath";
import type { Tool } from "./canvas/gestures";
import { IMAGE_TYPES } from "./images";
import { useEscapeCloses } from "./menus";

export interface ToolbarProps {
  readonly name: string;
  readonly saveState: SaveState;
  readonly canUndo: boolean;
  readonly canRedo: boolean;
  readonly notesShown: boolean;
  readonly tool: Tool;
  readonly extra?: ReactNode;
  onBack(): void;
  onRename(name: string): void;
  onUndo(): void;
  onRedo(): void;
  onTool(tool: Tool): void;
  onImage(file: File): void;
  onTable(): void;
  onChart(): void;
  onTheme(id: string): void;
  /** true zooms in, false out, null back to fit. */
  onZoom(up: boolean | null): void;
  onNotes(): void;
  /** The show from the first slide, or from this one with Shift; the desk from this one. */
  onPresent?(how: "show" | "desk", fromCurrent: boolean): void;
}

const tool = "rounded border border-line px-2 py-1 text-sm disabled:opacity-40 aria-pressed:bg-page aria-pressed:text-accent";
const LINE_TOOLS = [
  { key: "line", arrow: false, elbow: false },
  { key: "arrow", arrow: true, elbow: false },
  { key: "elbowLine", arrow: false, elbow: true },
  { key: "elbowArrow", arrow: true, elbow: true },
] as const;

export function Toolbar(p: ToolbarProps) {
  const { t } = useTranslation(["deckaro", "deckaro-shapes", "deckaro-present"]);
  const [menu, setMenu] = useState<"shapes" | "lines" | "theme" | null>(null);
  const picker = useRef<HTMLInputElement>(null);
  const stateClass = p.saveState === "error" ? "text-danger" : "text-muted";
  const toggle = (m: NonNullable<typeof menu>) => setMenu(menu === m ? null : m);
  useEscapeCloses(menu !== null, () => setMenu(null));
  return (
    <div className="flex flex-wrap items-center gap-1.5 border-b border-line p-2" role="toolbar" aria-label={t("editor.toolbar")}>
      <button type="button" className={tool} title={t("editor.back")} aria-label={t("editor.back")} onClick={p.onBack}><ArrowLeft size={16} aria-hidden /></button>
      <input aria-label={t("editor.name")} className="w-40 min-w-0 rounded border border-line bg-panel px-2 py-1" maxLength={200} value={p.name} onChange={(e) => p.onRename(e.target.value)} />
      <span role={p.saveState === "error" ? "alert" : "status"} data-testid="save-status" data-state={p.saveState} className={`whitespace-nowrap text-sm ${stateClass}`}>
        {t(`save.${p.saveState}`)}
      </span>
      <button type="button" className={tool} disabled={!p.canUndo} title={t("editor.undo")} aria-label={t("editor.undo")} onClick={p.onUndo}><Undo2 size={16} aria-hidden /></button>
      <button type="button" className={tool} disabled={!p.canRedo} title={t("editor.redo")} aria-label={t("editor.redo")} onClick={p.onRedo}><Redo2 size={16} aria-hidden /></button>
      <button type="button" className={tool} aria-pressed={p.tool.kind === "select"} title={t("editor.select")} aria-label={t("editor.select")} onClick={() => p.onTool({ kind: "select" })}><MousePointer2 size={16} aria-hidden /></button>
      <button type="button" className={tool} aria-pressed={p.tool.kind === "text"} title={t("editor.text")} aria-label={t("editor.text")} onClick={() => p.onTool({ kind: "text" })}><Type size={16} aria-hidden /></button>
      <div className="relative">
        <button type="button" className={tool} aria-pressed={p.tool.kind === "shape"} aria-expanded={menu === "shapes"} title={t("editor.shape")} aria-label={t("editor.shape")} onClick={() => toggle("shapes")}><Shapes size={16} aria-hidden /></button>
        {menu === "shapes" && (
          <div role="menu" className="absolute z-20 mt-1 grid w-64 grid-cols-2 gap-1 rounded border border-line bg-panel p-1 shadow">
            {SHAPE_KINDS.map((k) => (
              <button key={k} type="button" role="menuitem" className="flex items-center gap-1 text-left text-sm" onClick={() => (setMenu(null), p.onTool({ kind: "shape", shape: k }))}>
                <svg width={26} height={20} aria-hidden><path d={shapePath(k, 24, 18)} transform="translate(1 1)" fill="none" stroke="currentColor" /></svg>
                {t(`deckaro-shapes:${k}`)}
              </button>
            ))}
          </div>
        )}
      </div>
      <div className="relative">
        <button type="button" className={tool} aria-pressed={p.tool.kind === "line"} aria-expanded={menu === "lines"} title={t("editor.lineMenu")} aria-label={t("editor.lineMenu")} onClick={() => toggle("lines")}><Spline size={16} aria-hidden /></button>
        {menu === "lines" && (
          <div role="menu" className="absolute z-20 mt-1 flex w-64 flex-col gap-1 rounded border border-line bg-panel p-1 shadow">
            {LINE_TOOLS.map((l) => (
              <button key={l.key} type="button" role="menuitem" className="text-left text-sm" onClick={() => (setMenu(null), p.onTool({ kind: "line", arrow: l.arrow, elbow: l.elbow }))}>
                {t(`editor.lines.${l.key}`)}
              </button>
            ))}
            <p className="text-xs text-muted">{t("editor.lineHint")}</p>
          </div>
        )}
      </div>
      <button type="button" className={tool} title={t("editor.image")} aria-label={t("editor.image")} onClick={() => picker.current?.click()}><ImagePlus size={16} aria-hidden /></button>
      <input
        ref={picker}
        type="file"
        hidden
        data-testid="image-picker"
        accept={IMAGE_TYPES.join(",")}
        onChange={(e) => {
          const file = e.target.files?.[0];
          e.target.value = "";
          if (file) p.onImage(file);
        }}
      />
      <button type="button" className={tool} title={t("editor.table")} aria-label={t("editor.table")} onClick={p.onTable}><Table size={16} aria-hidden /></button>
      <button type="button" className={tool} title={t("editor.chart")} aria-label={t("editor.chart")} onClick={p.onChart}><ChartColumn size={16} aria-hidden /></button>
      <div className="relative">
        <button type="button" className={tool} aria-expanded={menu === "theme"} title={t("editor.theme")} aria-label={t("editor.theme")} onClick={() => toggle("theme")}><Palette size={16} aria-hidden /></button>
        {menu === "theme" && (
          <div role="menu" className="absolute z-20 mt-1 flex w-40 flex-col rounded border border-line bg-panel p-1 shadow">
            {BUILT_IN_THEMES.map((th) => (
              <button key={th.id} type="button" role="menuitem" className="text-left text-sm" onClick={() => (setMenu(null), p.onTheme(th.id))}>
                {t(`themes.${th.id}`)}
              </button>
            ))}
          </div>
        )}
      </div>
      <button type="button" className={tool} title={t("editor.zoomOut")} aria-label={t("editor.zoomOut")} onClick={() => p.onZoom(false)}><ZoomOut size={16} aria-hidden /></button>
      <button type="button" className={tool} title={t("editor.zoomFit")} aria-label={t("editor.zoomFit")} onClick={() => p.onZoom(null)}><Scan size={16} aria-hidden /></button>
      <button type="button" className={tool} title={t("editor.zoomIn")} aria-label={t("editor.zoomIn")} onClick={() => p.onZoom(true)}><ZoomIn size={16} aria-hidden /></button>
      <button type="button" className={tool} aria-pressed={p.notesShown} title={t("editor.notes")} aria-label={t("editor.notes")} onClick={p.onNotes}><StickyNote size={16} aria-hidden /></button>
      {p.onPresent && (
        <>
          <button type="button" className={`${tool} flex items-center gap-1 whitespace-nowrap`} onClick={(e) => p.onPresent!("show", e.shiftKey)}><Play size={16} aria-hidden />{t("deckaro-present:present")}</button>
          <button type="button" className={tool} title={t("deckaro-present:presenterView")} aria-label={t("deckaro-present:presenterView")} onClick={() => p.onPresent!("desk", true)}><Presentation size={16} aria-hidden /></button>
        </>
      )}
      {p.extra}
    </div>
  );
}
