// The only way the page calls the back end. A module's api.ts is the one place that names a
// command and states its arguments and reply; everything else calls the module's functions.
// Create commands go through `invokeCreate`, which adds a fresh request id so that a call
// sent again after a lost reply creates nothing twice.
import * as transport from "./transport";
import type { CommandName } from "./generated/commands";

export type { CommandName };

/** A command's arguments: one object of camelCase keys, as the module's api.ts types it. */
export type CommandArgs = object;

/**
 * Calls a command; resolves with its reply, which the calling api.ts declares as `Reply`, and
 * rejects with the back end's error value unchanged (see errors.ts).
 */
export function invoke<Reply = unknown>(name: CommandName, args: CommandArgs = {}): Promise<Reply> {
  return transport.invoke(name, args as Record<string, unknown>) as Promise<Reply>;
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
export function invokeCreate<Reply = unknown>(name: CommandName, args: CommandArgs = {}): Promise<Reply> {
  return invoke<Reply>(name, { ...args, requestId: newRequestId() });
}
