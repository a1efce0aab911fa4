// Which items a link picker shows for a typed filter, and whether it offers to create one.

export interface Titled {
  readonly title: string;
}

export interface PickerRows<T extends Titled> {
  /** At most eight, in load order. */
  readonly shown: readonly T[];
  /** The trimmed filter, when no loaded item bears exactly that title: the picker offers to create it. */
  readonly creatable: string | null;
}

export const SHOWN_AT_MOST = 8;

export function pickerRows<T extends Titled>(items: readonly T[], filter: string): PickerRows<T> {
  const wanted = filter.trim();
  const needle = wanted.toLowerCase();
  const matching = needle === "" ? items : items.filter((item) => item.title.toLowerCase().includes(needle));
  // Every match is checked, not only the eight shown, so that an exact title never gets a twin.
  const exact = matching.some((item) => item.title.trim().toLowerCase() === needle);
  return { shown: matching.slice(0, SHOWN_AT_MOST), creatable: wanted === "" || exact ? null : wanted };
}
