// The documents module as the shell knows it: its page and targets, its search, its recent
// documents, its part of the personal export and of the diagnostics.
import { FileText } from "lucide-react";
import type { ModuleDeclaration } from "../../app/moduleContract";
import { jsonExportFile } from "../../app/settings/dataExport";
import { excerptOf, matchesQuery } from "../../app/search/globalSearch";
import { countOf } from "../../app/settings/diagnostics";
import { listDocumentHeads, listDocuments, searchDocuments } from "./api";

export const scriva: ModuleDeclaration = {
  route: "scriva",
  nav: { labelKey: "routes.scriva", icon: FileText, name: { fr: "Traitement de texte", en: "Word processor" }, keywords: ["scriva", "document", "texte"] },
  page: {
    load: () => import("./ScrivaPage"),
    intents: ["new", "open"],
    extensions: ["docx", "odt", "fodt"],
    artefact: "scriva_doc",
    create: { label: { fr: "Nouveau document", en: "New document" }, keywords: ["créer", "document"] },
  },
  search: {
    labelKey: "search.modules.scriva",
    run: async (query, limit) =>
      (await searchDocuments(query)).slice(0, limit).map((doc) => ({ module: "scriva", target: doc.id, title: doc.title, detail: excerptOf(doc.content_text) })),
  },
  recent: async (limit) => (await listDocumentHeads()).slice(0, limit).map((d) => ({ module: "scriva", target: d.id, title: d.title, updatedAt: d.updated_at })),
  sources: { sourceTypes: ["scriva_doc"], targetOf: (_type, id) => id },
  bridge: {
    source: "document",
    needsQuery: false,
    find: async (typed, limit) =>
      (await listDocumentHeads(false)).filter((d) => matchesQuery(typed, d.title)).slice(0, limit).map((d) => ({ kind: "scriva_document", ref: d.id, label: d.title })),
  },
  exportPart: async () => {
    const documents = await listDocuments();
    return [jsonExportFile("scriva/documents.json", "scriva_documents", "- scriva/documents.json : vos documents ;", documents)];
  },
  diagnostics: async () => [await countOf("diagnostics.documents", "SCRIVA docs        : ", () => listDocumentHeads())],
};

