// The audience window of a presentation: the program's languages, fonts and styles, and
// the projection view for its channel. No sign-in and no shell: it shows what the desk
// sends and calls no command.
import { use } from "react";
import { I18nextProvider } from "react-i18next";
import { createI18n } from "../../../i18n/setup";
import { AudienceView } from "./AudienceView";
import "../../../prefs/fonts";
import "../../../styles/theme.css";

const i18nReady = createI18n(undefined, ["common", "deckaro-present"]);

export default function ProjectionEntry({ channel }: { channel: string }) {
  const i18n = use(i18nReady);
  return (
    <I18nextProvider i18n={i18n}>
      <AudienceView channel={channel} />
    </I18nextProvider>
  );
}
