// The edit mode of the document's slides: the canvas over the current slide and the panel
// of shapes, styles, stacking, alignment, groups, animation, master and notes. Every change
// goes through the editor state's one entry point.
import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { Button } from "../../../ui/controls";
import { chooseFile, readBinaryFile } from "../../../ipc/dialog";
import { ConfirmClear } from "./ConfirmClear";
import type { MasterId } from "../api";
import { addShapeOnTop, clearSlide, deleteConnector, deleteShapes, duplicateShape, group, IMAGE_EXTENSIONS, imageMediaType, MAX_IMAGE_BYTES, restack, textTypedInPlace, ungroup, updateShape } from "./editing";
import { canRedo, canUndo, changeMasterShapes, changeSlide, chooseMaster, finishMasterEditing, onOverlaySaveFailure, redoOverlays, resetMaster, startMasterEditing, undoOverlays, useOverlayEditor } from "./editorStore";
import { currentOverlay } from "./history";
import { fontStack } from "./geometry";
import { decorationsInForce, MASTER_IDS, newOverlayShape, PALETTE_KINDS, randomShapeId, slideOverlay, type OverlayShape, type OverlayShapeKind, type SlideOverlay } from "./model";
import { AnimationOrderList } from "./AnimationOrderList";
import { ConnectorPanel } from "./ConnectorPanel";
import { EditingArea, type ViewControls } from "./EditingArea";
import { OverlayCanvas } from "./OverlayCanvas";
import { PANEL_BUTTON as button } from "./panelStyle";
import { ShapePanel } from "./ShapePanel";

export interface OverlayEditorProps {
  readonly slideIndex: number;
  readonly slideCount: number;
  /** The slide's own title and text, drawn under the canvas. */
  readonly slide: ReactNode;
  /** The theme's background (six hex digits): the veil over the slide's text while the master is edited. */
  readonly veil?: string;
  onSlideIndex(index: number): void;
}

const GRID_STEPS = [1, 2.5, 5, 10] as const;

const inField = (target: EventTarget | null) => target instanceof HTMLElement && (target.isContentEditable || ["INPUT", "TEXTAREA", "SELECT"].includes(target.tagName));

