import { beforeEach, describe, expect, it } from "vitest";
import { clearErrorRing, errorRing, maskUserPaths, recordError } from "./errorRing";

describe("maskUserPaths", () => {
  it.each([
    ["open D:\\Users\\alice\\Documents\\a.docx failed", "open C:\\Users\\…\\Documents\\a.docx failed"],
    ["c:\\users\\Bob Martin\\x", "C:\\Users\\…\\x"],
    ["ENOENT /Users/alice/Library/a.txt", "ENOENT /Users/…/Library/a.txt"],
    ["cannot read /home/bob/.config/x and /home/carol", "cannot read /home/…/.config/x and /home/…"],
    ["/var/lib/home/x stays", "/var/lib/home/x stays"],
    ["file:///home/bob/a.pdf", "file:///home/…/a.pdf"],
  ])("%s", (input, masked) => {
    expect(maskUserPaths(input)).toBe(masked);
  });
});

describe("error ring", () => {
  beforeEach(clearErrorRing);

  it("records the same error from the same place once, and again from another place", () => {
    recordError(new Error("boom"), "page", 1);
    recordError(new Error("boom"), "page", 2);
    recordError("boom", "tâche", 3);
    recordError({ kind: "Internal", message: "boom" }, "tâche", 4);
    expect(errorRing()).toEqual([
      { at: 1, message: "boom", where: "page" },
      { at: 3, message: "boom", where: "tâche" },
    ]);
  });

  it("keeps the 15 newest: the 16th distinct error pushes out the first", () => {
    for (let i = 1; i <= 16; i++) recordError(`erreur ${i}`, "module", i);
    expect(errorRing()).toHaveLength(15);
    expect(errorRing()[0].message).toBe("erreur 2");
    expect(errorRing()[14].message).toBe("erreur 16");
  });

  it("masks before cutting to 300 characters", () => {
    recordError(`/home/someone-with-a-long-name/${"x".repeat(400)}`, "page");
    const [entry] = errorRing();
    expect(entry.message.startsWith("/home/…/xxx")).toBe(true);
    expect(entry.message).toHaveLength(300);
  });
});
