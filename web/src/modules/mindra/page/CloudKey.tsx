// The online provider's key: entered, replaced or removed in the system keychain. The page
// only learns whether one is there; what was typed is sent once and the field emptied.
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { errorMessage } from "../../../ipc/errors";
import { Button, TextField } from "../../../ui/controls";
import { deleteApiKey, hasApiKey, setApiKey, type CloudProvider, type MindraSettings } from "../api";

export function CloudKey({ provider, beforeStore }: { provider: CloudProvider; beforeStore: (() => Promise<MindraSettings | null>) | null }) {
  const { t } = useTranslation("mindra");
  const [present, setPresent] = useState<boolean | null>(null);
  const [typed, setTyped] = useState("");
  const [busy, setBusy] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    setPresent(null);
    setProblem(null);
    hasApiKey(provider).then(
      (found) => live && setPresent(found),
      (error: unknown) => live && setProblem(errorMessage(error)),
    );
    return () => {
      live = false;
    };
  }, [provider]);

  const act = async (work: () => Promise<unknown>, done: string) => {
    setBusy(true);
    setProblem(null);
    try {
      await work();
      setPresent(await hasApiKey(provider));
      toast.success(done);
    } catch (error) {
      setProblem(errorMessage(error));
    } finally {
      setBusy(false);
    }
  };

  const store = () =>
    act(async () => {
      // The compatible server's key is bound to the address saved at this moment: the
      // address shown must be saved first.
      if (beforeStore && !(await beforeStore())) throw new Error(t("key.notStored"));
      await setApiKey(provider, typed);
      setTyped("");
    }, t("key.stored"));

  return (
    <div className="flex flex-col gap-2 rounded border border-line p-2" data-testid="mindra-key">
      <p role="status" className="text-sm">
        {present === null ? t("key.reading") : present ? t("key.present") : t("key.absent")}
      </p>
      <TextField
        label={present ? t("key.replaceLabel") : t("key.label")}
        hint={provider === "openai_compatible" ? t("key.boundHint") : t("key.hint")}
        type="password"
        autoComplete="off"
        spellCheck={false}
        value={typed}
        onChange={(e) => setTyped(e.target.value)}
      />
      <div className="flex flex-wrap gap-2">
        <Button variant="secondary" disabled={busy || typed.trim() === ""} onClick={() => void store()}>
          {present ? t("key.replace") : t("key.store")}
        </Button>
        {present && (
          <Button variant="danger" disabled={busy} onClick={() => void act(() => deleteApiKey(provider), t("key.removed"))}>
            {t("key.remove")}
          </Button>
        )}
      </div>
      {problem && (
        <p role="alert" className="text-sm text-danger">
          {problem}
        </p>
      )}
    </div>
  );
}
