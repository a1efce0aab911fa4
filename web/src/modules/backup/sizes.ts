// How backup files are named and sized on screen.
export const BACKUP_EXTENSION = "varelix-backup";

export function mebibytes(bytes: number): string {
  return (bytes / (1024 * 1024)).toFixed(1);
}

/** "varelix-2026-03-05.varelix-backup" for the given day, in local time. */
export function defaultBackupName(today: Date): string {
  const pad = (n: number) => String(n).padStart(2, "0");
  return `varelix-${today.getFullYear()}-${pad(today.getMonth() + 1)}-${pad(today.getDate())}.${BACKUP_EXTENSION}`;
}
