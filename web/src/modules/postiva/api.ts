// The mail module's commands: accounts (the password goes to the keychain, never into a
// reply), reading the inbox over IMAP and sending over SMTP. Every failure is a `PostivaError`.
import { errorFamily, type KindOf } from "../../ipc/errors";
import { invoke } from "../../ipc/invoke";

/** `SessionRequired` carries no message; every other kind a text. */
export const POSTIVA_ERRORS = errorFamily(["SessionRequired", "DatabaseError", "InvalidInput", "NotFound", "Keyring", "Imap", "Smtp", "Internal"]);
export type PostivaErrorKind = KindOf<typeof POSTIVA_ERRORS>;

export interface MailAccount {
  readonly id: string;
  readonly email: string;
  readonly displayName: string;
  readonly imapHost: string;
  readonly imapPort: number;
  readonly smtpHost: string;
  readonly smtpPort: number;
  readonly useTls: boolean;
}

export type PostivaAccountInput = Omit<MailAccount, "id">;

/** One message of the inbox; `date` in ms (0 when unknown). */
export interface MailHeader {
  readonly uid: number;
  readonly fromName: string;
  readonly fromEmail: string;
  readonly subject: string;
  readonly snippet: string;
  readonly date: number;
}

export interface MailBody {
  readonly uid: number;
  readonly body: string;
}

export const saveAccount = (input: PostivaAccountInput, password: string) => invoke<MailAccount>("cmd_postiva_save_account", { input, password });

export const listAccounts = () => invoke<MailAccount[]>("cmd_postiva_list_accounts");

export const deleteAccount = (id: string) => invoke<null>("cmd_postiva_delete_account", { id });

/** Signs in to the account's IMAP server and out again. */
export const testAccount = (id: string) => invoke<null>("cmd_postiva_test", { id });

/** The newest messages of the inbox, newest first; `limit` absent or null: 30. */
export const fetchHeaders = (id: string, limit: number | null = null) => invoke<MailHeader[]>("cmd_postiva_fetch", { id, limit });

export const fetchBody = (id: string, uid: number) => invoke<MailBody>("cmd_postiva_fetch_body", { id, uid });

/** Resolves once the server has accepted the message. */
export const sendMail = (args: { id: string; to: string; subject: string; body: string }) => invoke<null>("cmd_postiva_send", args);
