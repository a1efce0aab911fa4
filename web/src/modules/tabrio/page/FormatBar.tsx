// The format toolbar over the grid: font, colours, alignment, number formats, borders,
// merges, frozen panes, hidden rows and columns, and the commands that open a dialog
// (comment, conditional format, validation, chart).
import {
  AlignCenter,
  AlignLeft,
  AlignRight,
  Bold,
  ChartColumn,
  Eye,
  FlaskConical,
  EyeOff,
  Funnel,
  Highlighter,
  Italic,
  MessageSquare,
  Sheet,
  ShieldCheck,
  SquareCheck,
  TableCellsMerge,
  WrapText,
} from "lucide-react";
import { type ReactNode, memo } from "react";
import { useTranslation } from "react-i18next";
import type { CellMetadata } from "../api";
import type { NumberStyle, TextStyle } from "../settings/documents";
import type { NumberFormat } from "./cellFormat";
import type { SheetCommands } from "./sheetCommands";
import type { BorderMode, FreezeMode } from "./sheetActions";
import { type Selection, rectOf } from "./selection";
import type { WorkbookSession } from "./session";

export type SheetDialog = "comment" | "cond" | "validation" | "chart" | "scenarios" | "pivot";

const CURRENCIES = ["EUR", "USD", "GBP", "CHF", "CAD", "JPY"];

function Tool({ label, pressed, onClick, children }: { label: string; pressed?: boolean; onClick(): void; children: ReactNode }) {
  return (
    <button
      type="button"
      aria-label={label}
      title={label}
      aria-pressed={pressed}
      className={`rounded p-1 ${pressed ? "bg-accent/20 text-accent" : "text-ink hover:bg-page"}`}
      onMouseDown={(e) => e.preventDefault()}
      onClick={onClick}
    >
      {children}
    </button>
  );
}

const select = "h-7 max-w-28 shrink-0 rounded border border-line bg-page px-1 text-sm";

export interface FormatBarProps {
  /** The active cell's formatting and styles, and whether its row starts a merge and the sheet has a filter. */
  readonly meta: CellMetadata | undefined;
  readonly numberStyle: NumberStyle | undefined;
  readonly textStyle: TextStyle | undefined;
  readonly merged: boolean;
  readonly filtered: boolean;
  /** The selection a tool acts on, read when it is used: moving the selection alone does not draw the bar again. */
  selection(): Selection;
  readonly commands: SheetCommands;
  onDialog(d: SheetDialog): void;
}

/** The toolbar's props for the active cell of a session. */
export function formatBarLook(session: WorkbookSession, selection: Selection): Pick<FormatBarProps, "meta" | "numberStyle" | "textStyle" | "merged" | "filtered"> {
  const a = selection.active;
  const r = rectOf(selection);
  const key = `${a.row},${a.col}`;
  return {
    meta: session.formatAt(a.row, a.col),
    numberStyle: session.setting<Record<string, NumberStyle>>("number_styles")?.[key],
    textStyle: session.setting<Record<string, TextStyle>>("text_styles")?.[key],
    merged: session.setting<{ r1: number }[]>("merges")?.some((m) => m.r1 === r.r1) ?? false,
    filtered: session.setting("filter") !== null,
  };
}

