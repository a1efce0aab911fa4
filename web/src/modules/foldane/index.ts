// What other modules use of the explorer: the search of the indexed files.
export { search } from "./api";
