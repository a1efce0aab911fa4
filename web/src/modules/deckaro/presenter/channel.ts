// What the desk and the audience window say to each other over their broadcast channel,
// and the check each side applies to what it receives: anything malformed or foreign is
// dropped, never half-read.
import { DIRECTIONS, type Direction, type Position } from "./navigation";

export type DeskMessage =
  | { readonly type: "deck"; readonly deck: Record<string, unknown>; readonly index: number; readonly ended: boolean }
  | { readonly type: "goto"; readonly index: number; readonly ended: boolean }
  | { readonly type: "close" };

export type AudienceMessage = { readonly type: "hello" } | { readonly type: "bye" } | { readonly type: "nav"; readonly dir: Direction };

const MAX_INDEX = 99_999;

export const channelName = (channel: string) => `varelix-projection-${channel}`;

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null && !Array.isArray(value);

function readPosition(message: Record<string, unknown>): Position | null {
  const { index, ended } = message;
  if (typeof index !== "number" || !Number.isInteger(index) || index < 0 || index > MAX_INDEX) return null;
  if (typeof ended !== "boolean") return null;
  return { index, ended };
}

export function readDeskMessage(data: unknown): DeskMessage | null {
  if (!isRecord(data)) return null;
  if (data.type === "close") return { type: "close" };
  if (data.type !== "goto" && data.type !== "deck") return null;
  const position = readPosition(data);
  if (!position) return null;
  if (data.type === "goto") return { type: "goto", ...position };
  return isRecord(data.deck) ? { type: "deck", deck: data.deck, ...position } : null;
}

export function readAudienceMessage(data: unknown): AudienceMessage | null {
  if (!isRecord(data)) return null;
  if (data.type === "hello" || data.type === "bye") return { type: data.type };
  if (data.type === "nav" && DIRECTIONS.includes(data.dir as Direction)) return { type: "nav", dir: data.dir as Direction };
  return null;
}

/** 16 random bytes from the platform's cryptographic source, as 32 hexadecimal digits. */
export function newChannelId(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  return Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
}
