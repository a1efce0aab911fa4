// The e-mail of the last successful sign-in, offered again on the login screen.
import { readLocal, writeLocal } from "../prefs/localStore";

export const LAST_EMAIL_KEY = "varelix.auth.lastEmail";

export const readLastEmail = (): string => readLocal(LAST_EMAIL_KEY) ?? "";
export const rememberEmail = (email: string): void => writeLocal(LAST_EMAIL_KEY, email);
