// The problem report dialog, opened by the window event "varelix:report-problem" (the palette's
// command, error panels with an {error} detail): a short form, then the report mailed to the
// support address, copied, or saved to a file.
import { Suspense, useEffect, useState } from "react";
import { Dialog } from "radix-ui";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { chooseSavePath, writeTextFile } from "../../ipc/dialog";
import { errorMessage } from "../../ipc/errors";
import { Button, CheckField, TextArea } from "../../ui/controls";
import { openExternal, portableDir } from "../api";
import { errorRing } from "../errorRing";
import { useRoutes } from "../routes";
import { INSTALLED_VERSION } from "../updates/updateState";
import { REPORT_PROBLEM_EVENT } from "../palette/useFrameCommands";
import {
  canSend,
  openedForm,
  PLACES,
  reportBody,
  reportFileName,
  reportSubject,
  SEVERITIES,
  SEVERITY_LABELS,
  SUPPORT_ADDRESS,
  type ReportForm,
  type Severity,
} from "./problemReport";

export function ProblemReportDialog() {
  const [form, setForm] = useState<ReportForm | null>(null);

  useEffect(() => {
    const open = (event: Event) => {
      const error = (event as CustomEvent<{ error?: unknown } | null>).detail?.error;
      setForm(openedForm(useRoutes.getState().route, error === undefined ? undefined : errorMessage(error)));
    };
    window.addEventListener(REPORT_PROBLEM_EVENT, open);
    return () => window.removeEventListener(REPORT_PROBLEM_EVENT, open);
  }, []);

  if (!form) return null;
  return (
    <Suspense fallback={null}>
      <ReportBody form={form} setForm={setForm} close={() => setForm(null)} />
    </Suspense>
  );
}

async function buildReport(form: ReportForm): Promise<{ subject: string; body: string }> {
  const portable = form.includeTech ? (await portableDir().catch(() => null)) !== null : false;
  const body = reportBody(form, {
    version: INSTALLED_VERSION,
    portable,
    userAgent: navigator.userAgent,
    language: navigator.language,
    screen: { width: screen.width, height: screen.height },
    window: { width: window.innerWidth, height: window.innerHeight },
    errors: errorRing(),
    now: new Date(),
  });
  return { subject: reportSubject(form, INSTALLED_VERSION), body };
}

function ReportBody({ form, setForm, close }: { form: ReportForm; setForm(form: ReportForm): void; close(): void }) {
  const { t } = useTranslation("settings");
  const [busy, setBusy] = useState(false);
  const change = (changes: Partial<ReportForm>) => setForm({ ...form, ...changes });
  const ready = canSend(form) && !busy;

  const act = async (work: (report: { subject: string; body: string }) => Promise<boolean>, done: string, failed: string) => {
    setBusy(true);
    try {
      if (await work(await buildReport(form))) toast.success(t(done));
    } catch (error) {
      toast.error(t(failed, { error: errorMessage(error) }));
    } finally {
      setBusy(false);
    }
  };

  const send = () => act(async (r) => (await openExternal({ kind: "mail", subject: r.subject, body: r.body }), true), "report.mailOpened", "report.mailFailed");
  const copy = () => act(async (r) => (await navigator.clipboard.writeText(`${r.subject}\n${r.body}`), true), "report.copied", "report.copyFailed");
  const save = () =>
    act(
      async (r) => {
        const path = await chooseSavePath(reportFileName(new Date()), [{ name: "Texte", extensions: ["txt"] }]);
        if (path === null) return false;
        await writeTextFile(path, `${r.subject}\n${r.body}`);
        return true;
      },
      "report.saved",
      "report.saveFailed",
    );

  return (
    <Dialog.Root open onOpenChange={(next) => (next ? undefined : close())}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-40 bg-black/40" />
        <Dialog.Content
          data-testid="problem-report"
          className="fixed top-1/2 left-1/2 z-50 flex max-h-[90vh] w-[36rem] max-w-[92vw] -translate-x-1/2 -translate-y-1/2 flex-col gap-3 overflow-auto rounded-xl border border-line bg-panel p-6 font-ui text-ink shadow-lg"
        >
          <Dialog.Title className="text-lg font-semibold">{t("report.title")}</Dialog.Title>
          <Dialog.Description className="text-sm text-muted">{t("report.recipient", { address: SUPPORT_ADDRESS })}</Dialog.Description>
          <label className="flex flex-col gap-1 text-sm font-medium">
            {t("report.severity")}
            <select value={form.severity} onChange={(e) => change({ severity: e.target.value as Severity })} className="rounded-md border border-line bg-panel px-2 py-1.5 font-normal">
              {SEVERITIES.map((severity) => (
                <option key={severity} value={severity}>
                  {SEVERITY_LABELS[severity]}
                </option>
              ))}
            </select>
          </label>
          <label className="flex flex-col gap-1 text-sm font-medium">
            {t("report.where")}
            <select value={form.module} onChange={(e) => change({ module: e.target.value })} className="rounded-md border border-line bg-panel px-2 py-1.5 font-normal">
              {PLACES.map(([id, label]) => (
                <option key={id} value={id}>
                  {label}
                </option>
              ))}
            </select>
          </label>
          <TextArea label={t("report.doing")} rows={2} value={form.doing} onChange={(e) => change({ doing: e.target.value })} />
          <TextArea label={t("report.happened")} rows={3} value={form.happened} onChange={(e) => change({ happened: e.target.value })} />
          <TextArea label={t("report.expected")} rows={2} value={form.expected} onChange={(e) => change({ expected: e.target.value })} />
          <CheckField checked={form.includeTech} onChange={(includeTech) => change({ includeTech })}>
            {t("report.includeTech")}
          </CheckField>
          <div className="flex flex-wrap justify-end gap-2">
            <Button variant="ghost" onClick={close}>
              {t("report.close")}
            </Button>
            <Button variant="secondary" disabled={!ready} onClick={() => void save()}>
              {t("report.save")}
            </Button>
            <Button variant="secondary" disabled={!ready} onClick={() => void copy()}>
              {t("report.copy")}
            </Button>
            <Button disabled={!ready} onClick={() => void send()}>
              {t("report.send")}
            </Button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
