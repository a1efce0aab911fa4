// The version model that documents, workbooks and decks share: the kinds of a version and
// the summary of one owner's versions.

/** "auto" is taken by the program, "manual" (a milestone) by the user, "variant" for an audience. */
export type SnapshotKind = "auto" | "manual" | "variant";

/**
 * One owner's versions in figures, under the owner's id member (`document_id`, …): `versions`
 * leaves variants out, `milestones` counts the manual ones, `last_at` counts every version.
 */
export type SnapshotSummary<OwnerKey extends string> = { readonly [Key in OwnerKey]: string } & {
  readonly versions: number;
  readonly milestones: number;
  readonly variants: number;
  readonly last_milestone: string | null;
  readonly last_at: number;
};
