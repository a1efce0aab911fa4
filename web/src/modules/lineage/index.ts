// What the modules use of the lineage: recording what an artefact was made from, and reading it.
export { listLineage, recordLineage, type LineageEntry } from "./api";
