// The toolbar of an open document: close, name, undo and redo, the tools and their colours,
// the panels, copying the pages' text, zoom and saving.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { Bot, Highlighter, MessageSquare, MousePointer2, Pen, PenLine, Redo2, Save, Signature, TextCursor, Type, Undo2, Eraser, X, ZoomIn, ZoomOut } from "lucide-react";
import { LIMITS } from "../model/types";
import { HIGHLIGHT_COLORS, TEXT_COLORS, ZOOM_STEPS, changeQuietly, chooseTool, redo, setPageState, undo, usePdfPage, type Panel, type SignatureStamp, type Tool } from "../store";
import { saveDocument } from "./actions";
import { copyPagesText, copyText, highlightPicked } from "./textActions";
import { SearchBox } from "./SearchBox";
import { SignatureDialog } from "./SignatureDialog";
import { IconButton } from "./widgets";

const TOOLS: readonly { tool: Tool; icon: React.ReactNode }[] = [
  { tool: "select", icon: <MousePointer2 size={16} /> },
  { tool: "pick", icon: <TextCursor size={16} /> },
  { tool: "fix", icon: <PenLine size={16} /> },
  { tool: "text", icon: <Type size={16} /> },
  { tool: "comment", icon: <MessageSquare size={16} /> },
  { tool: "highlight", icon: <Highlighter size={16} /> },
  { tool: "cover", icon: <Eraser size={16} /> },
  { tool: "draw", icon: <Pen size={16} /> },
];

const PANEL = "rounded px-2 py-1 text-sm hover:bg-line/50 aria-pressed:bg-accent/20 aria-pressed:text-accent";

function colorsFor(tool: Tool): readonly string[] {
  if (tool === "highlight") return HIGHLIGHT_COLORS;
  if (tool === "text") return TEXT_COLORS;
  if (tool === "draw" || tool === "pick") return [...HIGHLIGHT_COLORS, ...TEXT_COLORS];
  return [];
}

