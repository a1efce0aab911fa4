// The writing profiles switched on for the open document; each toggle replaces the whole
// set and shows what the back end answers.
import { useEffect, useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { runCommand } from "../../../ui/runCommand";
import { listActiveProfiles, setActiveProfiles, type WritingProfile } from "../api";
import { useScriva } from "../store";
import { toggledProfiles, WRITING_PROFILES } from "../actions/profiles";
import { afterPaint } from "./afterPaint";

export function ProfilesBar({ documentId }: { documentId: string }) {
  const { t } = useTranslation("scriva");
  // Looked up once per language: the bar is drawn again as the text shows and as its answer comes.
  const labels = useMemo(() => ({ group: t("profiles.label"), profiles: WRITING_PROFILES.map((profile) => t(`profiles.${profile}`)) }), [t]);
  const [active, setActive] = useState<readonly WritingProfile[] | null>(null);
  // False while the editor is prepared around the document, before its text is there.
  const shown = useScriva((s) => s.opened?.document.id === documentId);

  useEffect(() => {
    if (!shown) return;
    let current = true;
    setActive(null);
    // Asked once the text is on screen: the document's first frame does not wait for the answer.
    const cancel = afterPaint(() => {
      void runCommand(() => listActiveProfiles(documentId)).then((outcome) => {
        if (current && outcome.ok) setActive(outcome.value);
      });
    });
    return () => {
      current = false;
      cancel();
    };
  }, [documentId, shown]);

  const toggle = async (profile: WritingProfile) => {
    if (active === null) return;
    const outcome = await runCommand(() => setActiveProfiles(documentId, toggledProfiles(active, profile)));
    if (outcome.ok) setActive(outcome.value);
  };

  return (
    <div role="group" aria-label={labels.group} className="flex gap-1">
      {WRITING_PROFILES.map((profile, index) => (
        <button
          key={profile}
          type="button"
          aria-pressed={active?.includes(profile) ?? false}
          disabled={active === null}
          onClick={() => void toggle(profile)}
          className="rounded-full border border-line px-2 py-0.5 text-xs text-muted aria-pressed:border-accent aria-pressed:bg-accent aria-pressed:text-accent-ink"
        >
          {labels.profiles[index]}
        </button>
      ))}
    </div>
  );
}
