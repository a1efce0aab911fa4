// The wire form in which every back-end failure reaches the page, the error families the
// commands answer (each a closed list of kinds, declared by the api.ts of the module that
// answers it, or here when several do), and the one way the page turns any rejection into a
// text for the user.

/** A failure as the back end sends it: a closed `kind` per module, and for most kinds a `message`. */
export interface WireError {
  readonly kind: string;
  /** Usually a text; a number or an object for a few account kinds; absent for kinds without payload. */
  readonly message?: unknown;
}

export function isWireError(value: unknown): value is WireError {
  return typeof value === "object" && value !== null && typeof (value as { kind?: unknown }).kind === "string";
}

/** A failure of one error family: its `kind` is one of the family's kinds. */
export interface Failure<Kind extends string> extends WireError {
  readonly kind: Kind;
}

export interface ErrorFamily<Kind extends string> {
  /** The kinds in the back end's order. */
  readonly kinds: readonly Kind[];
  /** True when `error` is a wire error whose kind belongs to the family. */
  is(error: unknown): error is Failure<Kind>;
}

/** Declares an error family by its kinds. */
export function errorFamily<const Kind extends string>(kinds: readonly Kind[]): ErrorFamily<Kind> {
  const known: ReadonlySet<string> = new Set(kinds);
  return { kinds, is: (error: unknown): error is Failure<Kind> => isWireError(error) && known.has(error.kind) };
}

/** The kinds of one family, as a closed union. */
export type KindOf<F> = F extends ErrorFamily<infer Kind> ? Kind : never;

/** The error of the shell-level commands: storage, database, application, backup, lineage and assistant bridge. */
export const APP_ERRORS = errorFamily(["Db", "Crypto", "NotFound", "PermissionDenied", "InvalidInput", "Internal"]);
export type AppErrorKind = KindOf<typeof APP_ERRORS>;

/** The error of the module commands that have no family of their own (documents, story bible,
 *  spreadsheets, presentations, calendar, notes). `SessionRequired` carries no message. */
export const COMMAND_ERRORS = errorFamily(["SessionRequired", "DatabaseError", "InvalidInput", "NotFound", "Internal"]);
export type CommandErrorKind = KindOf<typeof COMMAND_ERRORS>;

/** The text of a message member that is not a plain text (a version number, a size pair). */
function describePayload(message: unknown): string {
  if (typeof message === "string") return message;
  try {
    return JSON.stringify(message);
  } catch {
    return String(message);
  }
}

/**
 * What the user reads for a failed call: a wire error's `message`, else its `kind`; a plain
 * string unchanged (the shell's own argument and state errors are strings); an object with a
 * text `message` (an Error) that message; anything else its string form.
 */
export function errorMessage(error: unknown): string {
  if (isWireError(error)) {
    return error.message === undefined || error.message === null ? error.kind : describePayload(error.message);
  }
  if (typeof error === "string") return error;
  if (typeof error === "object" && error !== null && typeof (error as { message?: unknown }).message === "string") {
    return (error as { message: string }).message;
  }
  return String(error);
}
