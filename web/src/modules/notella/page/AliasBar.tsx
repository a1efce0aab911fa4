// The alias bar: the other names of the open note. The typed text goes out trimmed (an empty
// one is not sent), an alias is removed by its stored text, and the list is read again after
// each change. A name another note holds stays with it, and the notice names that note.
import { memo } from "react";
import { useTranslation } from "react-i18next";
import { AtSign } from "lucide-react";
import { addAlias, removeAlias, useNotella } from "../store";
import { ChipBar } from "./ChipBar";

const NONE = [] as const;

export const AliasBar = memo(function AliasBar({ noteId }: { noteId: string }) {
  const { t } = useTranslation("notella");
  const aliases = useNotella((s) => s.details?.aliases) ?? NONE;
  const busy = useNotella((s) => s.busy);
  return (
    <ChipBar
      label={t("aliases.heading")}
      icon={<AtSign className="h-4 w-4 text-muted" aria-hidden />}
      chips={aliases.map((alias) => ({ key: alias.id, value: alias.alias, text: alias.alias, removeLabel: t("aliases.remove", { alias: alias.alias }) }))}
      addLabel={t("aliases.add")}
      busy={busy}
      testId="alias-bar"
      chipTestId="note-alias"
      onAdd={(typed) => addAlias(noteId, typed)}
      onRemove={(chip) => void removeAlias(noteId, chip.value)}
    />
  );
});
