// Opening the audience window: a second window of the desktop shell, on the screen that
// does not hold the main window when there are two, or a pop-up in a plain browser. The
// session's `ready` says whether the window opened; `close` closes it, even one still
// being opened.
import * as windows from "../../../ipc/windows";
import { newChannelId } from "./channel";

export interface ProjectionSession {
  readonly channel: string;
  readonly ready: Promise<boolean>;
  close(): void;
}

const OPEN_TIMEOUT_MS = 10_000;
const POPUP_NAME = "varelix-projection";

const fragment = (channel: string) => `#projection=${channel}`;

/** Where the window goes: full screen on another screen when there is one, else 1280 × 720. */
export function placement(monitors: readonly windows.ShellMonitor[], current: windows.ShellMonitor | null) {
  const other = monitors.find((m) => !current || m.position.x !== current.position.x || m.position.y !== current.position.y);
  if (monitors.length > 1 && other) {
    const scale = other.scaleFactor > 0 ? other.scaleFactor : 1;
    return { x: Math.round(other.position.x / scale), y: Math.round(other.position.y / scale), fullscreen: true };
  }
  return { width: 1280, height: 720, fullscreen: false };
}

async function screens() {
  try {
    return await Promise.all([windows.availableMonitors(), windows.currentMonitor()]);
  } catch {
    return [[], null] as const;
  }
}

function withTimeout(opening: Promise<void>): Promise<boolean> {
  return new Promise((resolve) => {
    const timer = setTimeout(() => resolve(false), OPEN_TIMEOUT_MS);
    opening.then(
      () => (clearTimeout(timer), resolve(true)),
      () => (clearTimeout(timer), resolve(false)),
    );
  });
}

function openInShell(channel: string, title: string): ProjectionSession {
  let closed = false;
  const opening = (async () => {
    await windows.destroyAudienceWindow().catch(() => undefined);
    const [monitors, current] = await screens();
    await windows.createAudienceWindow({ url: `index.html${fragment(channel)}`, title, focus: false, ...placement(monitors, current) });
  })();
  const ready = withTimeout(opening);
  // A close asked for while the window was still being made applies once it exists.
  void opening.then(
    () => {
      if (closed) void windows.destroyAudienceWindow().catch(() => undefined);
    },
    () => undefined,
  );
  return {
    channel,
    ready,
    close() {
      closed = true;
      void windows.destroyAudienceWindow().catch(() => undefined);
    },
  };
}

function openPopup(channel: string): ProjectionSession {
  const url = `${window.location.pathname}${window.location.search}${fragment(channel)}`;
  const popup = window.open(url, POPUP_NAME, "popup,width=1280,height=720");
  return { channel, ready: Promise.resolve(popup !== null), close: () => popup?.close() };
}

export function openProjection(title: string): ProjectionSession {
  const channel = newChannelId();
  return windows.hasWindowShell() ? openInShell(channel, title) : openPopup(channel);
}
