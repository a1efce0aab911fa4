// What the written file keeps of the objects it was built from: only what its pages and its
// catalog still reach. pdf-lib writes every object it ever loaded or made, so a page taken
// out, a content stream replaced to remove hidden text or a superseded metadata stream would
// otherwise still be in the file, readable by anyone who opens it uncompressed.
import type { PDFDict, PDFDocument, PDFObject, PDFRef } from "pdf-lib";
import type { PdfLib } from "./libraries";

type Target = "kept" | "gone" | "unknown";

interface Walk {
  readonly lib: PdfLib;
  readonly doc: PDFDocument;
  /** The page tree as written: its nodes and its leaves. */
  readonly tree: ReadonlySet<PDFRef>;
}

const name = (w: Walk, key: string) => w.lib.PDFName.of(key);

/** A dictionary that is a page or a page-tree node but not part of the written page tree. */
function isStrayPage(w: Walk, ref: PDFRef): boolean {
  if (w.tree.has(ref)) return false;
  const obj = w.doc.context.lookup(ref);
  if (!(obj instanceof w.lib.PDFDict)) return false;
  const type = obj.get(name(w, "Type"));
  return type === name(w, "Page") || type === name(w, "Pages");
}

function treeOf(lib: PdfLib, doc: PDFDocument): Set<PDFRef> {
  const tree = new Set<PDFRef>();
  const root = doc.catalog.get(lib.PDFName.of("Pages"));
  if (root instanceof lib.PDFRef) tree.add(root);
  doc.catalog.Pages().traverse((_node, ref) => tree.add(ref));
  return tree;
}

/** The named destinations of the file: the catalog's Dests dictionary and the Dests name tree. */
function namedDests(w: Walk): Map<string, PDFObject> {
  const out = new Map<string, PDFObject>();
  const dests = w.doc.catalog.lookupMaybe(name(w, "Dests"), w.lib.PDFDict);
  for (const [key, value] of dests?.entries() ?? []) out.set(key.decodeText(), value);
  const names = w.doc.catalog.lookupMaybe(name(w, "Names"), w.lib.PDFDict);
  const tree = names?.lookupMaybe(name(w, "Dests"), w.lib.PDFDict);
  const seen = new Set<PDFDict>();
  const walkTree = (node: PDFDict | undefined) => {
    if (!node || seen.has(node)) return;
    seen.add(node);
    const pairs = node.lookupMaybe(name(w, "Names"), w.lib.PDFArray);
    for (let i = 0; pairs && i + 1 < pairs.size(); i += 2) {
      const key = pairs.lookup(i);
      if (key instanceof w.lib.PDFString || key instanceof w.lib.PDFHexString) out.set(key.decodeText(), pairs.get(i + 1));
    }
    const kids = node.lookupMaybe(name(w, "Kids"), w.lib.PDFArray);
    for (let i = 0; kids && i < kids.size(); i++) walkTree(kids.lookupMaybe(i, w.lib.PDFDict));
  };
  walkTree(tree);
  return out;
}

/** Whether a destination (an array, a name, a string or a dictionary holding one) leads to a written page. */
function destTarget(w: Walk, dest: PDFObject | undefined, names: ReadonlyMap<string, PDFObject>, depth = 0): Target {
  if (!dest || depth > 4) return "unknown";
  const value = dest instanceof w.lib.PDFRef ? w.doc.context.lookup(dest) : dest;
  if (value instanceof w.lib.PDFName || value instanceof w.lib.PDFString || value instanceof w.lib.PDFHexString) {
    const key = value.decodeText();
    return names.has(key) ? destTarget(w, names.get(key), names, depth + 1) : "unknown";
  }
  if (value instanceof w.lib.PDFDict) return destTarget(w, value.get(name(w, "D")), names, depth + 1);
  if (!(value instanceof w.lib.PDFArray) || value.size() === 0) return "unknown";
  const page = value.get(0);
  if (!(page instanceof w.lib.PDFRef)) return "unknown";
  if (w.tree.has(page)) return "kept";
  return isStrayPage(w, page) || w.doc.context.lookup(page) === undefined ? "gone" : "unknown";
}

/** Where an outline entry or a link leads: its destination, or that of its go-to action. */
function entryTarget(w: Walk, dict: PDFDict, names: ReadonlyMap<string, PDFObject>): Target {
  if (dict.has(name(w, "Dest"))) return destTarget(w, dict.get(name(w, "Dest")), names);
  const action = dict.lookupMaybe(name(w, "A"), w.lib.PDFDict);
  if (action?.get(name(w, "S")) === name(w, "GoTo")) return destTarget(w, action.get(name(w, "D")), names);
  return "unknown";
}

