// The shell's own commands: opened files, file access, printing, external links, the help
// window, the quit handshake and the program's folders. Their failures are `AppError`
// (opened files, file access), or a plain text (printing, external links, the help window).
import { invoke } from "../ipc/invoke";
import * as transport from "../ipc/transport";

/** Files opened through the system: the accepted paths and the refused ones, each in list order. */
export interface OpenedFilesReply {
  readonly paths: readonly string[];
  readonly refused: readonly string[];
}

/** Where `openExternal` goes: a message to the support address, or a page of the product's site. */
export type ExternalLink =
  | { readonly kind: "mail"; readonly subject: string; readonly body: string }
  | { readonly kind: "site"; readonly path: string };

/** "auto" when the program updates itself, "portable" when it runs from a portable folder;
 * "store" and "package" are installations that another tool updates. */
export type UpdateMode = "auto" | "portable" | "store" | "package";

/** A newer version the update feed offers. */
export interface FoundUpdate {
  readonly version: string;
  readonly currentVersion: string;
  readonly date: string;
  readonly body: string;
}

/** Takes (and empties) the queue of files opened through the system. */
export const takeQueuedFiles = () => invoke<OpenedFilesReply>("cmd_app_take_opened_files");

/** Lets the page read one file the user chose. */
export const grantFileAccess = (path: string) => invoke<null>("cmd_fs_grant", { path });

/** Tells the back end that pending saves are done and the program may exit. */
export const readyToQuit = () => invoke<null>("cmd_app_ready_to_quit");

/** Opens the guide's page (and anchor) in the help window; both null open its first page. */
export const openHelp = (page: string | null, anchor: string | null) => invoke<null>("cmd_help_open", { page, anchor });

/** Prints the calling window. */

export const openExternal = (link: ExternalLink) => invoke<null>("cmd_app_open_external", { link });

/** The portable data folder, or null when the program is not portable. */
export const portableDir = () => invoke<string | null>("cmd_app_portable_dir");

/** The folder of the log files. */
export const logDir = () => invoke<string>("cmd_app_log_dir");

export const updateMode = () => invoke<UpdateMode>("cmd_app_update_mode");

/** Asks the shell's updater for a newer version; null when there is none. */
export const checkForUpdate = async () => ((await transport.invoke("plugin:updater|check", {})) as FoundUpdate | null) ?? null;

/** Downloads the found update, verifies its signature and installs it. */
export const downloadAndInstallUpdate = () => transport.invoke("plugin:updater|download_and_install", {});

/** Restarts the program (after an installed update). */
export const restartProgram = () => transport.invoke("plugin:process|restart", {});

/** Opens a folder in the system's file manager (a command of the file explorer). */
export const openInSystemExplorer = (path: string) => invoke<null>("cmd_foldane_open_in_os_explorer", { path });

/** One outside tool call, as the event "mcp://call" carries it; `arguments` is {} when the client sent none. */
export interface McpCall {
  readonly id: number;
  readonly tool: string;
  readonly arguments: unknown;
}

/** Stops the local assistant endpoint (no session may leave it open). */
export const stopMcp = () => invoke<null>("cmd_mcp_stop");

/** Answers one tool call: the tool's text, or its failure's text with `isError`. */
export const respondToMcpCall = (id: number, text: string, isError: boolean) => invoke<null>("cmd_mcp_respond", { id, text, isError });
