// One catalogue line as written in the family lists: name, compact signature, French
// description, one example, and optional extras.
export interface RowExtra {
  /** Name of the published function followed; null when there is none. Defaults to the name. */
  readonly excel?: string | null;
  readonly interpretation?: string;
  readonly slug?: string;
  readonly minArgs?: number;
  readonly maxArgs?: number;
}

export type FamilyRow = readonly [name: string, signature: string, description: string, example: string, extra?: RowExtra];
