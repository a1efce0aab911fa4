// A version as the shared versions panel lists it, whatever it belongs to (document,
// workbook or deck).
export type VersionKind = "auto" | "manual" | "variant";

export interface VersionRow {
  readonly id: string;
  /** Time in ms. */
  readonly at: number;
  readonly kind: VersionKind;
  readonly label: string | null;
  /** What changed since the previous version, or null. */
  readonly detail: string | null;
}
