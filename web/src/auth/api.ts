// The account commands: status questions of the start-up gate, account creation, login,
// recovery, the profile and the password, sign-out. Every failure is an `AuthError`.
import { errorFamily, type KindOf } from "../ipc/errors";
import { invoke } from "../ipc/invoke";

/** The account profile; times in milliseconds since the epoch, `email` trimmed and lower-case. */
export interface UserProfile {
  readonly user_id: string;
  readonly display_name: string;
  readonly email: string;
  readonly created_at: number;
  readonly updated_at: number;
}

/** A new account, and its recovery phrase of 24 words, shown once. */
export interface CreatedAccount {
  readonly profile: UserProfile;
  readonly recovery_phrase: string;
}

/**
 * The 21 kinds of the account commands. `message` is a text for most, a number for the two
 * version kinds, {got, expected} for `SaltCorrupted`, and absent for the seven without payload.
 */
export const AUTH_ERRORS = errorFamily([
  "Derivation",
  "InvalidParams",
  "Io",
  "SaltCorrupted",
  "ParamsJsonInvalid",
  "UnsupportedFormatVersion",
  "UnknownArgon2Version",
  "UnknownAlgorithm",
  "Rng",
  "SessionRequired",
  "InvalidCredentials",
  "EmailAlreadyExists",
  "UserNotFound",
  "AlreadyInitialized",
  "InvalidInput",
  "Database",
  "Internal",
  "EnvelopeAuthFailed",
  "EnvelopeCrypto",
  "InvalidRecoveryPhrase",
  "EnvelopesFileInvalid",
]);
export type AuthErrorKind = KindOf<typeof AUTH_ERRORS>;

/** True when no account exists yet (its key files are missing). */
export const isFirstLaunch = () => invoke<boolean>("cmd_auth_is_first_launch");

/** True when a session is open; never fails. */
export const isAuthenticated = () => invoke<boolean>("cmd_auth_is_authenticated");

export const createAccount = (args: { email: string; displayName: string; password: string }) =>
  invoke<CreatedAccount>("cmd_auth_create_user", args);

export const login = (args: { email: string; password: string }) => invoke<UserProfile>("cmd_auth_login", args);

/** Opens the data again with the recovery phrase and sets a new password. */
export const restoreWithRecovery = (args: { recoveryPhrase: string; newPassword: string }) =>
  invoke<UserProfile>("cmd_auth_restore_with_recovery", args);

export const getProfile = () => invoke<UserProfile>("cmd_auth_get_profile");

/** Changes the name, the e-mail or both; null (or absent) leaves that one as it is. */
export const updateProfile = (changes: { displayName?: string | null; email?: string | null }) =>
  invoke<UserProfile>("cmd_auth_update_profile", changes);

export const changePassword = (args: { oldPassword: string; newPassword: string }) => invoke<null>("cmd_auth_change_password", args);

export const logout = () => invoke<null>("cmd_auth_logout");
