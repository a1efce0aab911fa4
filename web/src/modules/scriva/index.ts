// What other modules use of the documents: listing, reading and creating them.
export { createDocument, getDocument, listDocumentHeads, type Document } from "./api";
// The editor's schema: the names under which a stored document holds its nodes and marks.
export { documentSchema } from "./editor/schema";
