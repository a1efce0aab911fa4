// Names of the back-end commands (generated from the back end's command list) and the
// reply shapes the page relies on.
import type { CommandName } from "./generated/commands";

export type { CommandName };

/** The account profile as the account commands send it. */
export interface UserProfile {
  readonly user_id: string;
  readonly display_name: string;
  readonly email: string;
  readonly created_at: number;
  readonly updated_at: number;
}

export interface StorageInfo {
  readonly currentDataDir: string;
  readonly defaultDataDir: string;
  readonly isCustom: boolean;
  readonly configFilePath: string;
  readonly hasResidualsAtDefault: boolean;
  readonly dataDirAvailable: boolean;
}

export interface OpenedFilesReply {
  readonly paths: readonly string[];
  readonly refused: readonly string[];
}

export interface BackupHeader {
  readonly createdAt: number;
  readonly payloadSize: number;
}

/** Replies of the commands this layer calls; any other command's reply is `unknown` to its caller. */
export interface KnownReplies {
  cmd_storage_get_info: StorageInfo;
  cmd_storage_set_pointer: null;
  cmd_storage_reset_pointer_to_default: null;
  cmd_auth_is_first_launch: boolean;
  cmd_auth_is_authenticated: boolean;
  cmd_auth_create_user: { profile: UserProfile; recovery_phrase: string };
  cmd_auth_login: UserProfile;
  cmd_auth_restore_with_recovery: UserProfile;
  cmd_auth_get_profile: UserProfile;
  cmd_auth_update_profile: UserProfile;
  cmd_auth_change_password: null;
  cmd_auth_logout: null;
  cmd_app_take_opened_files: OpenedFilesReply;
  cmd_app_ready_to_quit: null;
  cmd_fs_grant: null;
  cmd_help_open: null;
  cmd_mcp_stop: null;
  cmd_mcp_respond: null;
  cmd_backup_inspect: BackupHeader;
  cmd_backup_restore: UserProfile;
}

export type ReplyOf<N extends CommandName> = N extends keyof KnownReplies ? KnownReplies[N] : unknown;
