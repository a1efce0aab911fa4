// The dashboards' commands: read-only SQL over sources the page sends or names (inline
// tables, CSV and Parquet files), a source's description, the sample data set, and the
// stored dashboards. Every failure is a `BiError`.
import { errorFamily, type KindOf } from "../../ipc/errors";
import { invoke, invokeCreate } from "../../ipc/invoke";

/** `SessionRequired` carries no message; every other kind a text. */
export const BI_ERRORS = errorFamily([
  "SessionRequired",
  "InvalidInput",
  "NotFound",
  "PathNotAllowed",
  "Query",
  "Timeout",
  "DatabaseError",
  "Internal",
]);
export type BiErrorKind = KindOf<typeof BI_ERRORS>;

/** One source, a table named `name` in the query: sent inline, or a file the user granted. */
export type BiSource =
  | { readonly kind: "inline"; readonly name: string; readonly columns: readonly string[]; readonly rows: readonly (readonly unknown[])[] }
  | { readonly kind: "csv"; readonly name: string; readonly path: string }
  | { readonly kind: "parquet"; readonly name: string; readonly path: string };

export interface BiQueryInput {
  readonly sql: string;
  readonly sources?: readonly BiSource[];
  /** Absent or null: 5,000. */
  readonly max_rows?: number | null;
}

export interface BiColumn {
  readonly name: string;
  readonly data_type: string;
}

export interface BiQueryResult {
  readonly columns: BiColumn[];
  readonly rows: unknown[][];
  readonly row_count: number;
  /** Rows were left out by the row cap or the size budget. */
  readonly truncated: boolean;
  readonly duration_ms: number;
}

export interface BiSourceDescription {
  readonly name: string;
  readonly columns: BiColumn[];
  readonly row_count: number;
  /** At most 20 rows. */
  readonly preview_rows: unknown[][];
}

export interface BiSampleResult {
  readonly dir: string;
  readonly sales_csv: string;
  readonly products_parquet: string;
  readonly sales_rows: number;
  readonly products_rows: number;
}

/** A stored dashboard; `definition_json` is the page's JSON text, kept as sent. */
export interface BiDashboard {
  readonly id: string;
  readonly name: string;
  readonly definition_json: string;
  readonly created_at: number;
  readonly updated_at: number;
}

export interface BiDashboardInput {
  readonly name: string;
  readonly definition_json: string;
}

/** Absent or null leaves that member unchanged. */
export interface BiDashboardPatch {
  readonly name?: string | null;
  readonly definition_json?: string | null;
}

export const runQuery = (input: BiQueryInput) => invoke<BiQueryResult>("cmd_bi_query", { input });

export const describeSource = (source: BiSource) => invoke<BiSourceDescription>("cmd_bi_describe_source", { source });

/** Writes the sample CSV and Parquet files into the program's sample folder. */
export const createSample = () => invoke<BiSampleResult>("cmd_bi_create_sample");

/** The live dashboards, most recently changed first. */
export const listDashboards = () => invoke<BiDashboard[]>("cmd_bi_list_dashboards");

export const getDashboard = (id: string) => invoke<BiDashboard | null>("cmd_bi_get_dashboard", { id });

export const createDashboard = (input: BiDashboardInput) => invokeCreate<BiDashboard>("cmd_bi_create_dashboard", { input });

export const updateDashboard = (id: string, patch: BiDashboardPatch) => invoke<BiDashboard>("cmd_bi_update_dashboard", { id, patch });

export const deleteDashboard = (id: string) => invoke<null>("cmd_bi_delete_dashboard", { id });

/** A file chosen in the open dialog becomes readable by the sources' file check. */
export { grantFileAccess } from "../../app/api";
