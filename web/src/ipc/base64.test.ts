import { afterEach, describe, expect, it, vi } from "vitest";
import { base64ToBytes, bytesToBase64 } from "./base64";

afterEach(() => vi.unstubAllGlobals());

const every = Uint8Array.from({ length: 256 * 3 + 1 }, (_, i) => (i * 7) % 256);

describe("base64", () => {
  // With the engine's own decoder where it has one, and without it as an older engine runs.
  for (const native of [true, false]) {
    it(`gives back every byte of texts of each length of padding${native ? "" : " without a native decoder"}`, () => {
      if (!native) vi.stubGlobal("Uint8Array", Object.assign(class extends Uint8Array {}, { fromBase64: undefined }));
      for (const length of [0, 1, 2, 3, every.length]) {
        const bytes = every.subarray(0, length);
        expect(Array.from(base64ToBytes(bytesToBase64(bytes)))).toEqual(Array.from(bytes));
      }
      expect(() => base64ToBytes("pas du base64 !")).toThrow();
    });
  }
});
