// The raw transport between the page and the back end. Inside the program, calls go through
// the WebKit message handler "invoke" and events arrive through `window.__varelixEmit`; in
// a page served by the test harness (plain http on 127.0.0.1), calls are POST /invoke/<name>
// and events come over the server-sent stream GET /events. Everything else in the page
// reaches the back end through invoke.ts and events.ts, which build on this file.

/** Arguments of a call: the object of camelCase keys, or raw bytes. */
export type TransportArgs = Record<string, unknown> | ArrayBuffer | ArrayBufferView;

/** Called with the event's payload (null for the events that carry none). */
export type TransportListener = (payload: unknown) => void;

export type Unlisten = () => void;

/** Which road the calls of this page take. */
export type TransportKind = "app" | "harness" | "none";

interface InvokeHandler {
  /**
   * `json`: the arguments as their JSON text, in place of `args` (raw bytes still go as `args`);
   * `text`: the answer comes as its JSON text. One string crosses between the page and the program
   * at once, where an object is copied property by property.
   */
  postMessage(message: { cmd: string; args?: unknown; json?: string; text?: boolean }): Promise<WireAnswer | string>;
}

/**
 * The back end's answer to every call that reached it, from the WebKit handler and from the
 * harness alike: the command's value, or its error value (WebKit could only reject with an
 * Error text, so the error travels inside the answer).
 */
interface WireAnswer {
  ok?: unknown;
  err?: unknown;
}

/** One frame of the harness's event stream. */
interface HarnessEvent {
  event: string;
  payload: unknown;
}

/** A call that never reached the back end (network, or a harness that refused it). */
export class TransportError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "TransportError";
  }
}

function invokeHandler(): InvokeHandler | undefined {
  const webkit = (globalThis as { webkit?: { messageHandlers?: { invoke?: InvokeHandler } } }).webkit;
  return webkit?.messageHandlers?.invoke;
}

export function transportKind(): TransportKind {
  if (invokeHandler()) return "app";
  const location = (globalThis as { location?: Location }).location;
  if (location && location.protocol === "http:") return "harness";
  return "none";
}

function isRawBytes(args: TransportArgs): args is ArrayBuffer | ArrayBufferView {
  return args instanceof ArrayBuffer || ArrayBuffer.isView(args);
}

async function invokeOverHttp(name: string, args: TransportArgs): Promise<unknown> {
  const raw = isRawBytes(args);
  let response: Response;
  try {
    response = await fetch(`/invoke/${encodeURIComponent(name)}`, {
      method: "POST",
      credentials: "same-origin",
      headers: { "Content-Type": raw ? "application/octet-stream" : "application/json" },
      // A text body is copied into the page's own memory and stays there for as long as a
      // debugger watching the page's network keeps the request (the test browser's keeps every
      // one): a workbook's cells sent in slices would pile up there. A Blob's bytes are handed
      // to the browser instead.
      body: raw ? (args as BodyInit) : new Blob([JSON.stringify(args)]),
    });
  } catch (error) {
    throw new TransportError(`appel ${name} impossible : ${String(error)}`);
  }
  if (!response.ok) throw new TransportError(`appel ${name} refusé : HTTP ${response.status}`);
  return settle((await response.json()) as WireAnswer);
}

function settle(received: WireAnswer | string): unknown {
  const answer = typeof received === "string" ? (JSON.parse(received) as WireAnswer) : received;
  if (answer && Object.prototype.hasOwnProperty.call(answer, "err")) throw answer.err;
  return answer?.ok;
}

/**
 * Calls the command `name`. Resolves with its value (null for a command that returns
 * nothing) or rejects with its error value exactly as the back end sent it: an object
 * {kind, message?} or a plain string. A call that never reached the back end rejects with a
 * TransportError.
 */
export function invoke(name: string, args: TransportArgs = {}): Promise<unknown> {
  const handler = invokeHandler();
  if (handler) {
    const message = isRawBytes(args) ? { cmd: name, args, text: true } : { cmd: name, json: JSON.stringify(args), text: true };
    return handler.postMessage(message).then(settle);
  }
  if (transportKind() === "harness") return invokeOverHttp(name, args);
  return Promise.reject(new TransportError("aucun back end joignable depuis cette page"));
}

// ---- events ---------------------------------------------------------------------

const listeners = new Map<string, Set<TransportListener>>();
let eventStream: EventSource | null = null;

function dispatch(event: string, payload: unknown): void {
  const set = listeners.get(event);
  if (!set) return;
  for (const listener of [...set]) {
    try {
      listener(payload);
    } catch (error) {
      // One failing listener must not keep the event from the others.
      console.error(`écouteur de ${event} en échec`, error);
    }
  }
}

// The program's shell calls this for every event; installed as soon as the module loads so
// that no event sent after the page starts is lost.
(globalThis as { __varelixEmit?: (event: string, payload: unknown) => void }).__varelixEmit = dispatch;

function openHarnessStream(): void {
  if (eventStream || transportKind() !== "harness" || typeof EventSource === "undefined") return;
  eventStream = new EventSource("/events", { withCredentials: true });
  eventStream.onmessage = (message: MessageEvent<string>) => {
    let frame: HarnessEvent;
    try {
      frame = JSON.parse(message.data) as HarnessEvent;
    } catch {
      return; // a malformed frame is dropped; the stream goes on
    }
    if (typeof frame.event === "string") dispatch(frame.event, frame.payload ?? null);
  };
}

/** Calls `listener` with the payload of every `event` until the returned function is called. */
export function listen(event: string, listener: TransportListener): Unlisten {
  openHarnessStream();
  let set = listeners.get(event);
  if (!set) {
    set = new Set();
    listeners.set(event, set);
  }
  const own = (payload: unknown) => listener(payload);
  set.add(own);
  return () => {
    const current = listeners.get(event);
    current?.delete(own);
    if (current && current.size === 0) listeners.delete(event);
  };
}
