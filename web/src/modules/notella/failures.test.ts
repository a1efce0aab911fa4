import { describe, expect, it } from "vitest";
import { failureKey } from "./failures";

describe("the texts of the notes commands' failures", () => {
  it.each([
    [{ kind: "InvalidInput", message: "tag too long (max 50)" }, "errors.tagTooLong"],
    [{ kind: "InvalidInput", message: "alias too long (max 500)" }, "errors.aliasTooLong"],
    [{ kind: "InvalidInput", message: "alias already names another note" }, "errors.aliasTaken"],
    [{ kind: "InvalidInput", message: "content_md too large (max 5242880 bytes)" }, "errors.contentTooLarge"],
    [{ kind: "SessionRequired" }, "errors.session"],
    [{ kind: "NotFound", message: "0190abcd" }, "errors.notFound"],
    [{ kind: "InvalidInput", message: "artefact_kind must be one of […]" }, null],
    [{ kind: "DatabaseError", message: "disk I/O error" }, null],
    ["a shell argument error", null],
  ])("%j reads %s", (error, key) => {
    expect(failureKey(error)).toBe(key);
  });
});
