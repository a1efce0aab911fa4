// All catalogue lines, family by family, in the order the formula bar lists them.
import type { Category } from "../catalogue";
import { CONDITIONAL_ROWS } from "./conditional";
import { DATE_ROWS } from "./date";
import { FINANCIAL_ROWS } from "./financial";
import { LOGICAL_ROWS } from "./logical";
import { LOOKUP_ROWS } from "./lookup";
import { MATH_ROWS } from "./math";
import type { FamilyRow, RowExtra } from "./row";
import { STATS_ROWS } from "./stats";
import { TEXT_ROWS } from "./text";

export type CatalogueRow = readonly [name: string, category: Category, signature: string, description: string, example: string, extra?: RowExtra];

const FAMILIES: readonly (readonly [Category, readonly FamilyRow[]])[] = [
  ["math", MATH_ROWS],
  ["logical", LOGICAL_ROWS],
  ["text", TEXT_ROWS],
  ["lookup", LOOKUP_ROWS],
  ["conditional", CONDITIONAL_ROWS],
  ["date", DATE_ROWS],
  ["stats", STATS_ROWS],
  ["financial", FINANCIAL_ROWS],
];

export const CATALOGUE_DATA: readonly CatalogueRow[] = FAMILIES.flatMap(([category, rows]) =>
  rows.map(([name, signature, description, example, extra]): CatalogueRow => [name, category, signature, description, example, extra]),
);