export function OverlayEditor({ slideIndex, slideCount, slide, veil = "FFFFFF", onSlideIndex }: OverlayEditorProps) {
  const { t, i18n } = useTranslation("deckaro-overlays");
  const history = useOverlayEditor((s) => s.history);
  const masterEditing = useOverlayEditor((s) => s.masterEditing);
  const state = currentOverlay(history);
  const [selection, setSelection] = useState<readonly string[]>([]);
  const [snap, setSnap] = useState(true);
  const [step, setStep] = useState<number>(2.5);
  const [gridShown, setGridShown] = useState(true);
  const [preview, setPreview] = useState<{ shapeId: string; counter: number } | null>(null);
  const [confirmingClear, setConfirmingClear] = useState(false);
  const [tool, setTool] = useState<"select" | "connector">("select");
  const [connectorId, setConnectorId] = useState<string | null>(null);
  const [editingText, setEditingText] = useState<string | null>(null);
  const [viewControls, setViewControls] = useState<ViewControls | null>(null);
  const onControls = useCallback((controls: ViewControls) => setViewControls(controls), []);
  const overlay: SlideOverlay = masterEditing ? { shapes: state.masterShapes ?? [], connectors: [] } : slideOverlay(state, slideIndex);
  const selected = overlay.shapes.find((s) => s.id === selection[0]) ?? null;
  const connector = overlay.connectors.find((c) => c.id === connectorId) ?? null;

  useEffect(() => onOverlaySaveFailure((detail) => toast.error(t("saveFailed", { detail }))), [t]);
  useEffect(() => (setSelection([]), setConnectorId(null), setEditingText(null)), [slideIndex, masterEditing, tool]);
  const textShape = overlay.shapes.find((s) => s.id === editingText) ?? null;
  const commitText = (typed: string) => {
    if (!textShape) return;
    setEditingText(null);
    const patchText = textTypedInPlace(textShape, typed);
    if (patchText) change(updateShape(overlay, textShape.id, patchText));
  };

  const insertImage = async () => {
    try {
      const path = await chooseFile([{ name: t("image.filter"), extensions: IMAGE_EXTENSIONS }]);
      if (path === null) return;
      const bytes = await readBinaryFile(path);
      if (bytes.length > MAX_IMAGE_BYTES) return void toast.error(t("image.tooLarge", { max: 5 }));
      let binary = "";
      for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      const shape = { ...newOverlayShape("image"), imageData: `data:${imageMediaType(path)};base64,${btoa(binary)}` };
      change(addShapeOnTop(overlay, shape));
      setSelection([shape.id]);
      toast.success(t("image.inserted"));
    } catch {
      toast.error(t("image.failed"));
    }
  };

  const change = (next: SlideOverlay) => {
    if (next === overlay) return;
    if (masterEditing) changeMasterShapes(() => next.shapes);
    else changeSlide(slideIndex, () => next);
  };
  const add = (kind: OverlayShapeKind) => {
    const shape = newOverlayShape(kind);
    change(addShapeOnTop(overlay, shape));
    setSelection([shape.id]);
    toast.success(t("added", { shape: t(`shapes.${kind}`) }));
  };
  const removeSelection = () => (change(deleteShapes(overlay, selection)), setSelection([]));
  const clipboard = useRef<OverlayShape | null>(null);
  const duplicate = (id: string) => {
    const made = duplicateShape(overlay, id);
    change(made.overlay);
    if (made.copy) setSelection([made.copy.id]);
  };
  const paste = (shape: OverlayShape) => {
    const copy = { ...shape, id: randomShapeId(), x: Math.min(95, shape.x + 3), y: Math.min(95, shape.y + 3) };
    change(addShapeOnTop(overlay, copy));
    setSelection([copy.id]);
  };

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (inField(event.target)) return;
      const ctrl = event.ctrlKey || event.metaKey;
      const key = event.key.toLowerCase();
      if (ctrl && key === "z" && !event.shiftKey) undoOverlays();
      else if (ctrl && (key === "y" || (key === "z" && event.shiftKey))) redoOverlays();
      else if ((event.key === "Delete" || event.key === "Backspace") && selection.length) removeSelection();
      else if ((event.key === "Delete" || event.key === "Backspace") && connector) (change(deleteConnector(overlay, connector.id)), setConnectorId(null));
      else if (ctrl && key === "d" && selected) duplicate(selected.id);
      else if (ctrl && key === "c" && selected) clipboard.current = selected;
      else if (ctrl && key === "v" && clipboard.current) paste(clipboard.current);
      else if (ctrl && event.key === "]" && selected) change(restack(overlay, selected.id, event.shiftKey ? "front" : "forward"));
      else if (ctrl && event.key === "[" && selected) change(restack(overlay, selected.id, event.shiftKey ? "back" : "backward"));
      else if (ctrl && key === "0" && viewControls) viewControls.fit();
      else if (ctrl && key === "1" && viewControls) viewControls.actualSize();
      else if (ctrl && (key === "+" || key === "=") && viewControls) viewControls.zoomBy(1.25);
      else if (ctrl && key === "-" && viewControls) viewControls.zoomBy(1 / 1.25);
      else if (ctrl && key === "g" && event.shiftKey) setGridShown((shown) => !shown);
      else if (ctrl && key === "g" && event.altKey) change(ungroup(overlay, selection));
      else if (ctrl && key === "g" && !event.shiftKey) change(group(overlay, selection));
      else return;
      event.preventDefault();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  });

  const masterName = (id: MasterId) => t(`master.names.${id}`);
  return (
    <div className="flex min-h-0 flex-1 gap-3" data-testid="overlay-editor">
      <div className="flex min-w-0 flex-1 flex-col gap-2">
        <div className="flex flex-wrap items-center gap-2">
          <button type="button" className={button} disabled={masterEditing || slideIndex === 0} onClick={() => onSlideIndex(slideIndex - 1)}>{t("editor.previous")}</button>
          <span className="whitespace-nowrap text-sm">{t("editor.counter", { current: slideIndex + 1, total: slideCount })}</span>
          <button type="button" className={button} disabled={masterEditing || slideIndex >= slideCount - 1} onClick={() => onSlideIndex(slideIndex + 1)}>{t("editor.next")}</button>
          <button type="button" className={button} disabled={!canUndo()} onClick={undoOverlays}>{t("editor.undo")}</button>
          <button type="button" className={button} disabled={!canRedo()} onClick={redoOverlays}>{t("editor.redo")}</button>
          {!masterEditing && (
            <button type="button" className={button} aria-pressed={tool === "connector"} onClick={() => setTool(tool === "connector" ? "select" : "connector")}>{t("editor.connector")}</button>
          )}
          {viewControls && (
            <span className="flex items-center gap-1" role="group" aria-label={t("editor.zoomBar")}>
              <button type="button" className={button} aria-label={t("editor.zoomOut")} onClick={() => viewControls.zoomBy(1 / 1.25)}>−</button>
              <button type="button" className={`${button} whitespace-nowrap`} data-testid="overlay-zoom" onClick={viewControls.actualSize}>{t("editor.zoom", { pct: Math.round(viewControls.zoom * 100) })}</button>
              <button type="button" className={button} aria-label={t("editor.zoomIn")} onClick={() => viewControls.zoomBy(1.25)}>+</button>
              <button type="button" className={button} onClick={viewControls.fit}>{t("editor.fit")}</button>
            </span>
          )}
          <label className="ml-auto flex items-center gap-1 text-sm">
            <input type="checkbox" checked={snap} onChange={(e) => setSnap(e.target.checked)} />
            {t("editor.snap")}
          </label>
          <select aria-label={t("editor.gridStep")} className="rounded border border-line bg-panel text-sm" value={step} disabled={!snap} onChange={(e) => setStep(Number(e.target.value))}>
            {GRID_STEPS.map((value) => <option key={value} value={value}>{t("editor.gridStepValue", { step: value.toLocaleString(i18n.language) })}</option>)}
          </select>
          <button type="button" className={button} aria-pressed={gridShown} onClick={() => setGridShown(!gridShown)}>{t("editor.grid")}</button>
        </div>
        {masterEditing && (
          <div role="status" className="flex items-center gap-2 rounded border border-line px-2 py-1 text-sm">
            {t("master.banner")}
            <button type="button" className={button} onClick={resetMaster}>{t("master.reset")}</button>
            <button type="button" className={button} onClick={finishMasterEditing}>{t("master.finish")}</button>
          </div>
        )}
        <EditingArea onControls={onControls}>
          {(scale) => (
            <>
              <div className="pointer-events-none absolute inset-0">{slide}</div>
              {masterEditing && <div className="pointer-events-none absolute inset-0" data-testid="master-veil" style={{ background: `#${veil}`, opacity: 0.55 }} />}
              <OverlayCanvas overlay={overlay} decorations={masterEditing ? [] : decorationsInForce(state)} selection={selection} snapStep={snap ? step : null} gridShown={gridShown} preview={preview} tool={masterEditing ? "select" : tool} selectedConnector={connectorId} onSelectConnector={setConnectorId} onSelect={setSelection} onEditText={setEditingText} onChange={change} handleScale={scale} />
              {textShape && (
                <textarea
                  autoFocus
                  aria-label={t("editor.text")}
                  data-testid="overlay-text-in-place"
                  defaultValue={textShape.text ?? ""}
                  onFocus={(e) => e.target.select()}
                  onBlur={(e) => commitText(e.target.value)}
                  onKeyDown={(e) => e.key === "Escape" && (e.preventDefault(), commitText(e.currentTarget.value))}
                  className="absolute resize-none border border-accent bg-transparent text-center outline-none"
                  style={{
                    left: `${textShape.x}%`,
                    top: `${textShape.y}%`,
                    width: `${textShape.width}%`,
                    height: `${textShape.height}%`,
                    fontFamily: fontStack(textShape.fontFamily),
                    transform: textShape.rotation ? `rotate(${textShape.rotation}deg)` : undefined,
                  }}
                />
              )}
            </>
          )}
        </EditingArea>
      </div>
      <aside className="flex w-72 shrink-0 flex-col gap-3 overflow-y-auto text-sm" aria-label={t("editor.title")}>
        <section aria-label={t("editor.palette")} className="grid grid-cols-3 gap-1">
          {PALETTE_KINDS.filter((k) => k !== "image").map((kind) => (
            <button key={kind} type="button" className={button} onClick={() => add(kind)}>{t(`shapes.${kind}`)}</button>
          ))}
          <button type="button" className={button} onClick={() => void insertImage()}>{t("shapes.image")}</button>
        </section>
        {connector && <ConnectorPanel overlay={overlay} connector={connector} onChange={change} onDeleted={() => setConnectorId(null)} />}
        {selected && (
          <ShapePanel overlay={overlay} selected={selected} selection={selection} masterEditing={masterEditing} onChange={change} onDuplicate={duplicate} onDelete={removeSelection} onPreview={() => setPreview((p) => ({ shapeId: selected.id, counter: (p?.counter ?? 0) + 1 }))} />
        )}
        {!masterEditing && <AnimationOrderList overlay={overlay} onChange={change} />}
        <section className="flex flex-col gap-1">
          <label className="flex items-center gap-2">
            {t("master.label")}
            <select
              className="rounded border border-line bg-panel"
              value={state.masterId ?? ""}
              onChange={(e) => {
                const id = (e.target.value || null) as MasterId | null;
                chooseMaster(id);
                if (id) toast.success(t("master.applied", { name: masterName(id) }));
              }}
            >
              <option value="">{t("master.none")}</option>
              {MASTER_IDS.filter((id) => id !== "blank").map((id) => <option key={id} value={id}>{masterName(id)}</option>)}
            </select>
          </label>
          {!masterEditing && <button type="button" className={button} onClick={startMasterEditing}>{t("master.edit")}</button>}
        </section>
        {!masterEditing && (
          <section className="flex flex-col gap-1">
            <h3 className="font-semibold">{t("notes.title")}</h3>
            <label className="flex flex-col gap-1">
              {t("notes.slide", { n: slideIndex + 1 })}
              <textarea className="h-24 rounded border border-line bg-panel p-1" placeholder={t("notes.placeholder")} value={overlay.notes ?? ""} onChange={(e) => change({ ...overlay, notes: e.target.value })} />
            </label>
            <span className="text-muted">{t("notes.count", { count: (overlay.notes ?? "").length })}</span>
            <Button variant="danger" onClick={() => setConfirmingClear(true)}>{t("editor.clear")}</Button>
          </section>
        )}
      </aside>
      {confirmingClear && (
        <ConfirmClear
          onAnswer={(yes) => {
            setConfirmingClear(false);
            if (yes) (change(clearSlide(overlay)), toast.success(t("editor.cleared")));
          }}
        />
      )}
    </div>
  );
}
