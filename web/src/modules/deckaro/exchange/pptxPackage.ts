// The parts of a PowerPoint package and the relationships between them.
import type JSZip from "jszip";
import { MIB, readEntryText } from "./zipRead";
import { attr, children, parseXml } from "./xml";

export const MAX_PPTX_XML_BYTES = 60 * MIB;

/** A part as XML, or null when it is absent, too large or not well-formed. */
export async function readPart(zip: JSZip, name: string): Promise<Document | null> {
  try {
    const text = await readEntryText(zip, name, MAX_PPTX_XML_BYTES);
    return text === null ? null : parseXml(text);
  } catch {
    return null;
  }
}

const folderOf = (part: string) => part.slice(0, part.lastIndexOf("/") + 1);

/** `target` as a package path: from the root when it starts with "/", else beside `part`. */
export function resolveTarget(part: string, target: string): string {
  const joined = target.startsWith("/") ? target.slice(1) : folderOf(part) + target;
  const out: string[] = [];
  for (const segment of joined.split("/")) {
    if (segment === "." || segment === "") continue;
    if (segment === "..") out.pop();
    else out.push(segment);
  }
  return out.join("/");
}

/** The part's internal relationships: id to package path, in document order. */
export async function relationships(zip: JSZip, part: string): Promise<Map<string, string>> {
  const name = part.slice(part.lastIndexOf("/") + 1);
  const doc = await readPart(zip, `${folderOf(part)}_rels/${name}.rels`);
  const out = new Map<string, string>();
  for (const rel of children(doc?.documentElement, "rel:Relationship")) {
    const id = attr(rel, "Id"), target = attr(rel, "Target");
    if (id === null || target === null || attr(rel, "TargetMode") === "External") continue;
    out.set(id, resolveTarget(part, target));
  }
  return out;
}

export const firstTarget = (rels: Map<string, string>, containing: string) => [...rels.values()].find((t) => t.includes(containing));
