// The personal data export: every module's declared part (documents, notes, workbooks, the
// calendar of five years back to one year ahead, every action…) and the profile, in one ZIP
// archive. A read that fails stops the export with its error: an archive never leaves with
// data silently missing.
import type { UserProfile } from "../../auth/api";
import { getProfile } from "../../auth/api";
import { modules, type ExportFile } from "../moduleContract";
import { INSTALLED_VERSION } from "../updates/updateState";

export interface ExportData {
  readonly files: readonly ExportFile[];
  readonly profile: UserProfile;
}

export interface ExportReads {
  /** The modules' parts, in their order. */
  parts: readonly ((now: number) => Promise<readonly ExportFile[]>)[];
  profile(): Promise<UserProfile>;
}

export const backendReads = (): ExportReads => ({
  parts: modules().flatMap((module) => (module.exportPart ? [module.exportPart] : [])),
  profile: getProfile,
});

export async function gatherExport(reads: ExportReads, now: number): Promise<ExportData> {
  const [parts, profile] = await Promise.all([Promise.all(reads.parts.map((part) => part(now))), reads.profile()]);
  return { files: parts.flat(), profile };
}

const json = (value: unknown) => JSON.stringify(value, null, 2);

/** A module's list as one file of the archive: pretty-printed, counted under `countKey`. */
export function jsonExportFile(path: string, countKey: string, readme: string, items: readonly unknown[]): ExportFile {
  return { path, content: json(items), count: { key: countKey, value: items.length }, readme };
}

function readme(exportedAt: Date, files: readonly ExportFile[]): string {
  return [
    "Export de vos données VARELIX",
    `Date de l'export : ${exportedAt.toLocaleString("fr-FR")}`,
    "",
    "Cette archive contient une copie lisible de vos données personnelles, au format JSON :",
    ...files.flatMap((file) => (file.readme ? [file.readme] : [])),
    "- settings/profile.json : votre profil.",
    "manifest.json indique la date de l'export, la version du programme et le nombre d'éléments.",
    "",
  ].join("\n");
}

export async function buildExportArchive(data: ExportData, exportedAt: Date): Promise<Uint8Array> {
  const { default: JSZip } = await import("jszip");
  const zip = new JSZip();
  zip.file("README.txt", readme(exportedAt, data.files));
  const counts = Object.fromEntries(data.files.flatMap((file) => (file.count ? [[file.count.key, file.count.value]] : [])));
  zip.file("manifest.json", json({ schema_version: 1, exported_at: exportedAt.toISOString(), app_version: INSTALLED_VERSION, counts }));
  for (const file of data.files) zip.file(file.path, file.content);
  zip.file("settings/profile.json", json(data.profile));
  return zip.generateAsync({ type: "uint8array", compression: "DEFLATE", compressionOptions: { level: 6 } });
}

/** "varelix-export-2027-03-12T09-30.zip". */
export function exportFileName(exportedAt: Date): string {
  return `varelix-export-${exportedAt.toISOString().replace(/[:.]/g, "-").slice(0, 16)}.zip`;
}
