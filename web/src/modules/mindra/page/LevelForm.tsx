// The assistant level and its provider: none, a model runtime on this computer or the local
// network (its address and one of its models), or an online service (provider, model, and
// the compatible server's address). Saving sends the whole configuration; the back end's
// refusals (plain http to an outside host, credentials in the address…) are shown under the
// form as it words them. A trial exchange checks the saved choice end to end.
import { useEffect, useId, useState } from "react";
import { useTranslation } from "react-i18next";
import { errorMessage } from "../../../ipc/errors";
import { Button, TextField } from "../../../ui/controls";
import { listLocalModels, runTask, setSettings, type CloudProvider, type MindraLevel, type MindraSettings, type MindraTaskResult } from "../api";
import { CloudKey } from "./CloudKey";
import { CLOUD_PROVIDERS, DEFAULT_CLOUD_MODELS, composeProviders, readProviders, type ProvidersForm } from "./providers";

const LEVELS: readonly MindraLevel[] = ["N0", "N1", "N2"];

type Trial = { readonly state: "running" } | { readonly state: "done"; readonly result: MindraTaskResult } | { readonly state: "failed"; readonly message: string };

export function LevelForm({ stored, onSaved, onExchanged }: { stored: MindraSettings; onSaved(settings: MindraSettings): void; onExchanged(): void }) {
  const { t } = useTranslation("mindra");
  const [level, setLevel] = useState<MindraLevel>(stored.level);
  const [form, setForm] = useState<ProvidersForm>(() => readProviders(stored.providers_json));
  const [models, setModels] = useState<readonly string[] | null>(null);
  const [listing, setListing] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [trial, setTrial] = useState<Trial | null>(null);
  const groupName = useId();
  const modelId = useId();
  const providerId = useId();
  const edit = (changes: Partial<ProvidersForm>) => setForm((current) => ({ ...current, ...changes }));

  useEffect(() => {
    setLevel(stored.level);
    setForm(readProviders(stored.providers_json));
  }, [stored]);

  const composed = composeProviders(stored.providers_json, form);
  // Compared with the stored choice as this form would write it, so a text written in
  // another member order does not count as a change.
  const dirty = level !== stored.level || composed !== composeProviders(stored.providers_json, readProviders(stored.providers_json));

  /** Saves the form; answers the saved settings, or null with the refusal shown. */
  const save = async (): Promise<MindraSettings | null> => {
    setProblem(null);
    setSaving(true);
    try {
      const saved = await setSettings({ level, providers_json: composed });
      onSaved(saved);
      return saved;
    } catch (error) {
      setProblem(errorMessage(error));
      return null;
    } finally {
      setSaving(false);
    }
  };

  const listModels = async () => {
    setProblem(null);
    setListing(true);
    try {
      const names = await listLocalModels(form.localUrl.trim() || null);
      setModels(names);
      if (names.length > 0 && !names.includes(form.localModel)) edit({ localModel: names[0] });
    } catch (error) {
      setModels(null);
      setProblem(errorMessage(error));
    } finally {
      setListing(false);
    }
  };

  const tryExchange = async () => {
    if (dirty && !(await save())) return;
    setTrial({ state: "running" });
    try {
      setTrial({ state: "done", result: await runTask({ task: "free", input: t("trial.prompt") }) });
    } catch (error) {
      setTrial({ state: "failed", message: errorMessage(error) });
    }
    onExchanged();
  };

  const modelChoices = models ?? [];
  const shownModels = form.localModel && !modelChoices.includes(form.localModel) ? [form.localModel, ...modelChoices] : modelChoices;

  return (
    <form
      className="flex flex-col gap-4"
      data-testid="mindra-level"
      onSubmit={(event) => {
        event.preventDefault();
        void save();
      }}
    >
      <fieldset className="flex flex-col gap-2">
        <legend className="mb-1 text-sm font-medium">{t("level.legend")}</legend>
        {LEVELS.map((value) => (
          <label key={value} className="flex items-start gap-2 text-sm">
            <input type="radio" name={groupName} value={value} checked={level === value} onChange={() => setLevel(value)} className="mt-1" />
            <span>
              <span className="font-medium">{t(`level.${value}.label`)}</span>
              <span className="block text-muted">{t(`level.${value}.hint`)}</span>
            </span>
          </label>
        ))}
      </fieldset>

      {level === "N1" && (
        <div className="flex flex-col gap-3 rounded border border-line p-3" data-testid="mindra-local">
          <TextField label={t("local.url")} hint={t("local.urlHint")} value={form.localUrl} onChange={(e) => edit({ localUrl: e.target.value })} spellCheck={false} />
          <div className="flex flex-wrap items-end gap-2">
            <div className="flex min-w-48 flex-col gap-1">
              <label htmlFor={modelId} className="text-sm font-medium">
                {t("local.model")}
              </label>
              <select id={modelId} value={form.localModel} onChange={(e) => edit({ localModel: e.target.value })} className="rounded-md border border-line bg-panel px-3 py-2 text-sm">
                {shownModels.length === 0 && <option value="">{t("local.noModel")}</option>}
                {shownModels.map((name) => (
                  <option key={name} value={name}>
                    {name}
                  </option>
                ))}
              </select>
            </div>
            <Button variant="secondary" disabled={listing} onClick={() => void listModels()}>
              {listing ? t("local.listing") : t("local.list")}
            </Button>
          </div>
          {models !== null && (
            <p role="status" className="text-xs text-muted">
              {models.length === 0 ? t("local.none") : t("local.found", { count: models.length })}
            </p>
          )}
        </div>
      )}

      {level === "N2" && (
        <div className="flex flex-col gap-3 rounded border border-line p-3" data-testid="mindra-cloud">
          <p className="text-sm text-muted">{t("cloud.privacy")}</p>
          <div className="flex flex-col gap-1">
            <label htmlFor={providerId} className="text-sm font-medium">
              {t("cloud.provider")}
            </label>
            <select id={providerId} value={form.cloudProvider} onChange={(e) => edit({ cloudProvider: e.target.value as CloudProvider })} className="rounded-md border border-line bg-panel px-3 py-2 text-sm">
              {CLOUD_PROVIDERS.map((name) => (
                <option key={name} value={name}>
                  {t(`cloud.providers.${name}`)}
                </option>
              ))}
            </select>
          </div>
          <TextField
            label={t("cloud.model")}
            hint={DEFAULT_CLOUD_MODELS[form.cloudProvider] ? t("cloud.modelDefault", { model: DEFAULT_CLOUD_MODELS[form.cloudProvider] }) : t("cloud.modelRequired")}
            value={form.cloudModel}
            onChange={(e) => edit({ cloudModel: e.target.value })}
            spellCheck={false}
          />
          {form.cloudProvider === "openai_compatible" && (
            <TextField label={t("cloud.baseUrl")} hint={t("cloud.baseUrlHint")} value={form.cloudBaseUrl} onChange={(e) => edit({ cloudBaseUrl: e.target.value })} spellCheck={false} />
          )}
          <CloudKey provider={form.cloudProvider} beforeStore={dirty ? save : null} />
        </div>
      )}

      {problem && (
        <p role="alert" className="rounded border border-danger p-2 text-sm text-danger" data-testid="mindra-problem">
          {problem}
        </p>
      )}

      <div className="flex flex-wrap gap-2">
        <Button type="submit" disabled={saving || !dirty}>
          {saving ? t("level.saving") : t("level.save")}
        </Button>
        {level !== "N0" && (
          <Button variant="secondary" disabled={saving || trial?.state === "running"} onClick={() => void tryExchange()}>
            {trial?.state === "running" ? t("trial.running") : t("trial.run")}
          </Button>
        )}
      </div>
      {!dirty && stored.updated_at > 0 && <p className="text-xs text-muted">{t("level.saved")}</p>}

      {trial?.state === "done" && (
        <div role="status" className="rounded border border-line p-2 text-sm" data-testid="mindra-trial">
          <p>{t("trial.answer", { model: trial.result.model, seconds: (trial.result.duration_ms / 1000).toFixed(1) })}</p>
          <p className="mt-1 whitespace-pre-wrap">{trial.result.output}</p>
        </div>
      )}
      {trial?.state === "failed" && (
        <p role="alert" className="rounded border border-danger p-2 text-sm text-danger" data-testid="mindra-trial">
          {t("trial.failed", { error: trial.message })}
        </p>
      )}
    </form>
  );
}
