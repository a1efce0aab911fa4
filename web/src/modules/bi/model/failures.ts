// A failed query or description as the page explains it: a sentence for its kind (what
// happened and what to do), then the engine's own words when they add something.
import { errorMessage } from "../../../ipc/errors";
import { BI_ERRORS } from "../api";

export interface Explained {
  /** Translation key of the sentence, in the bi namespace. */
  readonly key: string;
  /** The back end's text, or null when the sentence says it all. */
  readonly detail: string | null;
}

export function explainFailure(error: unknown): Explained {
  if (!BI_ERRORS.is(error)) return { key: "failure.Other", detail: errorMessage(error) };
  switch (error.kind) {
    case "SessionRequired":
      return { key: "failure.SessionRequired", detail: null };
    // The sandbox's time limit: its message only repeats what the sentence says.
    case "Timeout":
      return { key: "failure.Timeout", detail: null };
    case "InvalidInput":
    case "NotFound":
    case "PathNotAllowed":
    case "Query":
    case "DatabaseError":
    case "Internal":
      return { key: `failure.${error.kind}`, detail: errorMessage(error) };
  }
}
