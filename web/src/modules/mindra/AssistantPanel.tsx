// The assistant's conversation panel: the user's requests, what the tools read, the model's
// answers, and its proposals, which change nothing until the user accepts them. While the
// panel is mounted, shown or kept behind another tab, outside assistant clients may use the
// same tools, with the user's consent: asked over the page when the panel is hidden.
import { useEffect, useRef, useState, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { errorMessage } from "../../ipc/errors";
import { Button } from "../../ui/controls";
import { runCommand } from "../../ui/runCommand";
import type { ChatMessage } from "./api";
import { mcpDefinitions, offerExternalTools, type ExternalTools } from "./externalTools";
import { McpSection } from "./page/McpSection";
import { sensitiveDataGuard, type SensitiveKind } from "./sensitiveData";
import type { Guard, GuardDecision, ToolLoopOutcome, ToolTrace } from "./toolLoop";
import { useQuestions } from "./useQuestions";

/** What the panel hands the page for one request. */
export interface AssistantRequest<P> {
  readonly history: readonly ChatMessage[];
  readonly userText: string;
  readonly signal: AbortSignal;
  readonly guard: Guard;
  onProgress(trace: ToolTrace<P>): void;
}

/** A finished request and the document as it was when the request started. */
export interface AssistantAnswer<P, D> {
  readonly outcome: ToolLoopOutcome<P>;
  readonly base: D;
}

export interface AssistantPanelProps<P, D> {
  readonly intro: readonly string[];
  readonly placeholder: string;
  run(request: AssistantRequest<P>): Promise<AssistantAnswer<P, D>>;
  readonly external?: ExternalTools<P, D>;
  /** False while the panel is kept behind another tab: its questions to the user come over the page. */
  readonly shown?: boolean;
  /** The trace line of a tool call, or null when it reads nothing worth showing. */
  traceLabel(trace: ToolTrace<P>): string | null;
  renderProposal(proposals: readonly P[]): ReactNode;
  /** Applies accepted proposals; answers the reason when nothing could be applied. */
  onAccept(proposals: readonly P[], base: D): string | null;
}

type BatchState = "pending" | "accepted" | "refused" | "failed";
interface Batch<P, D> {
  readonly id: number;
  readonly proposals: readonly P[];
  readonly base: D;
  readonly external: boolean;
  readonly state: BatchState;
  readonly message?: string;
}
type Item<P, D> =
  | { readonly kind: "user" | "assistant" | "notice" | "error"; readonly text: string }
  | { readonly kind: "trace"; readonly text: string; readonly external: boolean }
  | { readonly kind: "batch"; readonly batch: Batch<P, D> };

type Question = { readonly kind: "consent"; readonly tool: string } | { readonly kind: "guard"; readonly found: readonly SensitiveKind[] };

const STOP_NOTICES: Partial<Record<ToolLoopOutcome<unknown>["stopReason"], string>> = {
  aborted: "panel.aborted",
  stopped: "panel.stopped",
  max_steps: "panel.maxSteps",
};

let batchIds = 0;

export function AssistantPanel<P, D>({ intro, placeholder, run, external, shown = true, traceLabel, renderProposal, onAccept }: AssistantPanelProps<P, D>) {
  const { t } = useTranslation("mindra");
  const [items, setItems] = useState<readonly Item<P, D>[]>([]);
  const [text, setText] = useState("");
  const [running, setRunning] = useState<AbortController | null>(null);
  const history = useRef<readonly ChatMessage[]>([]);
  const questions = useQuestions<Question>();
  const push = (...added: Item<P, D>[]) => setItems((list) => [...list, ...added]);

  // Latest callbacks for the outside tools, registered once per shown panel.
  const live = useRef({ traceLabel, external, ask: questions.ask, shown, t });
  live.current = { traceLabel, external, ask: questions.ask, shown, t };
  const externalBatch = useRef<Batch<P, D> | null>(null);
  const externalPrefix = external?.prefix;
  const documentKey = external?.document.key;
  const documentTitle = external?.document.title;
  useEffect(() => {
    if (!live.current.external) return;
    return offerExternalTools<P, D>(
      {
        prefix: live.current.external.prefix,
        tools: live.current.external.tools,
        document: live.current.external.document,
        begin: () => live.current.external!.begin(),
        execute: (name, input, proposals) => live.current.external!.execute(name, input, proposals),
      },
      {
        // A question the panel lets go of unanswered (its page left) is no decision of the user's.
        consent: async (tool) => ({ allow: true, refuse: false, unanswered: null })[await live.current.ask<"allow" | "refuse" | "unanswered">({ kind: "consent", tool }, "unanswered")],
        pending: () => externalBatch.current?.proposals ?? [],
        record: (trace, base) => {
          const label = live.current.traceLabel(trace);
          if (label) push({ kind: "trace", text: label, external: true });
          if (trace.proposed === undefined) return;
          if (!live.current.shown) toast.info(live.current.t("panel.externalProposalsWaiting"));
          const open = externalBatch.current;
          const batch: Batch<P, D> = open
            ? { ...open, proposals: [...open.proposals, trace.proposed] }
            : { id: ++batchIds, proposals: [trace.proposed], base, external: true, state: "pending" };
          externalBatch.current = batch;
          setItems((list) => (open ? list.map((i) => (i.kind === "batch" && i.batch.id === batch.id ? { kind: "batch", batch } : i)) : [...list, { kind: "batch", batch }]));
        },
      },
    );
    // Registered again only for another page or document; the callbacks are read live.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [externalPrefix, documentKey, documentTitle]);

  useEffect(() => () => running?.abort(), [running]);

  const settle = (batch: Batch<P, D>, state: BatchState, message?: string) => {
    if (externalBatch.current?.id === batch.id) externalBatch.current = null;
    setItems((list) => list.map((i) => (i.kind === "batch" && i.batch.id === batch.id ? { kind: "batch", batch: { ...batch, state, message } } : i)));
  };
  const accept = (batch: Batch<P, D>) => {
    const refused = onAccept(batch.proposals, batch.base);
    settle(batch, refused === null ? "accepted" : "failed", refused ?? undefined);
  };

  const send = async () => {
    const userText = text.trim();
    if (!userText || running) return;
    const controller = new AbortController();
    setRunning(controller);
    setText("");
    push({ kind: "user", text: userText });
    const guard = sensitiveDataGuard((found) => questions.ask<GuardDecision>({ kind: "guard", found }, "stop"));
    const onProgress = (trace: ToolTrace<P>) => {
      const label = traceLabel(trace);
      if (label) push({ kind: "trace", text: label, external: false });
    };
    const done = await runCommand(() => run({ history: history.current, userText, signal: controller.signal, guard, onProgress }));
    setRunning(null);
    if (!done.ok) return push({ kind: "error", text: t("panel.failed", { error: errorMessage(done.error) }) });
    const { outcome, base } = done.value;
    const notice = STOP_NOTICES[outcome.stopReason];
    // A request cut short may end on tool calls without their results, which no model
    // accepts in a conversation: the next request starts from the last complete one.
    if (!notice) history.current = outcome.messages;
    if (outcome.text) push({ kind: "assistant", text: outcome.text });
    if (notice) push({ kind: "notice", text: t(notice) });
    if (outcome.proposals.length > 0) push({ kind: "batch", batch: { id: ++batchIds, proposals: outcome.proposals, base, external: false, state: "pending" } });
  };

  const question = questions.current;
  const questionView = question && (
    <div role="alertdialog" aria-label={t("panel.question")} className="space-y-2 rounded border border-accent p-2" data-testid="assistant-question">
      {question.question.kind === "consent" ? (
        <>
          <p>{t("consent.question", { tool: question.question.tool })}</p>
          <div className="flex gap-2">
            <Button onClick={() => question.answer("allow")}>{t("consent.allow")}</Button>
            <Button variant="secondary" onClick={() => question.answer("refuse")}>{t("consent.refuse")}</Button>
          </div>
        </>
      ) : (
        <>
          <p>{t("guard.question", { kinds: question.question.found.map((k) => t(`guard.kinds.${k}`)).join(", ") })}</p>
          <div className="flex flex-wrap gap-2">
            <Button variant="secondary" onClick={() => question.answer("stop")}>{t("guard.stop")}</Button>
            <Button variant="secondary" onClick={() => question.answer("send")}>{t("guard.send")}</Button>
            <Button onClick={() => question.answer("redact")}>{t("guard.redact")}</Button>
          </div>
        </>
      )}
    </div>
  );
  return (
    <section className="flex h-full min-h-0 flex-col gap-2 p-2 text-sm" data-testid="assistant-panel" aria-label={t("panel.title")}>
      <div className="min-h-0 flex-1 space-y-2 overflow-y-auto" aria-live="polite">
        {intro.map((line) => (
          <p key={line} className="text-muted">{line}</p>
        ))}
        {items.map((item, i) => (
          <ItemView key={i} item={item} renderProposal={renderProposal} onAccept={accept} onRefuse={(b) => settle(b, "refused")} />
        ))}
      </div>
      {external && shown && (
        <details className="rounded border border-line p-2" data-testid="assistant-mcp">
          <summary className="cursor-pointer font-medium">{t("mcp.panelTitle")}</summary>
          <div className="pt-2">
            <McpSection tools={mcpDefinitions(external.prefix, external.tools)} />
          </div>
        </details>
      )}
      {question && (shown ? questionView : createPortal(<div className="fixed inset-x-0 top-16 z-50 mx-auto w-96 max-w-full bg-panel shadow-lg">{questionView}</div>, document.body))}
      <form
        className="flex flex-col gap-1"
        onSubmit={(e) => {
          e.preventDefault();
          void send();
        }}
      >
        <textarea
          aria-label={t("panel.request")}
          placeholder={placeholder}
          className="h-20 rounded border border-line bg-panel p-2"
          value={text}
          onChange={(e) => setText(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter" && !e.shiftKey) {
              e.preventDefault();
              void send();
            }
          }}
        />
        <div className="flex justify-end gap-2">
          {running && (
            <Button type="button" variant="secondary" onClick={() => running.abort()}>
              {t("panel.stop")}
            </Button>
          )}
          <Button type="submit" disabled={running !== null || text.trim() === ""}>
            {running ? t("panel.running") : t("panel.send")}
          </Button>
        </div>
      </form>
    </section>
  );
}

function ItemView<P, D>({ item, renderProposal, onAccept, onRefuse }: { item: Item<P, D>; renderProposal(p: readonly P[]): ReactNode; onAccept(b: Batch<P, D>): void; onRefuse(b: Batch<P, D>): void }) {
  const { t } = useTranslation("mindra");
  switch (item.kind) {
    case "user":
      return <p className="ml-6 whitespace-pre-wrap rounded bg-panel p-2" data-testid="assistant-user">{item.text}</p>;
    case "assistant":
      return <p className="mr-6 whitespace-pre-wrap" data-testid="assistant-answer">{item.text}</p>;
    case "notice":
      return <p className="italic text-muted" role="status">{item.text}</p>;
    case "error":
      return <p className="text-danger" role="alert">{item.text}</p>;
    case "trace":
      return <p className="text-xs text-muted" data-testid="assistant-trace">{item.external ? t("panel.externalTrace", { text: item.text }) : item.text}</p>;
    case "batch": {
      const { batch } = item;
      return (
        <div className="space-y-2 rounded border border-line p-2" data-testid="assistant-proposals" data-state={batch.state}>
          <p className="font-semibold">{batch.external ? t("panel.externalProposals") : t("panel.proposals")}</p>
          {renderProposal(batch.proposals)}
          {batch.state === "pending" ? (
            <div className="flex gap-2">
              <Button onClick={() => onAccept(batch)}>{t("panel.accept")}</Button>
              <Button variant="secondary" onClick={() => onRefuse(batch)}>{t("panel.refuse")}</Button>
            </div>
          ) : (
            <p role="status" className={batch.state === "failed" ? "text-danger" : "text-muted"}>
              {batch.state === "failed" ? batch.message : t(batch.state === "accepted" ? "panel.accepted" : "panel.refused")}
            </p>
          )}
        </div>
      );
    }
  }
}
