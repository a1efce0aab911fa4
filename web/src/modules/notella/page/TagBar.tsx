// The tags of the open note: added by typing (the collection's tags offered), removed by
// their button.
import { memo } from "react";
import { useTranslation } from "react-i18next";
import { Tag } from "lucide-react";
import { addTag, removeTag, useNotella } from "../store";
import { ChipBar } from "./ChipBar";

const NONE = [] as const;

export const TagBar = memo(function TagBar({ noteId }: { noteId: string }) {
  const { t } = useTranslation("notella");
  const tags = useNotella((s) => s.details?.tags) ?? NONE;
  const allTags = useNotella((s) => s.allTags);
  const busy = useNotella((s) => s.busy);
  return (
    <ChipBar
      label={t("tags.heading")}
      icon={<Tag className="h-4 w-4 text-muted" aria-hidden />}
      chips={tags.map((tag) => ({ key: tag.id, value: tag.tag, text: `#${tag.tag}`, removeLabel: t("tags.remove", { tag: tag.tag }) }))}
      addLabel={t("tags.add")}
      suggestions={allTags}
      busy={busy}
      testId="note-tags"
      chipTestId="note-tag"
      onAdd={(typed) => addTag(noteId, typed)}
      onRemove={(chip) => void removeTag(noteId, chip.value)}
    />
  );
});
