// The wire form in which every back-end failure reaches the page, and the one way the
// page turns any rejection into a text for the user.

/** A failure as the back end sends it: a closed `kind` per module, and for most kinds a `message`. */
export interface WireError {
  readonly kind: string;
  /** Usually a text; a number or an object for a few account kinds; absent for kinds without payload. */
  readonly message?: unknown;
}

/** The 21 kinds of the account commands. */
export type AuthErrorKind =
  | "Derivation"
  | "InvalidParams"
  | "Io"
  | "SaltCorrupted"
  | "ParamsJsonInvalid"
  | "UnsupportedFormatVersion"
  | "UnknownArgon2Version"
  | "UnknownAlgorithm"
  | "Rng"
  | "SessionRequired"
  | "InvalidCredentials"
  | "EmailAlreadyExists"
  | "UserNotFound"
  | "AlreadyInitialized"
  | "InvalidInput"
  | "Database"
  | "Internal"
  | "EnvelopeAuthFailed"
  | "EnvelopeCrypto"
  | "InvalidRecoveryPhrase"
  | "EnvelopesFileInvalid";

export function isWireError(value: unknown): value is WireError {
  return typeof value === "object" && value !== null && typeof (value as { kind?: unknown }).kind === "string";
}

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