// Drawn again only when what it shows changes: an edit of a cell's text leaves it as it was.
export const FormatBar = memo(function FormatBar({ meta, numberStyle, textStyle, merged, filtered, selection, commands, onDialog }: FormatBarProps) {
  const { t } = useTranslation("tabrio");
  const r = () => rectOf(selection());
  const format = meta?.number_format ?? "general";
  const decimals = numberStyle?.decimals ?? (format === "percent" ? 1 : format === "general" ? 0 : 2);

  return (
    <div role="toolbar" aria-label={t("format.toolbar")} className="flex shrink-0 items-center gap-1 overflow-x-auto border-b border-line bg-panel px-3 py-1 [scrollbar-width:none] [&::-webkit-scrollbar]:hidden">
      <Tool label={t("format.bold")} pressed={meta?.font_weight === "bold"} onClick={() => commands.format(r(), { font_weight: meta?.font_weight === "bold" ? null : "bold" })}>
        <Bold size={16} />
      </Tool>
      <Tool label={t("format.italic")} pressed={meta?.font_style === "italic"} onClick={() => commands.format(r(), { font_style: meta?.font_style === "italic" ? null : "italic" })}>
        <Italic size={16} />
      </Tool>
      <label className="flex items-center gap-0.5" title={t("format.color")}>
        <span className="text-sm font-semibold underline decoration-2" style={{ textDecorationColor: meta?.color_hex ?? undefined }}>
          A
        </span>
        <input type="color" aria-label={t("format.color")} className="h-6 w-6 cursor-pointer border-0 bg-transparent p-0" value={meta?.color_hex?.toLowerCase() ?? "#000000"} onChange={(e) => commands.format(r(), { color_hex: e.target.value, color_id: null })} />
      </label>
      <label className="flex items-center gap-0.5" title={t("format.fill")}>
        <Highlighter size={16} />
        <input type="color" aria-label={t("format.fill")} className="h-6 w-6 cursor-pointer border-0 bg-transparent p-0" value={meta?.bg_color_hex?.toLowerCase() ?? "#ffffff"} onChange={(e) => commands.format(r(), { bg_color_hex: e.target.value, bg_color_id: null })} />
      </label>
      <Tool label={t("format.clearColors")} onClick={() => commands.format(r(), { color_hex: null, color_id: null, bg_color_hex: null, bg_color_id: null })}>
        <span className="text-xs">∅</span>
      </Tool>
      <span className="mx-1 h-5 w-px bg-line" />
      {(["left", "center", "right"] as const).map((align) => (
        <Tool key={align} label={t(`format.align.${align}`)} pressed={meta?.text_align === align} onClick={() => commands.format(r(), { text_align: meta?.text_align === align ? null : align })}>
          {align === "left" ? <AlignLeft size={16} /> : align === "center" ? <AlignCenter size={16} /> : <AlignRight size={16} />}
        </Tool>
      ))}
      <Tool label={t("format.wrap")} pressed={textStyle?.wrap === true} onClick={() => commands.textStyle(r(), { wrap: textStyle?.wrap ? undefined : true })}>
        <WrapText size={16} />
      </Tool>
      <select aria-label={t("format.size")} className={select} value={textStyle?.size ?? 12} onChange={(e) => commands.textStyle(r(), { size: Number(e.target.value) === 12 ? undefined : Number(e.target.value) })}>
        {[8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36].map((s) => (
          <option key={s} value={s}>
            {s}
          </option>
        ))}
      </select>
      <span className="mx-1 h-5 w-px bg-line" />
      <select aria-label={t("format.number")} className={select} value={format} onChange={(e) => commands.format(r(), { number_format: e.target.value === "general" ? null : (e.target.value as NumberFormat) })}>
        {(["general", "number", "currency", "percent", "date"] as const).map((f) => (
          <option key={f} value={f}>
            {t(`format.numbers.${f}`)}
          </option>
        ))}
      </select>
      {format === "currency" && (
        <select aria-label={t("format.currency")} className={select} value={numberStyle?.currency ?? "EUR"} onChange={(e) => commands.numberStyle(r(), { currency: e.target.value === "EUR" ? undefined : e.target.value })}>
          {CURRENCIES.map((c) => (
            <option key={c}>{c}</option>
          ))}
        </select>
      )}
      <Tool label={t("format.lessDecimals")} onClick={() => commands.numberStyle(r(), { decimals: Math.max(0, decimals - 1) })}>
        <span className="text-xs">.0←</span>
      </Tool>
      <Tool label={t("format.moreDecimals")} onClick={() => commands.numberStyle(r(), { decimals: Math.min(10, decimals + 1) })}>
        <span className="text-xs">.00→</span>
      </Tool>
      <span className="mx-1 h-5 w-px bg-line" />
      <select aria-label={t("format.borders")} className={select} value="" onChange={(e) => e.target.value && commands.borders(r(), e.target.value as BorderMode)}>
        <option value="">{t("format.bordersMenu")}</option>
        {(["all", "outline", "top", "bottom", "left", "right", "none"] as const).map((m) => (
          <option key={m} value={m}>
            {t(`format.border.${m}`)}
          </option>
        ))}
      </select>
      <Tool label={t("format.merge")} pressed={merged} onClick={() => commands.merge(r())}>
        <TableCellsMerge size={16} />
      </Tool>
      <select aria-label={t("format.freeze")} className={select} value="" onChange={(e) => e.target.value && commands.freeze(e.target.value as FreezeMode, selection().active)}>
        <option value="">{t("format.freezeMenu")}</option>
        {(["row", "col", "selection", "none"] as const).map((m) => (
          <option key={m} value={m}>
            {t(`format.freezeModes.${m}`)}
          </option>
        ))}
      </select>
      <Tool label={t("format.hideRows")} onClick={() => commands.hide("row", r(), true)}>
        <EyeOff size={16} />
      </Tool>
      <Tool label={t("format.hideCols")} onClick={() => commands.hide("col", r(), true)}>
        <EyeOff size={16} className="rotate-90" />
      </Tool>
      <Tool label={t("format.unhide")} onClick={() => {
          const s = r();
          commands.unhideAll({ r1: Math.max(0, s.r1 - 1), r2: s.r2 + 1, c1: Math.max(0, s.c1 - 1), c2: s.c2 + 1 });
        }}>
        <Eye size={16} />
      </Tool>
      <span className="mx-1 h-5 w-px bg-line" />
      <Tool label={t("format.comment")} onClick={() => onDialog("comment")}>
        <MessageSquare size={16} />
      </Tool>
      <Tool label={t("format.checkbox")} onClick={() => commands.checkboxes(r())}>
        <SquareCheck size={16} />
      </Tool>
      <Tool label={t("format.filter")} pressed={filtered} onClick={() => commands.filter(r())}>
        <Funnel size={16} />
      </Tool>
      <Tool label={t("format.cond")} onClick={() => onDialog("cond")}>
        <span className="text-xs font-semibold">≥</span>
      </Tool>
      <Tool label={t("format.validation")} onClick={() => onDialog("validation")}>
        <ShieldCheck size={16} />
      </Tool>
      <Tool label={t("format.chart")} onClick={() => onDialog("chart")}>
        <ChartColumn size={16} />
      </Tool>
      <Tool label={t("format.scenarios")} onClick={() => onDialog("scenarios")}>
        <FlaskConical size={16} />
      </Tool>
      <Tool label={t("format.pivot")} onClick={() => onDialog("pivot")}>
        <Sheet size={16} />
      </Tool>
    </div>
  );
});
