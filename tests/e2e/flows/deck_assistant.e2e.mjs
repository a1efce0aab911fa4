// The deck assistant, on either target (target.mjs), answering through a model runtime of
// the test's own on 127.0.0.1: it reads the outline and the slide, proposes a new slide and
// speaker notes, the user accepts and the deck shows them, then one undo takes them all
// back. An outside MCP client's read of the deck waits for the user's consent: refused, it
// reads nothing; allowed, it reads the outline. Photographs into the target's artifacts.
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

const shots = shotsDir("deck-assistant");
const ACCOUNT = { email: "claire@example.com", displayName: "Claire", password: "correct horse battery" };
after(closeTargets);

const call = (name, args = {}) => ({ function: { name, arguments: args } });
/** The model's next step, from the tool results it has been sent so far. */
function scriptedStep(messages) {
  const results = messages.filter((m) => m.role === "tool").length;
  if (results === 0) return { content: "", tool_calls: [call("describe_presentation")] };
  if (results === 1) return { content: "", tool_calls: [call("read_slide", { slide: 1 })] };
  if (results === 2) {
    return {
      content: "",
      tool_calls: [
        call("add_slide", { after: 1, title: "Conclusion", body: "- Trois axes\n- **Un cap** clair" }),
        call("set_notes", { slide: 1, notes: "Présenter le cap en une minute." }),
      ],
    };
  }
  return { content: "Je propose une diapositive de conclusion et des notes pour la première." };
}