interface OutlineNode {
  readonly ref: PDFRef;
  readonly dict: PDFDict;
  readonly open: boolean;
  children: OutlineNode[];
}

function readOutline(w: Walk, parent: PDFDict, seen: Set<PDFRef>): OutlineNode[] {
  const out: OutlineNode[] = [];
  let ref = parent.get(name(w, "First"));
  while (ref instanceof w.lib.PDFRef && !seen.has(ref) && seen.size < 100_000) {
    seen.add(ref);
    const dict = w.doc.context.lookup(ref);
    if (!(dict instanceof w.lib.PDFDict)) break;
    const count = dict.lookupMaybe(name(w, "Count"), w.lib.PDFNumber)?.asNumber() ?? 0;
    out.push({ ref, dict, open: count > 0, children: readOutline(w, dict, seen) });
    ref = dict.get(name(w, "Next"));
  }
  return out;
}

/** Entries that lead to a page no longer written go; their surviving children take their place. */
function keepEntries(w: Walk, nodes: readonly OutlineNode[], names: ReadonlyMap<string, PDFObject>): OutlineNode[] {
  return nodes.flatMap((node) => {
    node.children = keepEntries(w, node.children, names);
    return entryTarget(w, node.dict, names) === "gone" ? node.children : [node];
  });
}

/** Links the entries again under `parent`; returns how many of them an open outline shows. */
function linkEntries(w: Walk, parentRef: PDFRef, parent: PDFDict, nodes: readonly OutlineNode[]): number {
  for (const key of ["First", "Last"]) parent.delete(name(w, key));
  let shown = 0;
  nodes.forEach((node, i) => {
    node.dict.set(name(w, "Parent"), parentRef);
    if (i > 0) node.dict.set(name(w, "Prev"), nodes[i - 1].ref);
    else node.dict.delete(name(w, "Prev"));
    if (i + 1 < nodes.length) node.dict.set(name(w, "Next"), nodes[i + 1].ref);
    else node.dict.delete(name(w, "Next"));
    const below = linkEntries(w, node.ref, node.dict, node.children);
    if (node.children.length > 0) node.dict.set(name(w, "Count"), w.lib.PDFNumber.of(node.open ? below : -below));
    else node.dict.delete(name(w, "Count"));
    shown += 1 + (node.open ? below : 0);
  });
  if (nodes.length > 0) {
    parent.set(name(w, "First"), nodes[0].ref);
    parent.set(name(w, "Last"), nodes[nodes.length - 1].ref);
  }
  return shown;
}

function pruneOutline(w: Walk, names: ReadonlyMap<string, PDFObject>): void {
  const key = name(w, "Outlines");
  const rootRef = w.doc.catalog.get(key);
  const root = w.doc.catalog.lookupMaybe(key, w.lib.PDFDict);
  if (!root) return;
  const kept = keepEntries(w, readOutline(w, root, new Set()), names);
  if (kept.length === 0 || !(rootRef instanceof w.lib.PDFRef)) {
    w.doc.catalog.delete(key);
    return;
  }
  root.set(name(w, "Count"), w.lib.PDFNumber.of(linkEntries(w, rootRef, root, kept)));
}

/** Named destinations to pages no longer written go; the name tree is written again flat. */
function pruneNamedDests(w: Walk, names: ReadonlyMap<string, PDFObject>): void {
  const dests = w.doc.catalog.lookupMaybe(name(w, "Dests"), w.lib.PDFDict);
  for (const [key, value] of dests?.entries() ?? []) if (destTarget(w, value, names) === "gone") dests!.delete(key);
  const tree = w.doc.catalog.lookupMaybe(name(w, "Names"), w.lib.PDFDict);
  if (!tree?.has(name(w, "Dests"))) return;
  const treeNames = new Map(names);
  for (const [key] of dests?.entries() ?? []) treeNames.delete(key.decodeText());
  const pairs: PDFObject[] = [];
  for (const key of [...treeNames.keys()].sort()) {
    if (destTarget(w, treeNames.get(key), names) === "gone") continue;
    pairs.push(w.lib.PDFHexString.fromText(key), treeNames.get(key)!);
  }
  tree.set(name(w, "Dests"), w.doc.context.obj({ Names: pairs }));
}

