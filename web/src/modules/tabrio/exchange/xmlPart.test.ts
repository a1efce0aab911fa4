// The readers' attribute reads: the worker's XML parser answers "" for an attribute an element
// lacks, and the readers must still tell a missing attribute (take the default) from an empty one.
import { describe, expect, it } from "vitest";
import { attr, attrNS, parsePart } from "./xmlPart";

const TABLE = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";

describe("attributes of a part's elements", () => {
  const doc = parsePart(`<r xmlns:table="${TABLE}"><c table:style-name="" table:number-columns-repeated="3" plain="" val="0"/></r>`)!;
  const c = doc.documentElement.firstChild as Element;

  it.each([
    ["missing", attr(c, "hidden"), null],
    ["empty", attr(c, "plain"), ""],
    ["present", attr(c, "val"), "0"],
    ["namespaced, missing", attrNS(c, TABLE, "number-rows-repeated"), null],
    ["namespaced, empty", attrNS(c, TABLE, "style-name"), ""],
    ["namespaced, present", attrNS(c, TABLE, "number-columns-repeated"), "3"],
    ["in another namespace", attrNS(c, "urn:other", "style-name"), null],
    ["of no element", attr(null, "val"), null],
  ])("%s", (_case, read, expected) => expect(read).toBe(expected));
});
