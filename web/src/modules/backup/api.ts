// Encrypted backups: writing one (by hand or automatically) with the open session, and on an
// installation without data, reading a backup's header and restoring it. Failures are `AppError`.
import type { UserProfile } from "../../auth/api";
import { invoke } from "../../ipc/invoke";

/** A backup just written: its path as given, its size in bytes and its header's creation time (ms). */
export interface BackupWritten {
  readonly path: string;
  readonly fileSize: number;
  readonly createdAt: number;
}

/** An automatic backup, and how many older automatic backups of its folder were deleted. */
export interface AutomaticBackupWritten extends BackupWritten {
  readonly removed: number;
}

/** What a backup's header says, read without any secret. */
export interface BackupHeader {
  readonly createdAt: number;
  readonly appVersion: string;
  readonly payloadSize: number;
  readonly formatVersion: number;
}

export const createBackup = (destPath: string) => invoke<BackupWritten>("cmd_backup_create", { destPath });

/** Writes an automatic backup into `dir` and keeps the `keep` newest automatic ones. */
export const createAutomaticBackup = (dir: string, keep: number) => invoke<AutomaticBackupWritten>("cmd_backup_auto", { dir, keep });

export const inspectBackup = (path: string) => invoke<BackupHeader>("cmd_backup_inspect", { path });

/** Restores onto an installation without data, with the account password or (useRecovery) the phrase. */
export const restoreBackup = (args: { path: string; secret: string; useRecovery: boolean }) => invoke<UserProfile>("cmd_backup_restore", args);