/** Form fields keep only the widgets that sit on written pages; a field left without any goes. */
function pruneFields(w: Walk): void {
  const form = w.doc.catalog.lookupMaybe(name(w, "AcroForm"), w.lib.PDFDict);
  if (!form) return;
  const onPages = new Set<PDFRef>();
  for (const ref of w.tree) {
    const annots = (w.doc.context.lookup(ref) as PDFDict).lookupMaybe(name(w, "Annots"), w.lib.PDFArray);
    for (const item of annots?.asArray() ?? []) if (item instanceof w.lib.PDFRef) onPages.add(item);
  }
  const keep = (ref: PDFObject, depth: number): boolean => {
    if (!(ref instanceof w.lib.PDFRef) || depth > 32) return false;
    const dict = w.doc.context.lookup(ref);
    if (!(dict instanceof w.lib.PDFDict)) return false;
    const kids = dict.lookupMaybe(name(w, "Kids"), w.lib.PDFArray);
    if (kids) {
      const left = kids.asArray().filter((kid) => keep(kid, depth + 1));
      dict.set(name(w, "Kids"), w.doc.context.obj(left));
      return left.length > 0;
    }
    return dict.get(name(w, "Subtype")) !== name(w, "Widget") || onPages.has(ref);
  };
  const fields = form.lookupMaybe(name(w, "Fields"), w.lib.PDFArray);
  const left = (fields?.asArray() ?? []).filter((f) => keep(f, 0));
  if (left.length === 0) w.doc.catalog.delete(name(w, "AcroForm"));
  else form.set(name(w, "Fields"), w.doc.context.obj(left));
}

/** Links of the written pages that lead to a page no longer written go. */
function pruneLinks(w: Walk, names: ReadonlyMap<string, PDFObject>): void {
  for (const ref of w.tree) {
    const page = w.doc.context.lookup(ref) as PDFDict;
    const annots = page.lookupMaybe(name(w, "Annots"), w.lib.PDFArray);
    if (!annots) continue;
    const kept = annots.asArray().filter((item) => {
      const dict = item instanceof w.lib.PDFRef ? w.doc.context.lookup(item) : item;
      return !(dict instanceof w.lib.PDFDict) || dict.get(name(w, "Subtype")) !== name(w, "Link") || entryTarget(w, dict, names) !== "gone";
    });
    if (kept.length !== annots.size()) page.set(name(w, "Annots"), w.doc.context.obj(kept));
  }
}

/** A page reference that leads nowhere the file still writes. */
const pageGone = (w: Walk, page: PDFObject | undefined) => page instanceof w.lib.PDFRef && !w.tree.has(page) && (isStrayPage(w, page) || w.doc.context.lookup(page) === undefined);

/** The number-tree or name-tree entries under `node`, as flat pairs. */
function treeEntries(w: Walk, node: PDFDict | undefined, key: "Nums" | "Names", out: PDFObject[] = [], depth = 0): PDFObject[] {
  if (!node || depth > 32) return out;
  const pairs = node.lookupMaybe(name(w, key), w.lib.PDFArray);
  for (let i = 0; pairs && i + 1 < pairs.size(); i += 2) out.push(pairs.get(i), pairs.get(i + 1));
  const kids = node.lookupMaybe(name(w, "Kids"), w.lib.PDFArray);
  for (let i = 0; kids && i < kids.size(); i++) treeEntries(w, kids.lookupMaybe(i, w.lib.PDFDict), key, out, depth + 1);
  return out;
}

/**
 * The tagged structure keeps what describes the written pages: an element whose content all
 * lay on pages left out goes, and the parent tree keeps only the entries of written pages and
 * their annotations, so that nothing reaches the elements that went.
 */
