// The local MCP server as a user drives it from the assistant's page, on either target
// (target.mjs), with the official MCP client: started with the tools of the document open
// elsewhere in the program (a deck on its slides, then a PDF on its pages, their assistants
// never shown), its calls asked over the document's page and answered once allowed, a call
// told to open the document while its page is left or when another document has replaced
// it, and with no document open a call answered at once. The audit log says "Refusé par vous" only for the consent the user
// declined and gives every other failure in its own words. Photographs into the target's artifacts.
import { after, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdir, mkdtemp, rm } from "node:fs/promises";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { repoRoot } from "../harness.mjs";
import { closeTargets, shotsDir, startApp } from "./target.mjs";

const webRequire = createRequire(join(repoRoot, "web", "package.json"));
const { Client } = webRequire("@modelcontextprotocol/sdk/client/index.js");
const { StreamableHTTPClientTransport } = webRequire("@modelcontextprotocol/sdk/client/streamableHttp.js");
const { PDFDocument, StandardFonts } = webRequire("pdf-lib");
const shots = shotsDir("mcp_documents");
const ACCOUNT = { email: "ines@example.com", displayName: "Inès", password: "correct horse battery" };
const REFUSED = "L'utilisateur a refusé cet appel.";
const NONE_OPEN = "Aucun document n'est ouvert dans VARELIX : ouvrez une présentation ou un PDF pour que ses outils répondent.";
const NOT_THIS_DOCUMENTS = "« deck_describe_presentation » n'est pas un outil du document ouvert (« devis ») : ouvrez le document qui le propose.";
const openFirst = (title) => `Ouvrez le document « ${title} » dans VARELIX pour que ses outils répondent.`;
// A call that nothing can run is answered at once: well before this bound, the client's own being 60 s.
const PROMPT = { timeout: 10_000 };
after(closeTargets);

/** Photographs the page, with the part named by `testId` scrolled into view when given. */
async function photograph(page, name, testId = null) {
  await mkdir(shots, { recursive: true });
  if (testId) await page.evaluate((id) => document.querySelector(`[data-testid="${id}"]`).scrollIntoView(), testId);
  await page.screenshot({ path: join(shots, `${name}.png`), fullPage: true });
}

const text = (page, testId) => page.evaluate((id) => document.querySelector(`[data-testid="${id}"]`)?.textContent ?? null, testId);
const replyText = (reply) => ({ text: reply.content[0].text, isError: reply.isError });

/** Starts the server from the assistant's page, which offers `offered`, and connects the client. */
async function startFromAssistantPage(page, offered) {
  await page.getByTestId("nav-mindra").click();
  const mcp = page.getByTestId("mcp-section");
  await mcp.getByText(offered, { exact: false }).waitFor();
  await mcp.getByRole("button", { name: "Démarrer le serveur" }).click();
  await mcp.getByTestId("mcp-token").waitFor();
  const url = await text(page, "mcp-url");
  const token = await text(page, "mcp-token");
  const client = new Client({ name: "varelix-e2e", version: "1.0.0" });
  await client.connect(new StreamableHTTPClientTransport(new URL(url), { requestInit: { headers: { Authorization: `Bearer ${token}` } } }));
  return client;
}

/** Calls `tool`; the user answers the question put over the page with `decision`. */
async function callWithConsent(page, client, tool, args, decision) {
  const called = client.callTool({ name: tool, arguments: args });
  const question = page.getByTestId("assistant-question");
  await question.getByText(`« ${tool} »`, { exact: false }).waitFor();
  await question.getByRole("button", { name: decision }).click();
  const reply = await called;
  await question.waitFor({ state: "detached" });
  return reply;
}

/** The outcomes the assistant's page shows for the outside calls, newest first. */
async function outsideOutcomes(page, count) {
  await page.getByTestId("nav-mindra").click();
  await page.getByRole("button", { name: "Actualiser" }).click();
  for (let i = 0; i < 100; i++) {
    const rows = await page.evaluate(() =>
      [...document.querySelectorAll('[data-testid="audit-row"]')].map((tr) => [...tr.querySelectorAll("td")].map((td) => td.textContent)).filter((cells) => cells[1] === "Client IA extérieur (MCP)"),
    );
    if (rows.length >= count) return rows.map((cells) => [cells[3], cells[4]]);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`fewer than ${count} outside calls in the log`);
}

async function samplePdf() {
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  doc.addPage([300, 400]).drawText("Devis de printemps", { x: 20, y: 360, size: 12, font });
  return Buffer.from(await doc.save()).toString("base64");
}

