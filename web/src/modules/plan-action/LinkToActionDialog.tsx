// Links an artefact of another module (a file, a folder…) to an action, chosen or created here.
import { useTranslation } from "react-i18next";
import { LinkPickerDialog, linkPickerTexts } from "../../ui/linkPicker/LinkPickerDialog";
import { failureKey } from "./actionRules";
import { addSource, createAction, listActions } from "./api";
import { ACTIONS_CHANGED } from "./useActionList";

export interface ActionLinkSource {
  readonly sourceType: string;
  readonly sourceId: string;
  readonly sourceLabel: string;
  readonly sourceDeepLink: string;
}

/** The page's own text for a session or depth failure; null for any other error. */
function knownFailure(error: unknown, t: (key: string) => string): string | null {
  const key = failureKey(error, "");
  return key === "" ? null : t(key);
}

export function LinkToActionDialog({ open, onOpenChange, source, onLinked }: { open: boolean; onOpenChange(open: boolean): void; source: ActionLinkSource; onLinked?(): void }) {
  const { t } = useTranslation("plan-action");
  return (
    <LinkPickerDialog
      testId="link-to-action"
      open={open}
      onOpenChange={onOpenChange}
      description={source.sourceLabel}
      texts={{ ...linkPickerTexts(t), reason: (error) => knownFailure(error, t) }}
      load={async () => (await listActions({ limit: 50, sort: "updated_at_desc" })).actions}
      create={(title) => createAction({ title })}
      link={(action) =>
        addSource({
          action_id: action.id,
          source_type: source.sourceType,
          source_id: source.sourceId,
          source_label: source.sourceLabel,
          source_deep_link: source.sourceDeepLink,
          source_removed_at: null,
          is_primary: true,
          created_at: 0,
        })
      }
      onLinked={() => {
        window.dispatchEvent(new Event(ACTIONS_CHANGED));
        onLinked?.();
      }}
    />
  );
}
