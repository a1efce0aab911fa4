// The assistant's page, on either target (target.mjs), against a model runtime and an online
// provider of the test's own on 127.0.0.1: the local runtime is chosen from its listed
// models, a paragraph of a document is rewritten through it, the answer replaces the
// selection and one undo takes it back; the online provider is chosen with its key in the
// keychain, a trial exchange reaches it and the audit log shows it, and the key is refused to
// any other server; the local MCP server is started from a deck's assistant tab and an
// official MCP client connects with the address and token the page shows, then the
// assistant's page stops it. Photographs into the target's artifacts.
import { after, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdir, mkdtemp, rm } from "node:fs/promises";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { repoRoot } from "../harness.mjs";
import { closeTargets, shotsDir, startApp } from "./target.mjs";

const webRequire = createRequire(join(repoRoot, "web", "package.json"));
const { Client } = webRequire("@modelcontextprotocol/sdk/client/index.js");
const { StreamableHTTPClientTransport } = webRequire("@modelcontextprotocol/sdk/client/streamableHttp.js");

const shots = shotsDir("mindra");
const ACCOUNT = { email: "claire@example.com", displayName: "Claire", password: "correct horse battery" };
const KEY = "sk-essai-0123456789";
after(closeTargets);

/** A server on 127.0.0.1 answering `answer(method, path, body)`; keeps every request it got. */
async function startFake(answer) {
  const requests = [];
  const server = createServer((req, res) => {
    let body = "";
    req.on("data", (chunk) => (body += chunk));
    req.on("end", () => {
      const request = { method: req.method, path: req.url, headers: req.headers, body: body ? JSON.parse(body) : null };
      requests.push(request);
      const [status, reply] = answer(request);
      res.writeHead(status, { "Content-Type": "application/json" });
      res.end(JSON.stringify(reply));
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { url: `http://127.0.0.1:${server.address().port}`, requests, close: () => new Promise((resolve) => server.close(resolve)) };
}

/** A local model runtime: two models, and a rewritten text for every generation. */
const startRuntime = () =>
  startFake(({ method, path }) => {
    if (method === "GET" && path === "/api/tags") return [200, { models: [{ name: "qwen2.5", size: 1 }, { name: "mistral", size: 2 }] }];
    if (method === "POST" && path === "/api/generate") return [200, { model: "mistral", response: "  Notre équipe a livré le projet en avance.  ", done: true }];
    return [404, { error: "not found" }];
  });

/** An OpenAI-compatible provider that answers every chat completion. */
const startProvider = () =>
  startFake(({ method, path }) =>
    method === "POST" && path === "/v1/chat/completions"
      ? [200, { id: "c1", model: "fake-large", choices: [{ index: 0, message: { role: "assistant", content: "Oui, tout est relié." }, finish_reason: "stop" }], usage: { prompt_tokens: 21, completion_tokens: 5 } }]
      : [404, { error: { message: "not found" } }],
  );

/** Photographs the page, with the part named by `testId` scrolled into view when given. */
async function photograph(page, name, testId = null) {
  await mkdir(shots, { recursive: true });
  if (testId) await page.evaluate((id) => document.querySelector(`[data-testid="${id}"]`).scrollIntoView(), testId);
  await page.screenshot({ path: join(shots, `${name}.png`), fullPage: true });
}

/** Chooses `value` in the list labelled `label`, as a user's choice does (one change event). */
const choose = (page, label, value) =>
  page.evaluate(
    ([label, value]) => {
      const select = [...document.querySelectorAll("select")].find((s) => [...s.labels].some((l) => l.textContent.includes(label)));
      Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, value);
      select.dispatchEvent(new Event("change", { bubbles: true }));
    },
    [label, value],
  );

const text = (page, testId) => page.evaluate((id) => document.querySelector(`[data-testid="${id}"]`)?.textContent ?? null, testId);
const paragraphs = (page) => page.evaluate(() => [...document.querySelectorAll('[data-testid="document-editor"] p')].map((p) => p.textContent));

async function waitUntil(check, what) {
  for (let i = 0; i < 100; i++) {
    if (await check()) return;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`never reached: ${what}`);
}

describe("assistant page", () => {
  it("chooses a local model, rewrites a paragraph, uses an online provider with a keychain key, audits it, and serves the MCP client", async () => {
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-e2e-"));
    const runtime = await startRuntime();
    const provider = await startProvider();
    const app = await startApp(dataHome);
    try {
      const { page } = app;
      assert.ok((await app.invoke("cmd_auth_create_user", ACCOUNT)).ok);
      await page.evaluate(() => localStorage.setItem("varelix.lastRoute", "mindra"));
      await page.reload();
      await page.getByTestId("module-mindra").waitFor();
      await page.getByText("Aucun échange n'a quitté l'ordinateur.").waitFor();

      // N1: a refused address is said in words, then the runtime's models are listed and one chosen.
      await page.getByLabel("IA installée sur cet ordinateur ou votre réseau (N1)").click();
      await page.getByLabel("Adresse du moteur local").fill("ftp://127.0.0.1:1");
      await page.getByRole("button", { name: "Lister les modèles" }).click();
      await page.getByText("URL Ollama invalide (attendu http(s)://…)").waitFor();
      await page.getByLabel("Adresse du moteur local").fill(runtime.url);
      await page.getByRole("button", { name: "Lister les modèles" }).click();
      await page.getByText("2 modèles trouvés.").waitFor();
      await choose(page, "Modèle local", "mistral");
      await page.getByRole("button", { name: "Enregistrer", exact: true }).click();
      await page.getByText("Réglages enregistrés.").waitFor();
      const local = (await app.invoke("cmd_mindra_get_settings")).ok;
      assert.equal(local.level, "N1");
      assert.deepEqual(JSON.parse(local.providers_json).ollama, { base_url: runtime.url, model: "mistral" });
      await photograph(page, "local");

      // A paragraph of a document, rewritten through the local model and accepted, then undone.
      await page.getByTestId("nav-scriva").click();
      await page.getByRole("button", { name: "Nouveau document" }).click();
      await page.getByTestId("scriva-editor").waitFor();
      const editor = page.getByTestId("document-editor");
      await editor.pressSequentially("Introduction");
      await page.keyboard.press("Enter");
      // Chromium places a key sent before it has told the page of the caret's move into the
      // new paragraph in front of that caret; a typist's next key comes a frame later at least.
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve))));
      await editor.pressSequentially("On a fini le projet plus tôt que prévu.");
      await page.keyboard.press("Shift+Home");
      await page.getByRole("button", { name: "Assistant d'écriture" }).click();
      const dialog = page.getByTestId("writing-task");
      await dialog.getByText("On a fini le projet plus tôt que prévu.").waitFor();
      await dialog.getByRole("button", { name: "Lancer" }).click();
      const answer = dialog.getByTestId("writing-answer");
      await answer.getByText("Notre équipe a livré le projet en avance.").waitFor();
      await answer.getByText("Proposition de mistral en", { exact: false }).waitFor();
      const generation = runtime.requests.find((r) => r.path === "/api/generate").body;
      assert.equal(generation.model, "mistral");
      assert.equal(generation.prompt, "Réécris le texte suivant dans un style plus clair :\n\nOn a fini le projet plus tôt que prévu.");
      await photograph(page, "writing-task");
      await answer.getByRole("button", { name: "Remplacer la sélection" }).click();
      await page.getByTestId("writing-task").waitFor({ state: "detached" });
      await waitUntil(async () => (await paragraphs(page)).join("|") === "Introduction|Notre équipe a livré le projet en avance.", "the answer in the text");
      await page.getByRole("button", { name: "Annuler", exact: true }).click();
      await waitUntil(async () => (await paragraphs(page)).join("|") === "Introduction|On a fini le projet plus tôt que prévu.", "the text back after one undo");

      // N2: an OpenAI-compatible server on this computer, its key stored in the keychain and never shown.
      await page.getByTestId("nav-mindra").click();
      await page.getByLabel("Service en ligne (N2)").click();
      await choose(page, "Fournisseur", "openai_compatible");
      await page.getByLabel("Modèle", { exact: true }).fill("fake-large");
      await page.getByLabel("Adresse du serveur").fill(`${provider.url}/v1`);
      await page.getByText("Aucune clé enregistrée pour ce fournisseur.").waitFor();
      await page.getByLabel("Clé API").fill(KEY);
      await page.getByRole("button", { name: "Enregistrer la clé" }).click();
      await page.getByText("Une clé est enregistrée dans le trousseau du système. Elle n'est jamais réaffichée.").waitFor();
      assert.equal(await page.getByLabel("Nouvelle clé API").inputValue(), "");
      assert.equal((await app.invoke("cmd_mindra_has_api_key", { provider: "openai_compatible" })).ok, true);
      assert.ok(!(await page.evaluate(() => document.body.innerHTML)).includes(KEY));
      assert.equal((await app.invoke("cmd_mindra_get_settings")).ok.level, "N2");

      await page.getByRole("button", { name: "Essayer" }).click();
      await page.getByTestId("mindra-trial").getByText("Oui, tout est relié.").waitFor();
      const exchange = provider.requests.find((r) => r.path === "/v1/chat/completions");
      assert.equal(exchange.headers.authorization, `Bearer ${KEY}`);
      assert.equal(exchange.body.model, "fake-large");
      const row = page.getByTestId("audit-row");
      await row.getByText("Serveur compatible OpenAI").waitFor();
      await row.getByText("Consigne libre").waitFor();
      await row.getByText("Réussi").waitFor();
      const audit = (await app.invoke("cmd_mindra_list_audit_log", {})).ok;
      assert.equal(audit.length, 1);
      assert.deepEqual([audit[0].provider, audit[0].outcome, audit[0].tokens_in, audit[0].tokens_out], ["openai_compatible", "ok", 21, 5]);
      await photograph(page, "online", "mindra-audit-section");

      // The key stays bound to the server it was entered for: another address gets a refusal in words.
      const sent = provider.requests.length;
      const elsewhere = provider.url.replace("127.0.0.1", "localhost");
      await page.getByLabel("Adresse du serveur").fill(`${elsewhere}/v1`);
      await page.getByRole("button", { name: "Essayer" }).click();
      await page.getByText(`La clé API enregistrée a été saisie pour « ${provider.url} », pas pour ce serveur.`, { exact: false }).waitFor();
      assert.equal(provider.requests.length, sent);

      // The MCP server, started from a deck's assistant tab with that page's tools.
      await page.getByTestId("nav-deckaro").click();
      await page.getByRole("button", { name: "Nouvelle présentation" }).click();
      await page.getByTestId("deck-editor").waitFor();
      await page.getByLabel("Nom de la présentation").fill("Plan 2026");
      await page.getByRole("tab", { name: "Assistant", exact: true }).click();
      const panel = page.getByTestId("assistant-panel");
      await panel.getByText("Clients IA extérieurs (MCP)").click();
      await panel.getByRole("button", { name: "Démarrer le serveur" }).click();
      await panel.getByTestId("mcp-token").waitFor();
      const url = await text(page, "mcp-url");
      const token = await text(page, "mcp-token");
      assert.match(url, /^http:\/\/127\.0\.0\.1:\d+\/mcp$/);
      assert.match(token, /^[0-9a-f]{64}$/);
      assert.ok((await text(page, "mcp-snippet")).includes(`"Authorization": "Bearer ${token}"`));

      const client = new Client({ name: "varelix-e2e", version: "1.0.0" });
      await client.connect(new StreamableHTTPClientTransport(new URL(url), { requestInit: { headers: { Authorization: `Bearer ${token}` } } }));
      try {
        const { tools } = await client.listTools();
        assert.ok(tools.length > 5 && tools.every((tool) => tool.name.startsWith("deck_")), JSON.stringify(tools.map((tool) => tool.name)));
        const called = client.callTool({ name: "deck_describe_presentation", arguments: {} });
        await panel.getByTestId("assistant-question").getByRole("button", { name: "Autoriser" }).click();
        const reply = await called;
        assert.equal(reply.isError, false);
        assert.equal(JSON.parse(reply.content[0].text).name, "Plan 2026");
      } finally {
        await client.close();
      }

      // The assistant's page shows the running server, its outside call in the log, and stops it.
      await page.getByTestId("nav-mindra").click();
      const mcp = page.getByTestId("mcp-section");
      await mcp.getByText("Le serveur est démarré avec", { exact: false }).waitFor();
      assert.equal(await text(page, "mcp-url"), url);
      await page.getByText("Client IA extérieur (MCP)").waitFor();
      await photograph(page, "mcp", "mindra-mcp-section");
      await mcp.getByRole("button", { name: "Arrêter le serveur" }).click();
      await mcp.getByText("Le serveur est arrêté.").waitFor();
      assert.equal((await app.invoke("cmd_mcp_status")).ok, null);

      // The log is cleared only once confirmed.
      await page.getByRole("button", { name: "Vider le journal" }).click();
      await page.getByRole("button", { name: "Supprimer définitivement toutes les lignes" }).click();
      await page.getByText("Aucun échange n'a quitté l'ordinateur.").waitFor();
      assert.deepEqual((await app.invoke("cmd_mindra_list_audit_log", {})).ok, []);
    } finally {
      await app.stop();
      await runtime.close();
      await provider.close();
      await rm(dataHome, { recursive: true, force: true });
    }
  });
});