describe("outside clients of the open document", () => {
  it("serves a deck open on its slides, then a PDF on its pages, from the assistant's page", async () => {
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-e2e-"));
    const app = await startApp(dataHome);
    try {
      const { page } = app;
      assert.ok((await app.invoke("cmd_auth_create_user", ACCOUNT)).ok);
      await page.evaluate(() => localStorage.setItem("varelix.lastRoute", "mindra"));
      await page.reload();

      // With nothing open the page says so, offers no start, and leads to the documents' pages.
      const mcp = page.getByTestId("mcp-section");
      await mcp.getByText("Aucun document ouvert : ouvrez une présentation ou un PDF, et ses outils seront proposés.").waitFor();
      assert.equal(await mcp.getByRole("button", { name: "Démarrer le serveur" }).isDisabled(), true);
      await mcp.getByRole("button", { name: "Ouvrir les présentations" }).click();

      // A new deck, left on its slides: its assistant tab is never opened.
      await page.getByRole("button", { name: "Nouvelle présentation" }).click();
      await page.getByTestId("deck-editor").waitFor();
      await page.getByLabel("Nom de la présentation").fill("Plan 2026");
      const deck = await startFromAssistantPage(page, "11 outils de « Plan 2026 » seront proposés");
      try {
        const { tools } = await deck.listTools();
        assert.equal(tools.length, 11);
        assert.ok(tools.every((tool) => tool.name.startsWith("deck_")), JSON.stringify(tools.map((tool) => tool.name)));
        await photograph(page, "deck-offered");

        // The deck's page is left: the call is told to open the deck, at once.
        assert.deepEqual(replyText(await deck.callTool({ name: "deck_describe_presentation", arguments: {} }, undefined, PROMPT)), { text: openFirst("Plan 2026"), isError: true });

        // Open again on its slides: the call is asked over the page, refused once, then allowed.
        await page.getByTestId("nav-deckaro").click();
        await page.getByTestId("deck-entry").getByText("Plan 2026").click();
        await page.getByTestId("deck-editor").waitFor();
        assert.deepEqual(replyText(await callWithConsent(page, deck, "deck_describe_presentation", {}, "Refuser")), { text: REFUSED, isError: true });
        const called = deck.callTool({ name: "deck_describe_presentation", arguments: {} });
        await page.getByTestId("assistant-question").waitFor();
        await photograph(page, "deck-consent");
        await page.getByTestId("assistant-question").getByRole("button", { name: "Autoriser" }).click();
        const described = await called;
        assert.equal(described.isError, false);
        assert.equal(JSON.parse(described.content[0].text).name, "Plan 2026");
        assert.equal(await page.evaluate(() => [...document.querySelectorAll('[role="tab"]')].find((tab) => tab.textContent === "Assistant").getAttribute("aria-selected")), "false");
        // A failure of the tool itself comes back in its words.
        const wrong = await callWithConsent(page, deck, "deck_read_slide", { slide: 9 }, "Autoriser");
        assert.equal(wrong.isError, true);
        assert.match(wrong.content[0].text, /Diapositive invalide/);

        const outcomes = await outsideOutcomes(page, 4);
        assert.deepEqual(outcomes, [
          ["deck_read_slide", `Échec : ${wrong.content[0].text}`],
          ["deck_describe_presentation", "Réussi"],
          ["deck_describe_presentation", "Refusé par vous"],
          ["deck_describe_presentation", `Échec : ${openFirst("Plan 2026")}`],
        ]);
        await photograph(page, "deck-audit", "mindra-audit-section");

        // A PDF, left on its pages (its assistant panel never opened), replaces the deck: the
        // deck's tools, still those the server was started with, are not the open document's.
        await page.getByTestId("nav-pdf").click();
        await page.getByTestId("pdf-start").waitFor();
        const base64 = await samplePdf();
        await page.evaluate((base64) => {
          const list = new DataTransfer();
          list.items.add(new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], "devis.pdf", { type: "application/pdf" }));
          const input = document.querySelector('[data-testid="pdf-open-input"]');
          input.files = list.files;
          input.dispatchEvent(new Event("change", { bubbles: true }));
        }, base64);
        await page.getByTestId("pdf-editor").waitFor();
        assert.deepEqual(replyText(await deck.callTool({ name: "deck_describe_presentation", arguments: {} }, undefined, PROMPT)), { text: NOT_THIS_DOCUMENTS, isError: true });
      } finally {
        await deck.close();
      }
      // Started again, the server offers the PDF's tools.
      await page.getByTestId("nav-mindra").click();
      await mcp.getByRole("button", { name: "Arrêter le serveur" }).click();
      await mcp.getByText("Le serveur est arrêté.").waitFor();
      const pdf = await startFromAssistantPage(page, "9 outils de « devis » seront proposés");
      try {
        const { tools } = await pdf.listTools();
        assert.equal(tools.length, 9);
        assert.ok(tools.every((tool) => tool.name.startsWith("pdf_")), JSON.stringify(tools.map((tool) => tool.name)));
        assert.deepEqual(replyText(await pdf.callTool({ name: "pdf_describe_document", arguments: {} }, undefined, PROMPT)), { text: openFirst("devis"), isError: true });

        await page.getByTestId("nav-pdf").click();
        await page.getByTestId("pdf-editor").waitFor();
        assert.deepEqual(replyText(await callWithConsent(page, pdf, "pdf_describe_document", {}, "Refuser")), { text: REFUSED, isError: true });
        const described = await callWithConsent(page, pdf, "pdf_describe_document", {}, "Autoriser");
        assert.equal(described.isError, false);
        assert.equal(JSON.parse(described.content[0].text).name, "devis");
        assert.equal(await page.evaluate(() => document.querySelector('[data-testid="pdf-assistant-panel"]').hidden), true);

        // Closed, nothing is open any more: a call is answered at once, and says so.
        await page.getByTestId("pdf-close").click();
        await page.getByTestId("pdf-start").waitFor();
        assert.deepEqual(replyText(await pdf.callTool({ name: "pdf_describe_document", arguments: {} }, undefined, PROMPT)), { text: NONE_OPEN, isError: true });

        const outcomes = await outsideOutcomes(page, 9);
        assert.deepEqual(outcomes.slice(0, 5), [
          ["pdf_describe_document", `Échec : ${NONE_OPEN}`],
          ["pdf_describe_document", "Réussi"],
          ["pdf_describe_document", "Refusé par vous"],
          ["pdf_describe_document", `Échec : ${openFirst("devis")}`],
          ["deck_describe_presentation", `Échec : ${NOT_THIS_DOCUMENTS}`],
        ]);
      } finally {
        await pdf.close();
        await app.invoke("cmd_mcp_stop");
      }
    } finally {
      const exit = await app.stop();
      await rm(dataHome, { recursive: true, force: true });
      assert.equal(exit.code ?? 0, 0);
    }
  });
});
