// Which text an account screen shows for a failed call. Each screen has its own table of
// kinds; what the table does not name falls back to the back end's own words for invalid
// input, else to the screen's generic text.
import type { TFunction } from "i18next";
import { isWireError } from "../ipc/errors";
import { shownText, type ScreenText } from "../ui/runCommand";
import { AUTH_ERRORS, type AuthErrorKind } from "./api";

export type ErrorTable = Partial<Record<AuthErrorKind, string>>;

const CRYPTO: ErrorTable = {
  Derivation: "errors.cryptoError",
  Rng: "errors.cryptoError",
  InvalidParams: "errors.cryptoError",
};

export const CREATE_ERRORS: ErrorTable = {
  AlreadyInitialized: "errors.alreadyInitialized",
  EmailAlreadyExists: "errors.emailAlreadyExists",
  ...CRYPTO,
  Database: "errors.dbError",
  Io: "errors.dbError",
};

export const LOGIN_ERRORS: ErrorTable = {
  InvalidCredentials: "errors.invalidCredentials",
  UserNotFound: "errors.userNotFound",
  Database: "errors.connectionError",
  Io: "errors.connectionError",
  Internal: "errors.connectionError",
  ...CRYPTO,
};

export const RECOVERY_ERRORS: ErrorTable = {
  InvalidRecoveryPhrase: "recovery.errors.invalidPhrase",
  InvalidCredentials: "recovery.errors.invalidPhrase",
  EnvelopeAuthFailed: "recovery.errors.invalidPhrase",
  Database: "errors.dbError",
  Io: "errors.dbError",
  EnvelopesFileInvalid: "errors.dbError",
  Internal: "errors.connectionError",
  ...CRYPTO,
  EnvelopeCrypto: "errors.cryptoError",
};

export const PROFILE_LOAD_ERRORS: ErrorTable = { SessionRequired: "errors.sessionExpired" };

export const PROFILE_UPDATE_ERRORS: ErrorTable = {
  EmailAlreadyExists: "errors.emailAlreadyExists",
  SessionRequired: "errors.sessionExpired",
};

export const PASSWORD_CHANGE_ERRORS: ErrorTable = {
  InvalidCredentials: "errors.oldPasswordIncorrect",
  ...CRYPTO,
  Database: "errors.dbError",
  Io: "errors.dbError",
  SessionRequired: "errors.sessionExpired",
};

export function screenErrorText(error: unknown, table: ErrorTable, generic: string): ScreenText {
  if (isWireError(error)) {
    const key = AUTH_ERRORS.is(error) ? table[error.kind] : undefined;
    if (key) return { key };
    if (error.kind === "InvalidInput" && typeof error.message === "string") return { text: error.message };
    return { key: generic };
  }
  if (typeof error === "string") return { text: error };
  if (typeof error === "object" && error !== null && typeof (error as { message?: unknown }).message === "string") {
    return { text: (error as { message: string }).message };
  }
  return { key: generic };
}

/** The login screen recognises a database newer than the program whatever the kind. */
export function loginErrorText(error: unknown): ScreenText {
  if (isWireError(error) && typeof error.message === "string" && error.message.includes("SCHEMA_NEWER")) {
    return { key: "errors.newerDatabase" };
  }
  return screenErrorText(error, LOGIN_ERRORS, "errors.loginGeneric");
}

/** The failure text of one screen's calls, in the current language, for `runCommand`. */
export function screenFailure(table: ErrorTable, generic: string, t: TFunction): (error: unknown) => string {
  return (error) => shownText(screenErrorText(error, table, generic), t);
}
