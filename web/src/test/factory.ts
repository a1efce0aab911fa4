// Test data of the front end, one maker per reply shape: each fills every member with a
// plausible value, and a test names only the members its case is about.
import type { OpenedFilesReply } from "../app/api";
import type { UserProfile } from "../auth/api";
import type { Action, ActionSource } from "../modules/plan-action/api";
import type { StorageInfo } from "../storage/api";
import type { Document, DocumentSnapshot } from "../modules/scriva/api";
import type { DeckSnapshot } from "../modules/deckaro/api";
import type { FlatViewFile, FsEntry } from "../modules/foldane/api";

export function makeProfile(over: Partial<UserProfile> = {}): UserProfile {
  return {
    user_id: "0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b",
    display_name: "Alice",
    email: "alice@example.com",
    created_at: 1,
    updated_at: 1,
    ...over,
  };
}

export function makeStorageInfo(over: Partial<StorageInfo> = {}): StorageInfo {
  return {
    currentDataDir: "/home/u/.local/share/varelix",
    defaultDataDir: "/home/u/.local/share/varelix",
    isCustom: false,
    configFilePath: "/home/u/.local/share/varelix/storage.json",
    hasResidualsAtDefault: false,
    dataDirAvailable: true,
    ...over,
  };
}

export function makeOpenedFiles(over: Partial<OpenedFilesReply> = {}): OpenedFilesReply {
  return { paths: [], refused: [], ...over };
}

export function makeDocument(over: Partial<Document> = {}): Document {
  return {
    id: "0190a1b2c3d47e5f8a9b0c1d2e3f4a5b",
    title: "Sans titre",
    content_json: "",
    content_text: null,
    color_id: null,
    color_hex: null,
    created_at: 1,
    updated_at: 1,
    deleted_at: null,
    page_properties: null,
    ...over,
  };
}

export function makeAction(over: Partial<Action> = {}): Action {
  const id = over.id ?? "0190a1b2c3d47e5f8a9b0c1d2e3f4a5b";
  return {
    id,
    tenant_id: "0190a1b2c3d47e5f8a9b0c1d2e3f4a00",
    parent_id: null,
    title: id,
    description: null,
    status: "todo",
    priority: "medium",
    due_date: null,
    depth: 0,
    created_at: 0,
    updated_at: 0,
    completed_at: null,
    ...over,
  };
}

export function makeSnapshot(over: Partial<DocumentSnapshot> = {}): DocumentSnapshot {
  return {
    id: "0190a1b2c3d47e5f8a9b0c1d2e3f4a60",
    document_id: "0190a1b2c3d47e5f8a9b0c1d2e3f4a5b",
    title: "Sans titre",
    content_json: "",
    content_text: null,
    label: null,
    snapshot_at: 1,
    kind: "manual",
    ...over,
  };
}

export function makeActionSource(over: Partial<ActionSource> = {}): ActionSource {
  return {
    action_id: "0190a1b2c3d47e5f8a9b0c1d2e3f4a5b",
    source_type: "scriva_doc",
    source_id: "doc",
    source_label: "Rapport",
    source_deep_link: "doc",
    source_removed_at: null,
    is_primary: true,
    created_at: 0,
    ...over,
  };
}

export function makeDeckSnapshot(over: Partial<DeckSnapshot> = {}): DeckSnapshot {
  return {
    id: "0190a1b2c3d47e5f8a9b0c1d2e3f4a70",
    deck_id: "0190a1b2c3d47e5f8a9b0c1d2e3f4a71",
    name: "Présentation sans titre",
    deck_json: '{"version":1,"slides":[]}',
    label: null,
    snapshot_at: 1,
    kind: "auto",
    ...over,
  };
}

export function makeFsEntry(over: Partial<FsEntry> = {}): FsEntry {
  const name = over.name ?? "notes.txt";
  return { name, canonical_path: `/home/ana/${name}`, kind: "file", size: 120, mtime: 1_700_000_000_000, ext: "txt", ...over };
}

export function makeFlatViewFile(over: Partial<FlatViewFile> = {}): FlatViewFile {
  const name = over.name ?? "notes.txt";
  return {
    id: "0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a60",
    name,
    canonical_path: `/home/ana/${name}`,
    parent_path: "/home/ana",
    size: 120,
    ext: "txt",
    mtime: 1_700_000_000_000,
    category: "documents",
    state: "active",
    ...over,
  };
}

/** A PDF whose pages each show their lines in Helvetica 12, one text operator per line, from the top. */
export async function makePdfBytes(pages: readonly (readonly string[])[], options: { rotate?: number; outline?: boolean; field?: string } = {}): Promise<Uint8Array> {
  const { PDFDocument, StandardFonts, degrees, PDFName, PDFString } = await import("pdf-lib");
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  for (const lines of pages) {
    const page = doc.addPage([300, 400]);
    lines.forEach((line, i) => page.drawText(line, { x: 20, y: 360 - i * 20, size: 12, font }));
    if (options.rotate) page.setRotation(degrees(options.rotate));
  }
  if (options.field) doc.getForm().createTextField(options.field).addToPage(doc.getPage(0), { x: 20, y: 20, width: 100, height: 20 });
  if (options.outline) {
    const item = doc.context.register(doc.context.obj({ Title: PDFString.of("Start"), Dest: [doc.getPage(0).ref, PDFName.of("Fit")] }));
    const outlines = doc.context.register(doc.context.obj({ Type: "Outlines", First: item, Last: item, Count: 1 }));
    doc.catalog.set(PDFName.of("Outlines"), outlines);
  }
  return doc.save();
}

/** A 300 × 400 page whose content is `content` (Helvetica as /F1), with a form object /X1 drawing `stamp`. */
export async function makePdfWithContent(content: string, stamp = ""): Promise<Uint8Array> {
  const { PDFDocument, PDFName, StandardFonts } = await import("pdf-lib");
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  const page = doc.addPage([300, 400]);
  const fonts = doc.context.obj({ F1: font.ref });
  const form = doc.context.register(
    doc.context.stream(stamp, { Type: "XObject", Subtype: "Form", BBox: [0, 0, 300, 400], Resources: doc.context.obj({ Font: fonts }) }),
  );
  page.node.set(PDFName.of("Resources"), doc.context.obj({ Font: fonts, XObject: doc.context.obj({ X1: form }) }));
  page.node.set(PDFName.of("Contents"), doc.context.register(doc.context.stream(content)));
  return doc.save();
}
