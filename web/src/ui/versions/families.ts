// Lists of documents grouped into families: an item derived from another listed item (its
// origin chain followed at most 20 steps) is shown right under it with its audience.
export interface LineageLink {
  readonly originId: string;
  readonly audience: string;
}

export interface FamilyRow<T> {
  readonly item: T;
  /** The audience of a derived item shown under its ancestor, else null. */
  readonly audience: string | null;
  /** How many items are shown under a top-level item. */
  readonly derived: number;
}

export function organiseFamilies<T extends { id: string }>(items: readonly T[], lineage: ReadonlyMap<string, LineageLink>): FamilyRow<T>[] {
  const listed = new Map(items.map((i) => [i.id, i]));
  const rootOf = (id: string): string | null => {
    let current = lineage.get(id);
    for (let step = 0; current && step < 20; step++) {
      if (listed.has(current.originId)) {
        const further = lineage.get(current.originId);
        if (!further || !listed.has(further.originId)) return current.originId;
      }
      current = lineage.get(current.originId);
    }
    return null;
  };
  const children = new Map<string, T[]>();
  const tops: T[] = [];
  for (const item of items) {
    const root = rootOf(item.id);
    if (root === null || root === item.id) tops.push(item);
    else children.set(root, [...(children.get(root) ?? []), item]);
  }
  const out: FamilyRow<T>[] = [];
  for (const top of tops) {
    const under = children.get(top.id) ?? [];
    out.push({ item: top, audience: null, derived: under.length });
    for (const child of under) out.push({ item: child, audience: lineage.get(child.id)?.audience ?? null, derived: 0 });
  }
  return out;
}
