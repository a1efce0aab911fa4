// TEMPORARY raw transport, to be replaced by the ipc engineer's version: carries a named
// command to the back end (WebKit message handler in the window, HTTP in the test
// harness) and delivers back-end events to listeners.
type Listener = (payload: unknown) => void;

interface WebKitBridge {
  messageHandlers?: { invoke?: { postMessage(message: unknown): Promise<unknown> } };
}

const listeners = new Map<string, Set<Listener>>();
let eventSource: EventSource | null = null;

function webkitBridge(): WebKitBridge | undefined {
  return (globalThis as { webkit?: WebKitBridge }).webkit;
}

function deliver(event: string, payload: unknown) {
  for (const cb of listeners.get(event) ?? []) cb(payload);
}

(globalThis as { __varelixEmit?: (event: string, payload: unknown) => void }).__varelixEmit = deliver;

export async function invoke(name: string, args: Record<string, unknown> = {}): Promise<unknown> {
  const handler = webkitBridge()?.messageHandlers?.invoke;
  if (handler) return handler.postMessage({ cmd: name, args });
  const response = await fetch(`./invoke/${encodeURIComponent(name)}`, {
    method: "POST",
    credentials: "same-origin",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(args),
  });
  const body = (await response.json()) as { ok?: unknown; err?: unknown };
  if ("err" in body) throw body.err;
  return body.ok;
}

function ensureEventStream() {
  if (eventSource || webkitBridge()?.messageHandlers?.invoke || typeof EventSource === "undefined") return;
  eventSource = new EventSource("./events", { withCredentials: true });
  eventSource.onmessage = (message) => {
    try {
      const { event, payload } = JSON.parse(message.data) as { event: string; payload: unknown };
      deliver(event, payload);
    } catch {
      // A malformed frame is dropped; the stream goes on.
    }
  };
}

export function listen(event: string, cb: Listener): () => void {
  ensureEventStream();
  let set = listeners.get(event);
  if (!set) listeners.set(event, (set = new Set()));
  set.add(cb);
  return () => {
    set.delete(cb);
  };
}
