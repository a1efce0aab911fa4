// The only way the page calls the back end: every command goes through `invoke`, and
// create commands through `invokeCreate`, which adds a fresh request id so that a call
// sent again after a lost reply creates nothing twice.
import * as transport from "./transport";
import type { CommandName, ReplyOf } from "./commands";

export type InvokeArgs = Record<string, unknown>;

/** Calls a command; rejects with the back end's error value unchanged (see errors.ts). */
export function invoke<N extends CommandName>(name: N, args: InvokeArgs = {}): Promise<ReplyOf<N>> {
  return transport.invoke(name, args) as Promise<ReplyOf<N>>;
}

/** A UUID from the platform's random source, or 32 hexadecimal characters where randomUUID is missing. */
export function newRequestId(source: Partial<Pick<Crypto, "randomUUID" | "getRandomValues">> = globalThis.crypto): string {
  if (typeof source.randomUUID === "function") return source.randomUUID();
  const bytes = new Uint8Array(16);
  if (typeof source.getRandomValues !== "function") throw new Error("no random source");
  source.getRandomValues(bytes);
  return Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
}

/** Calls a create command with a fresh `requestId` added to its arguments. */
export function invokeCreate<N extends CommandName>(name: N, args: InvokeArgs = {}): Promise<ReplyOf<N>> {
  return invoke(name, { ...args, requestId: newRequestId() });
}
