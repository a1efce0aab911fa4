// The text runs of a page: each text-showing operator of its content, in content order, with
// where it starts and ends on the displayed page and where each of its glyphs lies. They tell
// which operators drew a passage, so that the passage can be taken out of the written file.
import type { PDFPageProxy } from "pdfjs-dist/legacy/build/pdf.mjs";
import type { FontFamily, Rotation } from "../model/types";
import { loadPdfJs } from "./pdfjs";

type Matrix = readonly [number, number, number, number, number, number];
type Point = readonly [number, number];

const IDENTITY: Matrix = [1, 0, 0, 1, 0, 0];
const MAX_OPERATORS = 200_000;

export function multiply(m: Matrix, n: Matrix): Matrix {
  return [
    m[0] * n[0] + m[1] * n[2],
    m[0] * n[1] + m[1] * n[3],
    m[2] * n[0] + m[3] * n[2],
    m[2] * n[1] + m[3] * n[3],
    m[4] * n[0] + m[5] * n[2] + n[4],
    m[4] * n[1] + m[5] * n[3] + n[5],
  ];
}

const apply = (m: Matrix, x: number, y: number): Point => [m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]];

export interface GlyphSpan {
  readonly start: Point;
  readonly end: Point;
  /** The TJ shift (thousandths of the size) that moves as far as the glyph does. */
  readonly shift: number;
}

export interface TextRun {
  /** Null inside form objects, and for vertical fonts. */
  readonly ordinal: number | null;
  readonly start: Point;
  readonly end: Point;
  /** The text's height on the displayed page, and the upward unit vector. */
  readonly height: number;
  readonly up: Point;
  readonly invisible: boolean;
  readonly color: string;
  readonly font: FontFamily;
  readonly bold: boolean;
  readonly italic: boolean;
  readonly glyphs: readonly GlyphSpan[];
}

export interface PageRuns {
  readonly runs: readonly TextRun[];
  /** Text-showing operators outside form objects, counted in content order. */
  readonly count: number;
}

interface FontInfo {
  name?: string;
  fallbackName?: string;
  bold?: boolean;
  italic?: boolean;
  black?: boolean;
  vertical?: boolean;
  fontMatrix?: number[];
}

const SERIF = /times|georgia|garamond|cambria|palatino|bookman|century|minion|didot|baskerville|charter|roman|serif/;

export function fontGuess(font: FontInfo | null): { font: FontFamily; bold: boolean; italic: boolean } {
  const name = (font?.name ?? "").toLowerCase();
  const family: FontFamily = /courier|mono|consol|menlo/.test(name)
    ? "mono"
    : (SERIF.test(name) && !name.includes("sans")) || (!name && font?.fallbackName === "serif")
      ? "serif"
      : "sans";
  const bold = font?.bold === true || font?.black === true || /bold|black|heavy|semibold|demi/.test(name);
  const italic = font?.italic === true || /italic|oblique/.test(name);
  return { font: family, bold, italic };
}

interface State {
  ctm: Matrix;
  font: FontInfo | null;
  size: number;
  charSpacing: number;
  wordSpacing: number;
  hScale: number;
  leading: number;
  rise: number;
  mode: number;
  color: string;
}

interface Glyph {
  width?: number;
  isSpace?: boolean;
}

/** The page's runs on its display turned by `rotation` more than its own; empty (count -1) on any failure. */
export async function pageRuns(page: PDFPageProxy, userRotation: Rotation): Promise<PageRuns> {
  try {
    return await walk(page, userRotation);
  } catch {
    return { runs: [], count: -1 };
  }
}

