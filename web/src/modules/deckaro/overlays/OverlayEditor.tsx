// The edit mode of the document's slides: the canvas over the current slide and the panel
// of shapes, styles, stacking, alignment, groups, animation, master and notes. Every change
// goes through the editor state's one entry point.
import { useEffect, useRef, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { Button } from "../../../ui/controls";
import type { MasterId } from "../api";
import { addShapeOnTop, align, animationOrder, clearSlide, deleteConnector, deleteShapes, distribute, duplicateShape, group, imageMediaType, MAX_IMAGE_BYTES, moveAnimation, readHexColor, removeAnimation, restack, setAnimationEffect, textTypedInPlace, ungroup, updateConnector, updateShape, type Stacking } from "./editing";
import { canRedo, canUndo, changeMasterShapes, changeSlide, chooseMaster, finishMasterEditing, onOverlaySaveFailure, redoOverlays, resetMaster, startMasterEditing, undoOverlays, useOverlayEditor } from "./editorStore";
import { currentOverlay } from "./history";
import { contrastColor, FONT_KEYS, fontStack } from "./geometry";
import { ANIMATION_EFFECTS, decorationsInForce, MASTER_IDS, newOverlayShape, PALETTE_KINDS, randomShapeId, slideOverlay, type AnimationEffect, type AnimationTrigger, type OverlayConnector, type OverlayShape, type StrokeStyle, type OverlayShapeKind, type SlideOverlay } from "./model";
import { OverlayCanvas } from "./OverlayCanvas";

export interface OverlayEditorProps {
  readonly slideIndex: number;
  readonly slideCount: number;
  /** The slide's own title and text, drawn under the canvas. */
  readonly slide: ReactNode;
  onSlideIndex(index: number): void;
}

const button = "rounded border border-line px-2 py-1 text-sm disabled:opacity-40";
const inField = (target: EventTarget | null) => target instanceof HTMLElement && (target.isContentEditable || ["INPUT", "TEXTAREA", "SELECT"].includes(target.tagName));

function ColorField({ label, value, onChange }: { label: string; value: string; onChange(hex: string): void }) {
  const [text, setText] = useState(value);
  useEffect(() => setText(value), [value]);
  const commit = () => {
    const hex = readHexColor(text);
    if (hex) onChange(hex);
    else setText(value);
  };
  return (
    <label className="flex items-center gap-2 text-sm">
      {label}
      <input className="w-24 rounded border border-line bg-panel px-1 font-mono" value={text} onChange={(e) => setText(e.target.value)} onBlur={commit} onKeyDown={(e) => e.key === "Enter" && commit()} />
      <input type="color" aria-label={label} value={`#${value}`} onChange={(e) => onChange(e.target.value.slice(1).toUpperCase())} />
    </label>
  );
}

export function OverlayEditor({ slideIndex, slideCount, slide, onSlideIndex }: OverlayEditorProps) {
  const { t } = useTranslation("deckaro-overlays");
  const history = useOverlayEditor((s) => s.history);
  const masterEditing = useOverlayEditor((s) => s.masterEditing);
  const state = currentOverlay(history);
  const [selection, setSelection] = useState<readonly string[]>([]);
  const [snap, setSnap] = useState(true);
  const [tool, setTool] = useState<"select" | "connector">("select");
  const [connectorId, setConnectorId] = useState<string | null>(null);
  const imageInput = useRef<HTMLInputElement>(null);
  const [editingText, setEditingText] = useState<string | null>(null);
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

  const insertImage = async (file: File | undefined) => {
    if (!file) return;
    if (file.size > MAX_IMAGE_BYTES) return void toast.error(t("image.tooLarge", { max: 5 }));
    try {
      const bytes = new Uint8Array(await file.arrayBuffer());
      let binary = "";
      for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      const shape = { ...newOverlayShape("image"), imageData: `data:${imageMediaType(file.name)};base64,${btoa(binary)}` };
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
  const patch = (p: Partial<OverlayShape>) => selected && change(updateShape(overlay, selected.id, p, selection));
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
        <div className="flex items-center gap-2">
          <button type="button" className={button} disabled={masterEditing || slideIndex === 0} onClick={() => onSlideIndex(slideIndex - 1)}>{t("editor.previous")}</button>
          <span className="text-sm">{t("editor.counter", { current: slideIndex + 1, total: slideCount })}</span>
          <button type="button" className={button} disabled={masterEditing || slideIndex >= slideCount - 1} onClick={() => onSlideIndex(slideIndex + 1)}>{t("editor.next")}</button>
          <button type="button" className={button} disabled={!canUndo()} onClick={undoOverlays}>{t("editor.undo")}</button>
          <button type="button" className={button} disabled={!canRedo()} onClick={redoOverlays}>{t("editor.redo")}</button>
          {!masterEditing && (
            <button type="button" className={button} aria-pressed={tool === "connector"} onClick={() => setTool(tool === "connector" ? "select" : "connector")}>{t("editor.connector")}</button>
          )}
          <label className="ml-auto flex items-center gap-1 text-sm">
            <input type="checkbox" checked={snap} onChange={(e) => setSnap(e.target.checked)} />
            {t("editor.snap")}
          </label>
        </div>
        {masterEditing && (
          <div role="status" className="flex items-center gap-2 rounded border border-line px-2 py-1 text-sm">
            {t("master.banner")}
            <button type="button" className={button} onClick={resetMaster}>{t("master.reset")}</button>
            <button type="button" className={button} onClick={finishMasterEditing}>{t("master.finish")}</button>
          </div>
        )}
        <div className="relative w-full" style={{ aspectRatio: "16 / 9" }}>
          <div className="pointer-events-none absolute inset-0">{slide}</div>
          <OverlayCanvas overlay={overlay} decorations={masterEditing ? [] : decorationsInForce(state)} selection={selection} snapStep={snap ? 2.5 : null} tool={masterEditing ? "select" : tool} selectedConnector={connectorId} onSelectConnector={setConnectorId} onSelect={setSelection} onEditText={setEditingText} onChange={change} />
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
        </div>
      </div>
      <aside className="flex w-72 shrink-0 flex-col gap-3 overflow-y-auto text-sm" aria-label={t("editor.title")}>
        <section aria-label={t("editor.palette")} className="grid grid-cols-3 gap-1">
          {PALETTE_KINDS.filter((k) => k !== "image").map((kind) => (
            <button key={kind} type="button" className={button} onClick={() => add(kind)}>{t(`shapes.${kind}`)}</button>
          ))}
          <button type="button" className={button} onClick={() => imageInput.current?.click()}>{t("shapes.image")}</button>
          <input ref={imageInput} type="file" hidden accept=".png,.jpg,.jpeg,.gif,.webp,.svg" data-testid="overlay-image-file" onChange={(e) => (void insertImage(e.target.files?.[0]), (e.target.value = ""))} />
        </section>
        {connector && (
          <section className="flex flex-col gap-2" data-testid="connector-inspector">
            <ColorField label={t("editor.stroke")} value={connector.strokeColor} onChange={(strokeColor) => change(updateConnector(overlay, connector.id, { strokeColor }))} />
            <select aria-label={t("connector.style")} className="rounded border border-line bg-panel" value={connector.style} onChange={(e) => change(updateConnector(overlay, connector.id, { style: e.target.value as OverlayConnector["style"] }))}>
              {(["line", "arrow", "doubleArrow"] as const).map((style) => <option key={style} value={style}>{t(`connector.styles.${style}`)}</option>)}
            </select>
            <select aria-label={t("connector.routing")} className="rounded border border-line bg-panel" value={connector.routing ?? "straight"} onChange={(e) => change(updateConnector(overlay, connector.id, { routing: e.target.value === "elbow" ? "elbow" : undefined }))}>
              <option value="straight">{t("connector.straight")}</option>
              <option value="elbow">{t("connector.elbow")}</option>
            </select>
            <label className="flex flex-col gap-1">
              {t("connector.label")}
              <input className="rounded border border-line bg-panel px-1" value={connector.label ?? ""} onChange={(e) => change(updateConnector(overlay, connector.id, { label: e.target.value || undefined }))} />
            </label>
            <button type="button" className={button} onClick={() => (change(deleteConnector(overlay, connector.id)), setConnectorId(null))}>{t("editor.delete")}</button>
          </section>
        )}
        {selected && (
          <section className="flex flex-col gap-2" data-testid="overlay-inspector">
            <ColorField label={t("editor.fill")} value={selected.fillColor} onChange={(fillColor) => patch({ fillColor })} />
            <ColorField label={t("editor.stroke")} value={selected.strokeColor} onChange={(strokeColor) => patch({ strokeColor })} />
            <label className="flex items-center gap-2">
              {t("editor.strokeWidth")}
              <input type="number" className="w-20 rounded border border-line bg-panel px-1" min={0} max={8} step={0.5} value={Math.round(selected.strokeWidth * 9.6 * 10) / 10} onChange={(e) => patch({ strokeWidth: Math.min(8, Math.max(0, Number(e.target.value) || 0)) / 9.6 })} />
            </label>
            <label className="flex items-center gap-2">
              {t("editor.strokeStyle")}
              <select className="rounded border border-line bg-panel" value={selected.strokeStyle ?? "solid"} onChange={(e) => patch({ strokeStyle: e.target.value === "solid" ? undefined : (e.target.value as StrokeStyle) })}>
                {(["solid", "dashed", "dotted"] as const).map((style) => <option key={style} value={style}>{t(`editor.strokeStyles.${style}`)}</option>)}
              </select>
            </label>
            <label className="flex items-center gap-2">
              {t("editor.rotation")}
              <input type="range" min={-180} max={180} step={1} value={selected.rotation ?? 0} onChange={(e) => patch({ rotation: Number(e.target.value) || undefined })} />
              <button type="button" className={button} onClick={() => patch({ rotation: undefined })}>{t("editor.resetRotation")}</button>
            </label>
            <label className="flex items-center gap-2">
              {t("editor.font")}
              <select className="rounded border border-line bg-panel" value={selected.fontFamily ?? "default"} onChange={(e) => patch({ fontFamily: e.target.value })}>
                {FONT_KEYS.map((font) => <option key={font} value={font}>{font}</option>)}
              </select>
            </label>
            <ColorField label={t("editor.textColor")} value={selected.textColor || contrastColor(selected.fillColor)} onChange={(textColor) => patch({ textColor })} />
            <label className="flex flex-col gap-1">
              {t("editor.text")}
              <textarea className="rounded border border-line bg-panel p-1" value={selected.text ?? ""} onChange={(e) => patch({ text: e.target.value || undefined })} />
            </label>
            <label className="flex items-center gap-2"><input type="checkbox" checked={!!selected.shadow} onChange={(e) => patch({ shadow: e.target.checked || undefined })} />{t("editor.shadow")}</label>
            <label className="flex items-center gap-2"><input type="checkbox" checked={!!selected.locked} onChange={(e) => patch({ locked: e.target.checked || undefined })} />{t("editor.locked")}</label>
            <div className="flex flex-wrap gap-1">
              {(["front", "forward", "backward", "back"] as Stacking[]).map((how) => (
                <button key={how} type="button" className={button} onClick={() => change(restack(overlay, selected.id, how))}>{t(`editor.${how}`)}</button>
              ))}
              <button type="button" className={button} onClick={() => duplicate(selected.id)}>{t("editor.duplicate")}</button>
              <button type="button" className={button} disabled={!!selected.locked} onClick={removeSelection}>{t("editor.delete")}</button>
            </div>
            {selection.length >= 2 && (
              <div className="flex flex-wrap gap-1">
                <button type="button" className={button} onClick={() => change(align(overlay, selection, "left"))}>{t("editor.alignLeft")}</button>
                <button type="button" className={button} onClick={() => change(align(overlay, selection, "center"))}>{t("editor.alignCenter")}</button>
                <button type="button" className={button} onClick={() => change(align(overlay, selection, "right"))}>{t("editor.alignRight")}</button>
                <button type="button" className={button} disabled={selection.length < 3} onClick={() => change(distribute(overlay, selection, "x"))}>{t("editor.distributeX")}</button>
                <button type="button" className={button} disabled={selection.length < 3} onClick={() => change(distribute(overlay, selection, "y"))}>{t("editor.distributeY")}</button>
                <button type="button" className={button} onClick={() => (change(group(overlay, selection)), toast.success(t("editor.grouped", { count: selection.length })))}>{t("editor.group")}</button>
              </div>
            )}
            {selected.groupId && <button type="button" className={button} onClick={() => (change(ungroup(overlay, selection)), toast.success(t("editor.ungrouped")))}>{t("editor.ungroup")}</button>}
            {!masterEditing && selected.animation && (
              <div className="flex flex-wrap items-center gap-2">
                <select aria-label={t("editor.trigger")} className="rounded border border-line bg-panel" value={selected.animation.trigger} onChange={(e) => patch({ animation: { ...selected.animation!, trigger: e.target.value as AnimationTrigger } })}>
                  {(["on-click", "after-previous", "with-previous"] as const).map((trigger) => <option key={trigger} value={trigger}>{t(`triggers.${trigger}`)}</option>)}
                </select>
                <label className="flex items-center gap-1">{t("editor.duration")}<input type="number" className="w-16 rounded border border-line bg-panel px-1" min={0.2} max={2} step={0.1} value={selected.animation.duration} onChange={(e) => patch({ animation: { ...selected.animation!, duration: Math.min(2, Math.max(0.2, Number(e.target.value) || 0.4)) } })} /></label>
                <label className="flex items-center gap-1">{t("editor.delay")}<input type="number" className="w-16 rounded border border-line bg-panel px-1" min={0} max={5} step={0.1} value={selected.animation.delay} onChange={(e) => patch({ animation: { ...selected.animation!, delay: Math.min(5, Math.max(0, Number(e.target.value) || 0)) } })} /></label>
              </div>
            )}
            {!masterEditing && (
              <label className="flex items-center gap-2">
                {t("editor.animation")}
                <select className="rounded border border-line bg-panel" value={selected.animation?.effect ?? "none"} onChange={(e) => change(setAnimationEffect(overlay, selected.id, e.target.value as AnimationEffect))}>
                  {ANIMATION_EFFECTS.map((effect) => <option key={effect} value={effect}>{t(`effects.${effect}`)}</option>)}
                </select>
              </label>
            )}
          </section>
        )}
        {!masterEditing && animationOrder(overlay).length > 0 && (
          <section className="flex flex-col gap-1" aria-label={t("animations.title")}>
            <h3 className="font-semibold">{t("animations.title")}</h3>
            <ol className="flex flex-col gap-1">
              {animationOrder(overlay).map((shape, rank, all) => (
                <li key={shape.id} className="flex items-center gap-1">
                  <span className="w-5">{rank + 1}</span>
                  <span className="min-w-0 flex-1 truncate">{t(`shapes.${shape.type}`)}{shape.text ? ` · ${shape.text}` : ""} — {t(`effects.${shape.animation!.effect}`)}</span>
                  <button type="button" className={button} aria-label={t("animations.up")} disabled={rank === 0} onClick={() => change(moveAnimation(overlay, shape.id, -1))}>↑</button>
                  <button type="button" className={button} aria-label={t("animations.down")} disabled={rank === all.length - 1} onClick={() => change(moveAnimation(overlay, shape.id, 1))}>↓</button>
                  <button type="button" className={button} aria-label={t("animations.remove")} onClick={() => change(removeAnimation(overlay, shape.id))}>×</button>
                </li>
              ))}
            </ol>
          </section>
        )}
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
            <Button variant="danger" onClick={() => window.confirm(t("editor.confirmClear")) && (change(clearSlide(overlay)), toast.success(t("editor.cleared")))}>{t("editor.clear")}</Button>
          </section>
        )}
      </aside>
    </div>
  );
}
