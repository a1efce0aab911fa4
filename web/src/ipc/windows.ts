// The shell's window services, reached like its dialogs: the audience window of a
// presentation (the only second window a page may open) and the screens to place it on.
import * as transport from "./transport";

export interface ShellMonitor {
  readonly name: string;
  readonly position: { readonly x: number; readonly y: number };
  readonly size: { readonly width: number; readonly height: number };
  readonly scaleFactor: number;
}

export interface AudienceWindowOptions {
  readonly url: string;
  readonly title: string;
  readonly x?: number;
  readonly y?: number;
  readonly width?: number;
  readonly height?: number;
  readonly fullscreen: boolean;
  readonly focus: boolean;
}

export const AUDIENCE_WINDOW_LABEL = "projection";

/** True inside the desktop program, whose shell opens real windows. */
export const hasWindowShell = () => transport.transportKind() === "app";

/** Resolves once the shell has made the window; rejects with the shell's reason. */
export async function createAudienceWindow(options: AudienceWindowOptions): Promise<void> {
  await transport.invoke("plugin:webview|create_webview_window", { options: { label: AUDIENCE_WINDOW_LABEL, ...options } });
}

export async function destroyAudienceWindow(): Promise<void> {
  await transport.invoke("plugin:window|destroy", { label: AUDIENCE_WINDOW_LABEL });
}

export async function availableMonitors(): Promise<ShellMonitor[]> {
  const list = await transport.invoke("plugin:window|available_monitors");
  return Array.isArray(list) ? (list as ShellMonitor[]) : [];
}

export async function currentMonitor(): Promise<ShellMonitor | null> {
  return ((await transport.invoke("plugin:window|current_monitor")) as ShellMonitor | null) ?? null;
}
