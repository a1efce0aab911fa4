// What other modules use of the backups: whether the home page's reminder is due.
export { reminderShown, useAutoBackup } from "./autoBackup";
