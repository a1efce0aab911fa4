// The page's half of the quit handshake: give pending saves their time, then tell the back
// end it may exit. The back end waits 1.5 s at most, so the saves get 1.2 s at most. An
// import still storing its cells takes far longer and is not waited for: its workbook stays
// marked as under import, and the next start removes it and says so.
import { flushPendingSaves, FLUSH_TIMEOUT_MS } from "./pendingSaves";
import { listen } from "../ipc/events";
import { readyToQuit } from "./api";

export async function answerBeforeQuit(tellReady: () => Promise<unknown> = readyToQuit): Promise<void> {
  await flushPendingSaves(FLUSH_TIMEOUT_MS);
  try {
    await tellReady();
  } catch {
    // The back end exits on its own after its wait; nothing is left for the page to do.
  }
}

export function installQuitHandshake(): () => void {
  const release = listen("app://before-quit", () => void answerBeforeQuit());
  const onUnload = () => void flushPendingSaves();
  window.addEventListener("beforeunload", onUnload);
  return () => {
    release();
    window.removeEventListener("beforeunload", onUnload);
  };
}
