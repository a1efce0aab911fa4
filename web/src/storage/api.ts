// The data folder and the database behind it: where the data lives, moving it, clean-up of
// what a move left behind, and the database's own health. Failures are `AppError`.
import { invoke } from "../ipc/invoke";

/** Where the data lives now and where it lives by default. */
export interface StorageInfo {
  readonly currentDataDir: string;
  readonly defaultDataDir: string;
  readonly isCustom: boolean;
  readonly configFilePath: string;
  readonly hasResidualsAtDefault: boolean;
  readonly dataDirAvailable: boolean;
}

/** Sizes of the database's three files (0 for one that cannot be read) and whether the key folder exists. */
export interface StorageDiagnostics {
  readonly dataDir: string;
  readonly dbSizeBytes: number;
  readonly dbWalSizeBytes: number;
  readonly dbShmSizeBytes: number;
  readonly dbTotalBytes: number;
  readonly authDirExists: boolean;
}

/** A user row of the open database. */
export interface DbUser {
  readonly id: string;
  readonly display_name: string;
  readonly email: string | null;
}

/** The open database's schema version against the one this program knows. */
export interface DbHealth {
  readonly schema_version: number;
  readonly latest_schema_version: number;
  readonly ok: boolean;
}

export const storageInfo = () => invoke<StorageInfo>("cmd_storage_get_info");

/** Points the program at another existing folder; it takes effect at the next start. */
export const setStoragePointer = (newPath: string) => invoke<null>("cmd_storage_set_pointer", { newPath });

/** Goes back to the default folder; it takes effect at the next start. */
export const resetStoragePointer = () => invoke<null>("cmd_storage_reset_pointer_to_default");

export const storageDiagnostics = () => invoke<StorageDiagnostics>("cmd_storage_get_diagnostics");

/** Removes what a move left in the default folder; answers how many of the four entries went (0 to 4). */
export const cleanupResiduals = () => invoke<number>("cmd_storage_cleanup_residuals");

/** Moves the data to `newPath`, ends the session and then the program. */
export const relocateStorage = (newPath: string) => invoke<null>("cmd_storage_relocate", { newPath });

/** A user of the open session's tenant, or null. */
export const dbUser = (id: string) => invoke<DbUser | null>("cmd_db_get_user", { id });

export const dbHealth = () => invoke<DbHealth>("cmd_db_health_check");
