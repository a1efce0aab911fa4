// The personal data export: every document, note, workbook, the calendar of five years back
// to one year ahead, every action and the profile, in one ZIP archive. A read that fails
// stops the export with its error: an archive never leaves with data silently missing.
import type { UserProfile } from "../../auth/api";
import { getProfile } from "../../auth/api";
import { listEvents, type Event } from "../../modules/kalora/api";
import { listNotes, type Note } from "../../modules/notella/api";
import { listActions, type Action } from "../../modules/plan-action/api";
import { listDocuments, type Document } from "../../modules/scriva/api";
import { listSpreadsheets, type Spreadsheet } from "../../modules/tabrio/api";
import { INSTALLED_VERSION } from "../updates/updateState";

const DAY_MS = 86_400_000;
const ACTIONS_PAGE = 200;

export interface ExportData {
  readonly documents: readonly Document[];
  readonly notes: readonly Note[];
  readonly spreadsheets: readonly Spreadsheet[];
  readonly events: readonly Event[];
  readonly actions: readonly Action[];
  readonly profile: UserProfile;
}

export interface ExportReads {
  documents(): Promise<readonly Document[]>;
  notes(): Promise<readonly Note[]>;
  spreadsheets(): Promise<readonly Spreadsheet[]>;
  events(from: number, to: number): Promise<readonly Event[]>;
  actions(): Promise<readonly Action[]>;
  profile(): Promise<UserProfile>;
}

/** Every action, page after page. */
export async function allActions(): Promise<Action[]> {
  const actions: Action[] = [];
  let after: string | undefined;
  for (;;) {
    const page = await listActions({ limit: ACTIONS_PAGE, sort: "created_at_desc", ...(after ? { after } : {}) });
    actions.push(...page.actions);
    if (!page.has_more || page.next_cursor === null) return actions;
    after = page.next_cursor;
  }
}

/** The events with an occurrence in the range, each once however often it recurs. */
async function eventsBetween(from: number, to: number): Promise<Event[]> {
  const byId = new Map<string, Event>();
  for (const occurrence of await listEvents({ from, to })) byId.set(occurrence.event.id, occurrence.event);
  return [...byId.values()];
}

export const backendReads: ExportReads = {
  documents: () => listDocuments(),
  notes: () => listNotes(),
  spreadsheets: listSpreadsheets,
  events: eventsBetween,
  actions: allActions,
  profile: getProfile,
};

export async function gatherExport(reads: ExportReads, now: number): Promise<ExportData> {
  const [documents, notes, spreadsheets, events, actions, profile] = await Promise.all([
    reads.documents(),
    reads.notes(),
    reads.spreadsheets(),
    reads.events(now - 5 * 365 * DAY_MS, now + 365 * DAY_MS),
    reads.actions(),
    reads.profile(),
  ]);
  return { documents, notes, spreadsheets, events, actions, profile };
}

const json = (value: unknown) => JSON.stringify(value, null, 2);

function readme(exportedAt: Date): string {
  return [
    "Export de vos données VARELIX",
    `Date de l'export : ${exportedAt.toLocaleString("fr-FR")}`,
    "",
    "Cette archive contient une copie lisible de vos données personnelles, au format JSON :",
    "- scriva/documents.json : vos documents ;",
    "- notella/notes.json : vos notes ;",
    "- tabrio/spreadsheets.json : la liste de vos classeurs ;",
    "- kalora/events.json : vos événements (cinq ans en arrière, un an en avant) ;",
    "- plan-action/actions.json : toutes vos actions ;",
    "- settings/profile.json : votre profil.",
    "manifest.json indique la date de l'export, la version du programme et le nombre d'éléments.",
    "",
  ].join("\n");
}

export async function buildExportArchive(data: ExportData, exportedAt: Date): Promise<Uint8Array> {
  const { default: JSZip } = await import("jszip");
  const zip = new JSZip();
  zip.file("README.txt", readme(exportedAt));
  zip.file(
    "manifest.json",
    json({
      schema_version: 1,
      exported_at: exportedAt.toISOString(),
      app_version: INSTALLED_VERSION,
      counts: {
        scriva_documents: data.documents.length,
        notella_notes: data.notes.length,
        tabrio_spreadsheets: data.spreadsheets.length,
        kalora_events: data.events.length,
        plan_action_actions: data.actions.length,
      },
    }),
  );
  zip.file("scriva/documents.json", json(data.documents));
  zip.file("notella/notes.json", json(data.notes));
  zip.file("tabrio/spreadsheets.json", json(data.spreadsheets));
  zip.file("kalora/events.json", json(data.events));
  zip.file("plan-action/actions.json", json(data.actions));
  zip.file("settings/profile.json", json(data.profile));
  return zip.generateAsync({ type: "uint8array", compression: "DEFLATE", compressionOptions: { level: 6 } });
}

/** "varelix-export-2027-03-12T09-30.zip". */
export function exportFileName(exportedAt: Date): string {
  return `varelix-export-${exportedAt.toISOString().replace(/[:.]/g, "-").slice(0, 16)}.zip`;
}
