// The values a formula computes with. Dates are plain numbers (days since 1970-01-01 UTC), so
// there is no date kind; arrays hold scalars only, which keeps "nested array" out of the types.

export const ERROR_CODES = ["#REF!", "#N/A", "#DIV/0!", "#VALUE!", "#NAME?", "#NUM!", "#NULL!", "#SPILL!"] as const;

/** One of the eight error codes a formula can produce. */
export type ErrorCode = (typeof ERROR_CODES)[number];

/** An error result: the code shown in the cell and an English explanation shown on demand. */
export interface ErrorValue {
  readonly kind: "error";
  readonly code: ErrorCode;
  readonly detail: string;
}

/** A measured number with its absolute uncertainty (never negative). */
export interface UncertainValue {
  readonly kind: "uncertain";
  readonly value: number;
  readonly uncertainty: number;
}

export type Scalar = null | number | string | boolean | ErrorValue | UncertainValue;

/** A rectangle of scalars in row-major order. */
export interface ArrayValue {
  readonly kind: "array";
  readonly rows: number;
  readonly cols: number;
  readonly values: readonly Scalar[];
}

export type Value = Scalar | ArrayValue;

export function errorValue(code: ErrorCode, detail: string): ErrorValue {
  return { kind: "error", code, detail };
}

export function uncertain(value: number, uncertainty: number): UncertainValue {
  return { kind: "uncertain", value, uncertainty: Math.abs(uncertainty) };
}

export function arrayOf(rows: number, cols: number, values: readonly Scalar[]): ArrayValue {
  return { kind: "array", rows, cols, values };
}

/** A one-column array: the shape a list without a recorded shape takes. */
export function column(values: readonly Scalar[]): ArrayValue {
  return { kind: "array", rows: values.length, cols: 1, values };
}

export function isError(v: Value): v is ErrorValue {
  return v !== null && typeof v === "object" && v.kind === "error";
}

export function isUncertain(v: Value): v is UncertainValue {
  return v !== null && typeof v === "object" && v.kind === "uncertain";
}

export function isArray(v: Value): v is ArrayValue {
  return v !== null && typeof v === "object" && v.kind === "array";
}

/** NaN is no value of the language: a computation that makes one fails instead. */
export function holdsNaN(v: Value): boolean {
  if (typeof v === "number") return Number.isNaN(v);
  if (v === null || typeof v !== "object") return false;
  if (v.kind === "uncertain") return Number.isNaN(v.value) || Number.isNaN(v.uncertainty);
  return v.kind === "array" && v.values.some((e) => holdsNaN(e));
}

export function isErrorCode(text: string): text is ErrorCode {
  return (ERROR_CODES as readonly string[]).includes(text);
}

export function assertNever(x: never): never {
  throw new Error(`unexpected variant: ${JSON.stringify(x)}`);
}
