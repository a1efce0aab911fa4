// The profile page's sections about the installation: updates, data storage, diagnostics,
// the personal data export and the local preferences.
import { UpdatesSection } from "../updates/UpdatesSection";
import { DataExportSection } from "./DataExportSection";
import { DiagnosticsSection } from "./DiagnosticsSection";
import { LocalPrefsSection } from "./LocalPrefsSection";
import { StorageSection } from "./StorageSection";

export function ProfileSettingsSections() {
  return (
    <>
      <UpdatesSection />
      <StorageSection />
      <DiagnosticsSection />
      <DataExportSection />
      <LocalPrefsSection />
    </>
  );
}