function pruneStructure(w: Walk): void {
  const root = w.doc.catalog.lookupMaybe(name(w, "StructTreeRoot"), w.lib.PDFDict);
  if (!root) return;
  const K = name(w, "K");
  const Pg = name(w, "Pg");
  const kept = new Set<PDFRef>();
  const seen = new Set<PDFObject>();
  // Whether the kid (content or element) stays; elements have their own kids pruned on the way.
  const keepKid = (kid: PDFObject, page: PDFObject | undefined, depth: number): boolean => {
    if (kid instanceof w.lib.PDFNumber) return !pageGone(w, page);
    const dict = kid instanceof w.lib.PDFRef ? w.doc.context.lookup(kid) : kid;
    if (!(dict instanceof w.lib.PDFDict) || seen.has(dict) || depth > 64) return true;
    seen.add(dict);
    const own = dict.get(Pg) ?? page;
    const type = dict.get(name(w, "Type"));
    if (type === name(w, "MCR") || type === name(w, "OBJR")) return !pageGone(w, own);
    const kids = dict.get(K);
    if (kids === undefined) return !pageGone(w, own);
    const direct = kids instanceof w.lib.PDFRef ? w.doc.context.lookup(kids) : kids;
    const list = direct instanceof w.lib.PDFArray ? direct.asArray() : [kids];
    const left = list.filter((k) => keepKid(k, own, depth + 1));
    dict.set(K, w.doc.context.obj(left));
    if (left.length === 0) return false;
    if (kid instanceof w.lib.PDFRef) kept.add(kid);
    if (pageGone(w, dict.get(Pg))) dict.delete(Pg);
    return true;
  };
  keepKid(root, undefined, 0);
  const used = new Set<number>();
  for (const ref of w.tree) {
    const page = w.doc.context.lookup(ref) as PDFDict;
    const key = page.lookupMaybe(name(w, "StructParents"), w.lib.PDFNumber);
    if (key) used.add(key.asNumber());
    for (const annot of page.lookupMaybe(name(w, "Annots"), w.lib.PDFArray)?.asArray() ?? []) {
      const dict = annot instanceof w.lib.PDFRef ? w.doc.context.lookup(annot) : annot;
      const parent = dict instanceof w.lib.PDFDict ? dict.lookupMaybe(name(w, "StructParent"), w.lib.PDFNumber) : undefined;
      if (parent) used.add(parent.asNumber());
    }
  }
  const parents = treeEntries(w, root.lookupMaybe(name(w, "ParentTree"), w.lib.PDFDict), "Nums");
  const nums: PDFObject[] = [];
  for (let i = 0; i + 1 < parents.length; i += 2) {
    const key = parents[i];
    if (key instanceof w.lib.PDFNumber && used.has(key.asNumber())) nums.push(key, parents[i + 1]);
  }
  if (root.has(name(w, "ParentTree"))) root.set(name(w, "ParentTree"), w.doc.context.obj({ Nums: nums }));
  const ids = treeEntries(w, root.lookupMaybe(name(w, "IDTree"), w.lib.PDFDict), "Names");
  const names: PDFObject[] = [];
  for (let i = 0; i + 1 < ids.length; i += 2) if (kept.has(ids[i + 1] as PDFRef)) names.push(ids[i], ids[i + 1]);
  if (root.has(name(w, "IDTree"))) root.set(name(w, "IDTree"), w.doc.context.obj({ Names: names }));
}

/** Indirect objects reached from the trailer; a reference to a page that is not written is cut on the way. */
function reached(w: Walk): Set<PDFRef> {
  const seen = new Set<PDFRef>();
  const stack: PDFObject[] = [];
  const trailer = w.doc.context.trailerInfo;
  for (const root of [trailer.Root, trailer.Info]) if (root) stack.push(root);
  const cut = (value: PDFObject) => value instanceof w.lib.PDFRef && isStrayPage(w, value);
  while (stack.length > 0) {
    let obj = stack.pop()!;
    if (obj instanceof w.lib.PDFRef) {
      if (seen.has(obj)) continue;
      seen.add(obj);
      const target = w.doc.context.lookup(obj);
      if (!target) continue;
      obj = target;
    }
    const dict = obj instanceof w.lib.PDFDict ? obj : obj instanceof w.lib.PDFStream ? obj.dict : null;
    if (dict) {
      for (const [key, value] of dict.entries()) {
        if (cut(value)) dict.delete(key);
        else stack.push(value);
      }
    } else if (obj instanceof w.lib.PDFArray) {
      for (let i = 0; i < obj.size(); i++) {
        if (cut(obj.get(i))) obj.set(i, w.lib.PDFNull);
        else stack.push(obj.get(i));
      }
    }
  }
  return seen;
}

/**
 * Leaves in `doc` only what its written pages and catalog reach. `pagesRemoved` tells that the
 * file lost pages: its outline, named destinations, links, form fields and tagged structure
 * then lose what led to them.
 */
export function keepOnlyWritten(lib: PdfLib, doc: PDFDocument, pagesRemoved: boolean): void {
  const w: Walk = { lib, doc, tree: treeOf(lib, doc) };
  if (pagesRemoved) {
    const names = namedDests(w);
    pruneOutline(w, names);
    pruneLinks(w, names);
    pruneNamedDests(w, names);
    pruneFields(w);
    if (destTarget(w, doc.catalog.get(name(w, "OpenAction")), names) === "gone") doc.catalog.delete(name(w, "OpenAction"));
    pruneStructure(w);
  }
  const keep = reached(w);
  for (const [ref] of doc.context.enumerateIndirectObjects()) if (!keep.has(ref)) doc.context.delete(ref);
}
