import { describe, expect, it } from "vitest";
import { byteSizeText } from "./byteSize";

describe("sizes in the interface's units", () => {
  it.each([
    [512, "fr", "512 o"],
    [1536, "fr", "1.5 Ko"],
    [1536, "en", "1.5 KB"],
    [2.5 * 1_048_576, "en-GB", "2.50 MB"],
    [1_073_741_824, "fr-FR", "1.00 Go"],
    [1_073_741_824, "en", "1.00 GB"],
  ])("%d in %s", (bytes, language, text) => expect(byteSizeText(bytes, language)).toBe(text));
});
