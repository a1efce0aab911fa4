// The assistant's page: which AI the assistant uses (none, one on this computer or network,
// an online service with its key in the keychain), the log of what left the computer, and the
// local MCP server through which outside AI clients reach the open document's tools.
import { useEffect, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { currentMcpDocument, onMcpDocument } from "../../../app/mcpBridge";
import { useRoutes } from "../../../app/routes";
import { useTargets } from "../../../app/targets";
import { errorMessage } from "../../../ipc/errors";
import { Button } from "../../../ui/controls";
import { getSettings, type MindraSettings } from "../api";
import { AuditLog } from "./AuditLog";
import { LevelForm } from "./LevelForm";
import { McpSection } from "./McpSection";

function Section({ title, children, testId }: { title: string; children: ReactNode; testId: string }) {
  return (
    <section className="flex flex-col gap-3 rounded-lg border border-line bg-panel p-4" aria-label={title} data-testid={testId}>
      <h2 className="text-lg font-semibold">{title}</h2>
      {children}
    </section>
  );
}

export default function MindraPage() {
  const { t } = useTranslation("mindra");
  const [settings, setSettings] = useState<MindraSettings | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const [auditKey, setAuditKey] = useState(0);
  const [mcpDocument, setMcpDocument] = useState(currentMcpDocument);

  const load = () => {
    setFailure(null);
    getSettings().then(setSettings, (error: unknown) => setFailure(errorMessage(error)));
  };

  useEffect(() => {
    load();
    return onMcpDocument(() => setMcpDocument(currentMcpDocument()));
  }, []);
  // The page has no items of its own: a link to it only brings it forward.
  useTargets("mindra", () => undefined);

  return (
    <div className="h-full overflow-y-auto bg-page" data-testid="module-mindra">
      <div className="mx-auto flex max-w-3xl flex-col gap-4 p-6">
        <header>
          <h1 className="text-2xl font-semibold">{t("page.title")}</h1>
          <p className="text-sm text-muted">{t("page.intro")}</p>
        </header>
        <Section title={t("page.levelTitle")} testId="mindra-level-section">
          {settings ? (
            <LevelForm
              stored={settings}
              onSaved={setSettings}
              onExchanged={() => setAuditKey((k) => k + 1)}
            />
          ) : failure ? (
            <div role="alert" className="flex flex-col items-start gap-2 text-sm text-danger">
              <p>{t("page.loadFailed", { error: failure })}</p>
              <Button variant="secondary" onClick={load}>
                {t("page.retry")}
              </Button>
            </div>
          ) : (
            <p className="text-sm text-muted">{t("page.loading")}</p>
          )}
        </Section>
        <Section title={t("page.auditTitle")} testId="mindra-audit-section">
          <AuditLog refreshKey={auditKey} />
        </Section>
        <Section title={t("page.mcpTitle")} testId="mindra-mcp-section">
          <McpSection
            tools={mcpDocument?.definitions ?? []}
            title={mcpDocument?.title}
            empty={
              <div className="flex flex-col items-start gap-2">
                <p className="text-sm text-muted">{t("mcp.noTools")}</p>
                <div className="flex flex-wrap gap-2">
                  <Button variant="secondary" onClick={() => useRoutes.getState().navigate("deckaro")}>
                    {t("mcp.openDecks")}
                  </Button>
                  <Button variant="secondary" onClick={() => useRoutes.getState().navigate("pdf")}>
                    {t("mcp.openPdf")}
                  </Button>
                </div>
              </div>
            }
          />
        </Section>
      </div>
    </div>
  );
}
