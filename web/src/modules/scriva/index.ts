// What other modules use of the documents: listing, reading and creating them.
export { createDocument, getDocument, listDocumentHeads, type Document } from "./api";
