// Cells on their way from the page to the writer's worker, a slice at a time: positions in typed
// arrays, texts joined into one string (one text crosses faster than thousands), and the values
// the page's engine already computed, so that the worker need not compute the book again.
import type { Value } from "../../../formula";
import { type Computed, type ExportCell, computedOf } from "./writeWorkbook";

/** Values by kind, a number's in `numbers` and a text's or an error code's among the joined `texts`, each ending where `ends` says. */
export interface SliceValues {
  readonly kinds: Uint8Array;
  readonly numbers: Float64Array;
  readonly texts: string;
  readonly ends: Int32Array;
}

export interface CellSlice {
  readonly sheet: number;
  readonly rows: Int32Array;
  readonly cols: Int32Array;
  readonly texts: string;
  readonly ends: Int32Array;
  /** The cells' values, where the page had them; a cell of kind UNKNOWN is computed by the worker. */
  readonly values?: SliceValues;
}

const UNKNOWN = 0;
const NUMBER = 1;
const TEXT = 2;
const TRUE = 3;
const FALSE = 4;
const EMPTY = 5;
const ERROR = 6;

/** Texts joined, with where each ends. */
function joined(texts: readonly string[]): { texts: string; ends: Int32Array } {
  const ends = new Int32Array(texts.length);
  let at = 0;
  for (let i = 0; i < texts.length; i++) ends[i] = at += texts[i]!.length;
  return { texts: texts.join(""), ends };
}

/** Gathers the cells of one sheet into slices of at most `size` cells, with their values or without. */
export class SliceBuilder {
  private readonly rows: Int32Array;
  private readonly cols: Int32Array;
  private readonly kinds: Uint8Array | null;
  private readonly numbers: Float64Array | null;
  private texts: string[] = [];
  private valueTexts: string[] = [];

  constructor(
    private readonly sheet: number,
    readonly size: number,
    withValues: boolean,
  ) {
    this.rows = new Int32Array(size);
    this.cols = new Int32Array(size);
    this.kinds = withValues ? new Uint8Array(size) : null;
    this.numbers = withValues ? new Float64Array(size) : null;
  }

  get length(): number {
    return this.texts.length;
  }

  /** Adds a cell; `value` is what the engine holds for it, undefined where it holds nothing yet. */
  add(row: number, col: number, text: string, value?: Value): void {
    const i = this.texts.length;
    this.rows[i] = row;
    this.cols[i] = col;
    this.texts.push(text);
    if (this.kinds) this.kinds[i] = value === undefined ? UNKNOWN : this.putValue(i, computedOf(value));
  }

  private putValue(i: number, { v, error }: Computed): number {
    if (error !== undefined) {
      this.valueTexts.push(error);
      return ERROR;
    }
    if (typeof v === "number") {
      this.numbers![i] = v;
      return NUMBER;
    }
    if (typeof v === "string") {
      this.valueTexts.push(v);
      return TEXT;
    }
    if (typeof v === "boolean") return v ? TRUE : FALSE;
    return EMPTY;
  }

  /** The slice of the cells added since the last, which start a new one. */
  take(): CellSlice {
    const n = this.texts.length;
    const slice: CellSlice = {
      sheet: this.sheet,
      rows: this.rows.slice(0, n),
      cols: this.cols.slice(0, n),
      ...joined(this.texts),
      ...(this.kinds ? { values: { kinds: this.kinds.slice(0, n), numbers: this.numbers!.slice(0, n), ...joined(this.valueTexts) } } : {}),
    };
    this.texts = [];
    this.valueTexts = [];
    return slice;
  }
}

/** The buffers of a slice, handed over rather than copied. */
export const sliceBuffers = (s: CellSlice): Transferable[] => [s.rows.buffer, s.cols.buffer, s.ends.buffer, ...(s.values ? [s.values.kinds.buffer, s.values.numbers.buffer, s.values.ends.buffer] : [])];

const KNOWN: readonly (Computed | undefined)[] = [undefined, undefined, undefined, { v: true }, { v: false }, { v: null }];

/** Appends the cells of a slice to `into`, each with its value where the slice carries one. */
export function sliceCells(s: CellSlice, into: ExportCell[]): void {
  const values = s.values;
  // The next value text: its index among them and where it starts.
  let nextText = 0;
  let textFrom = 0;
  for (let i = 0, from = 0; i < s.ends.length; from = s.ends[i++]!) {
    const text = s.texts.slice(from, s.ends[i]);
    let computed: Computed | undefined;
    if (values) {
      const kind = values.kinds[i]!;
      if (kind === NUMBER) computed = { v: values.numbers[i]! };
      else if (kind === TEXT || kind === ERROR) {
        const end = values.ends[nextText++]!;
        const t = values.texts.slice(textFrom, end);
        textFrom = end;
        computed = kind === TEXT ? { v: t } : { v: null, error: t };
      } else computed = KNOWN[kind];
    }
    into.push({ row: s.rows[i]!, col: s.cols[i]!, text, computed });
  }
}