async function walk(page: PDFPageProxy, userRotation: Rotation): Promise<PageRuns> {
  const { OPS, AnnotationMode } = await loadPdfJs();
  const list = await page.getOperatorList({ annotationMode: AnnotationMode.DISABLE });
  const view = page.getViewport({ scale: 1, rotation: (page.rotate + userRotation) % 360 }).transform as unknown as Matrix;
  let state: State = { ctm: IDENTITY, font: null, size: 0, charSpacing: 0, wordSpacing: 0, hScale: 1, leading: 0, rise: 0, mode: 0, color: "#000000" };
  const saved: State[] = [];
  let formDepth = 0;
  let tm: Matrix = IDENTITY;
  let tlm: Matrix = IDENTITY;
  const runs: TextRun[] = [];
  let count = 0;
  const moveText = (x: number, y: number) => {
    tlm = multiply([1, 0, 0, 1, x, y], tlm);
    tm = tlm;
  };
  const { fnArray, argsArray } = list;
  for (let i = 0; i < fnArray.length; i++) {
    const fn = fnArray[i];
    const args = argsArray[i] as unknown[] | null;
    switch (fn) {
      case OPS.save:
        saved.push({ ...state });
        break;
      case OPS.restore:
        state = saved.pop() ?? state;
        break;
      case OPS.transform:
        state.ctm = multiply(args as unknown as Matrix, state.ctm);
        break;
      case OPS.paintFormXObjectBegin:
        saved.push({ ...state });
        formDepth++;
        if (args?.[0]) state.ctm = multiply(Array.from(args[0] as ArrayLike<number>) as unknown as Matrix, state.ctm);
        break;
      case OPS.paintFormXObjectEnd:
        state = saved.pop() ?? state;
        formDepth = Math.max(0, formDepth - 1);
        break;
      case OPS.beginText:
        tm = tlm = IDENTITY;
        break;
      case OPS.setTextMatrix:
        tm = tlm = Array.from(args?.[0] as ArrayLike<number>) as unknown as Matrix;
        break;
      case OPS.moveText:
        moveText(args![0] as number, args![1] as number);
        break;
      case OPS.setLeadingMoveText:
        state.leading = -(args![1] as number);
        moveText(args![0] as number, args![1] as number);
        break;
      case OPS.nextLine:
        moveText(0, -state.leading);
        break;
      case OPS.setCharSpacing:
        state.charSpacing = args![0] as number;
        break;
      case OPS.setWordSpacing:
        state.wordSpacing = args![0] as number;
        break;
      case OPS.setHScale:
        state.hScale = (args![0] as number) / 100;
        break;
      case OPS.setLeading:
        state.leading = args![0] as number;
        break;
      case OPS.setTextRise:
        state.rise = args![0] as number;
        break;
      case OPS.setTextRenderingMode:
        state.mode = args![0] as number;
        break;
      case OPS.setFillRGBColor:
        if (typeof args?.[0] === "string") state.color = args[0].toLowerCase();
        break;
      case OPS.setFont: {
        state.size = args![1] as number;
        try {
          state.font = page.commonObjs.get(args![0] as string) as FontInfo;
        } catch {
          state.font = null;
        }
        break;
      }
      case OPS.showText: {
        const inForm = formDepth > 0;
        const ordinal = inForm ? null : count++;
        if (count > MAX_OPERATORS) return { runs: [], count: -1 };
        const vertical = state.font?.vertical === true;
        const [run, after] = showText(state, tm, view, args![0] as (Glyph | number | null)[], vertical ? null : ordinal);
        tm = after;
        runs.push(run);
        break;
      }
      default:
        break;
    }
  }
  return { runs, count };
}

function showText(state: State, tm: Matrix, view: Matrix, items: (Glyph | number | null)[], ordinal: number | null): [TextRun, Matrix] {
  const fontScale = state.font?.fontMatrix?.[0] ?? 0.001;
  const size = state.size;
  const toDisplay = (m: Matrix, x: number, y: number) => apply(view, ...apply(multiply(m, state.ctm), x, y));
  const startTm = tm;
  const glyphs: GlyphSpan[] = [];
  for (const item of items) {
    if (typeof item === "number") {
      tm = multiply([1, 0, 0, 1, ((-item / 1000) * size) * state.hScale, 0], tm);
      continue;
    }
    if (!item) continue;
    const advance = (item.width ?? 0) * fontScale * size + state.charSpacing + (item.isSpace ? state.wordSpacing : 0);
    const before = toDisplay(tm, 0, state.rise);
    tm = multiply([1, 0, 0, 1, advance * state.hScale, 0], tm);
    glyphs.push({ start: before, end: toDisplay(tm, 0, state.rise), shift: size !== 0 ? (-advance * 1000) / size : 0 });
  }
  const origin = toDisplay(startTm, 0, state.rise);
  const top = toDisplay(startTm, 0, state.rise + size);
  const up: Point = [top[0] - origin[0], top[1] - origin[1]];
  const height = Math.hypot(up[0], up[1]);
  const run: TextRun = {
    ordinal,
    start: origin,
    end: toDisplay(tm, 0, state.rise),
    height,
    up: height > 0 ? [up[0] / height, up[1] / height] : [0, -1],
    invisible: state.mode === 3,
    color: state.color,
    ...fontGuess(state.font),
    glyphs,
  };
  return [run, tm];
}