export function Toolbar({ onClose }: { onClose(): void }) {
  const { t } = useTranslation("pdf");
  const name = usePdfPage((s) => s.doc?.name ?? "");
  const tool = usePdfPage((s) => s.tool);
  const color = usePdfPage((s) => s.color);
  const textSize = usePdfPage((s) => s.textSize);
  const zoom = usePdfPage((s) => s.zoom);
  const panel = usePdfPage((s) => s.panel);
  const busy = usePdfPage((s) => s.busy);
  const picked = usePdfPage((s) => s.picked);
  const signature = usePdfPage((s) => s.signature);
  const canUndo = usePdfPage((s) => s.history.past.length > 0);
  const canRedo = usePdfPage((s) => s.history.future.length > 0);
  const [signing, setSigning] = useState(false);

  const zoomBy = (step: number) => {
    const at = ZOOM_STEPS.indexOf(zoom as (typeof ZOOM_STEPS)[number]);
    setPageState({ zoom: ZOOM_STEPS[Math.min(ZOOM_STEPS.length - 1, Math.max(0, at + step))] });
  };
  const togglePanel = (next: Panel) => setPageState({ panel: panel === next ? null : next });
  const chosen = (stamp: SignatureStamp) => {
    setSigning(false);
    setPageState({ signature: stamp });
    chooseTool("stamp");
    toast.info(t("signature.place"));
  };

  return (
    <div className="flex flex-wrap items-center gap-1 border-b border-line bg-panel px-2 py-1" role="toolbar" aria-label={t("toolbar.label")}>
      <IconButton label={t("toolbar.close")} icon={<X size={16} />} onClick={onClose} testId="pdf-close" />
      <input
        aria-label={t("toolbar.name")}
        className="w-48 rounded border border-line bg-transparent px-2 py-1 text-sm"
        value={name}
        maxLength={LIMITS.nameLength}
        onChange={(event) => {
          const value = event.currentTarget.value;
          changeQuietly((doc) => ({ ...doc, name: value }));
        }}
      />
      <IconButton label={t("toolbar.undo")} icon={<Undo2 size={16} />} onClick={undo} disabled={!canUndo} testId="pdf-undo" />
      <IconButton label={t("toolbar.redo")} icon={<Redo2 size={16} />} onClick={redo} disabled={!canRedo} testId="pdf-redo" />
      <span className="mx-1 h-6 w-px bg-line" />
      {TOOLS.map(({ tool: each, icon }) => (
        <IconButton key={each} label={t(`tools.${each}`)} icon={icon} pressed={tool === each} onClick={() => chooseTool(each)} testId={`pdf-tool-${each}`} />
      ))}
      <button
        type="button"
        data-testid="pdf-sign"
        aria-pressed={tool === "stamp"}
        title={t("tools.sign")}
        className={`flex items-center gap-1 rounded px-2 py-1 text-sm hover:bg-line/50 ${tool === "stamp" ? "bg-accent/20 text-accent" : ""}`}
        onClick={() => (signature ? (chooseTool("stamp"), toast.info(t("signature.place"))) : setSigning(true))}
        onDoubleClick={() => setSigning(true)}
      >
        <Signature size={16} />
        {t("tools.sign")}
      </button>
      {picked && (
        <span className="flex items-center gap-1 text-sm" data-testid="pdf-pick-bar">
          {t("pick.count", { count: picked.text.length })}
          <button type="button" className="rounded border border-line px-2" onClick={() => void copyText(t, picked.text)}>
            {t("pick.copy")}
          </button>
          <button type="button" className="rounded border border-line px-2" onClick={highlightPicked}>
            {t("pick.highlight")}
          </button>
        </span>
      )}
      {colorsFor(tool).map((each) => (
        <button
          key={each}
          type="button"
          aria-label={each}
          aria-pressed={color === each}
          className={`h-5 w-5 rounded-full border ${color === each ? "ring-2 ring-accent" : "border-line"}`}
          style={{ background: each }}
          onClick={() => setPageState({ color: each })}
        />
      ))}
      {tool === "text" && (
        <input
          type="number"
          aria-label={t("toolbar.textSize")}
          className="w-14 rounded border border-line bg-transparent px-1 text-sm"
          min={6}
          max={72}
          value={textSize}
          onChange={(event) => setPageState({ textSize: Math.min(72, Math.max(6, Number(event.currentTarget.value) || 12)) })}
        />
      )}
      <span className="mx-1 h-6 w-px bg-line" />
      <button type="button" className={PANEL} aria-pressed={panel === "form"} onClick={() => togglePanel("form")}>{t("panels.form")}</button>
      <button type="button" className={PANEL} aria-pressed={panel === "bookmarks"} onClick={() => togglePanel("bookmarks")}>{t("panels.bookmarks")}</button>
      <button type="button" className={PANEL} aria-pressed={panel === "properties"} data-testid="pdf-panel-properties" onClick={() => togglePanel("properties")}>
        {t("panels.properties")}
      </button>
      <IconButton label={t("panels.assistant")} icon={<Bot size={16} />} pressed={panel === "assistant"} onClick={() => togglePanel("assistant")} testId="pdf-panel-assistant" />
      <SearchBox />
      <button type="button" className="rounded px-2 py-1 text-sm hover:bg-line/50" disabled={busy} onClick={() => void copyPagesText(t)}>
        {t("toolbar.copyPages")}
      </button>
      <span className="mx-1 h-6 w-px bg-line" />
      <IconButton label={t("toolbar.zoomOut")} icon={<ZoomOut size={16} />} onClick={() => zoomBy(-1)} />
      <span className="w-12 text-center text-sm" data-testid="pdf-zoom">{Math.round(zoom * 100)} %</span>
      <IconButton label={t("toolbar.zoomIn")} icon={<ZoomIn size={16} />} onClick={() => zoomBy(1)} />
      <button
        type="button"
        data-testid="pdf-save"
        className="ml-auto flex items-center gap-1 rounded bg-accent px-3 py-1 text-sm text-white disabled:opacity-50"
        disabled={busy}
        onClick={() => void saveDocument(t)}
      >
        <Save size={16} />
        {t("toolbar.saveAs")}
      </button>
      {busy && <span className="sr-only" role="status">{t("busy")}</span>}
      {signing && <SignatureDialog onChosen={chosen} onClose={() => setSigning(false)} />}
    </div>
  );
}