/** A model runtime on 127.0.0.1 that answers the script and keeps the requests it got. */
async function startModel() {
  const requests = [];
  const server = createServer((req, res) => {
    let body = "";
    req.on("data", (chunk) => (body += chunk));
    req.on("end", () => {
      const request = JSON.parse(body || "{}");
      requests.push({ path: req.url, body: request });
      const message = scriptedStep(request.messages ?? []);
      res.writeHead(200, { "Content-Type": "application/json" });
      res.end(JSON.stringify({ model: "qwen", done_reason: "stop", message }));
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { url: `http://127.0.0.1:${server.address().port}`, requests, close: () => new Promise((resolve) => server.close(resolve)) };
}

async function photograph(page, name) {
  await mkdir(shots, { recursive: true });
  await page.screenshot({ path: join(shots, `${name}.png`), fullPage: true });
}

async function storedWhen(app, id, accept) {
  for (let i = 0; i < 100; i++) {
    const { ok } = await app.invoke("cmd_deckaro_get_deck", { id });
    if (ok && accept(JSON.parse(ok.deck_json))) return JSON.parse(ok.deck_json);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error("the stored deck never reached the expected state");
}

async function deckNamed(app, name) {
  for (let i = 0; i < 100; i++) {
    const found = (await app.invoke("cmd_deckaro_list_decks", {})).ok?.find((d) => d.name === name);
    if (found) return found.id;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`no deck named ${name}`);
}

const canvas = (page) => page.getByTestId("deck-canvas");
const panel = (page) => page.getByTestId("assistant-panel");

describe("deck assistant", () => {
  it("proposes a slide and notes that the user accepts and undoes; outside reads wait for consent", async () => {
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-e2e-"));
    const model = await startModel();
    const app = await startApp(dataHome);
    try {
      const { page } = app;
      assert.ok((await app.invoke("cmd_auth_create_user", ACCOUNT)).ok);
      const settings = await app.invoke("cmd_mindra_set_settings", { input: { level: "N1", providers_json: JSON.stringify({ ollama: { base_url: model.url, model: "qwen" } }) } });
      assert.ok(settings.ok, JSON.stringify(settings));
      await page.evaluate(() => localStorage.setItem("varelix.lastRoute", "deckaro"));
      await page.reload();
      await page.getByTestId("deck-list").waitFor();

      await page.getByRole("button", { name: "Nouvelle présentation" }).click();
      await page.getByTestId("deck-editor").waitFor();
      await page.getByLabel("Nom de la présentation").fill("Plan 2026");
      await canvas(page).getByText("Cliquez deux fois pour ajouter un titre").click();
      await page.keyboard.press("Enter");
      // The box's text is a rich-text editor: typed, as a user types.
      await page.waitForFunction(() => Boolean(document.activeElement?.closest('[data-testid="element-editor"]')));
      await page.getByTestId("element-editor").pressSequentially("Cap sur 2026");
      await page.keyboard.press("Escape");
      await canvas(page).getByText("Cap sur 2026").waitFor();
      const deckId = await deckNamed(app, "Plan 2026");
      await storedWhen(app, deckId, (deck) => JSON.stringify(deck).includes("Cap sur 2026"));

      // The request: two reads shown as they happen, then the proposals to review.
      await page.getByRole("tab", { name: "Assistant", exact: true }).click();
      await panel(page).getByText("Il utilise l'IA que vous avez choisie dans MINDRA. Chaque diapositive lue est indiquée ici.").waitFor();
      await panel(page).getByLabel("Votre demande").fill("Ajoute une conclusion");
      await panel(page).getByRole("button", { name: "Envoyer" }).click();
      await panel(page).getByText("Je propose une diapositive de conclusion et des notes pour la première.").waitFor();
      assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('[data-testid="assistant-trace"]')].map((e) => e.textContent)), [
        "A consulté le plan (1 diapositive, titre compris)",
        "A lu la diapositive 1 (2 objets, 3 mots)",
      ]);
      const proposals = panel(page).getByTestId("assistant-proposals");
      await proposals.getByText("Nouvelle diapositive : « Conclusion »").waitFor();
      await proposals.getByText("Diapositive 1 — notes de l'orateur").waitFor();
      await proposals.getByText("Trois axes\nUn cap clair").waitFor();

      // What the model got: the deck's instructions, its tools, the outline as read.
      assert.ok(model.requests.every((r) => r.path === "/api/chat"));
      assert.match(model.requests[0].body.messages[0].content, /^Tu es l'assistant de Deckaro/);
      assert.equal(model.requests[0].body.tools.length, 11);
      const outline = JSON.parse(model.requests[1].body.messages.find((m) => m.role === "tool").content);
      assert.deepEqual(outline.slides, [{ slide: 1, layout: "title", title: "Cap sur 2026", objects: 2 }]);
      assert.equal((await app.invoke("cmd_deckaro_list_decks", {})).ok.length, 1);
      await photograph(page, "proposals");

      // Accepted: the deck shows the new slide and keeps it.
      // The panel scrolls on its own: the button is brought into view first (the window's driver scrolls only the page).
      await page.evaluate(() => [...document.querySelectorAll('[data-testid="assistant-proposals"] button')].find((b) => b.textContent === "Accepter")?.scrollIntoView({ block: "center" }));
      await proposals.getByRole("button", { name: "Accepter" }).click();
      await proposals.getByText("Changements appliqués.").waitFor();
      assert.equal(await page.getByTestId("slide-thumb").count(), 2);
      await page.getByRole("button", { name: "Diapositive 2", exact: true }).click();
      await canvas(page).getByText("Conclusion").waitFor();
      await canvas(page).getByText("Trois axes").waitFor();
      const stored = await storedWhen(app, deckId, (deck) => deck.slides.length === 2);
      assert.equal(stored.slides[0].notes, "Présenter le cap en une minute.");
      await photograph(page, "accepted");

      // One undo takes the whole batch back.
      await page.getByRole("button", { name: "Annuler (Ctrl+Z)" }).click();
      assert.equal(await page.getByTestId("slide-thumb").count(), 1);
      await storedWhen(app, deckId, (deck) => deck.slides.length === 1 && deck.slides[0].notes === "");

      // An outside client: its read waits for the user, who refuses, then allows.
      const tools = [{ name: "deck_describe_presentation", description: "Décrit la présentation ouverte.", inputSchema: { type: "object", properties: {} } }];
      const status = (await app.invoke("cmd_mcp_start", { tools })).ok;
      const client = new Client({ name: "varelix-e2e", version: "1.0.0" });
      await client.connect(new StreamableHTTPClientTransport(new URL(status.url), { requestInit: { headers: { Authorization: `Bearer ${status.token}` } } }));
      try {
        const question = panel(page).getByTestId("assistant-question");
        const refused = client.callTool({ name: "deck_describe_presentation", arguments: {} });
        await question.getByText("« deck_describe_presentation »", { exact: false }).waitFor();
        await photograph(page, "outside-consent");
        await question.getByRole("button", { name: "Refuser" }).click();
        assert.deepEqual(await refused, { content: [{ type: "text", text: "L'utilisateur a refusé cet appel." }], isError: true });

        const allowed = client.callTool({ name: "deck_describe_presentation", arguments: {} });
        await question.getByRole("button", { name: "Autoriser" }).click();
        const answer = await allowed;
        assert.equal(answer.isError, false);
        assert.equal(JSON.parse(answer.content[0].text).name, "Plan 2026");
        await panel(page).getByText("Client extérieur : A consulté le plan (1 diapositive, titre compris)").waitFor();
      } finally {
        await client.close();
        await app.invoke("cmd_mcp_stop");
      }
    } finally {
      await app.stop();
      await model.close();
      await rm(dataHome, { recursive: true, force: true });
    }
  });
});
