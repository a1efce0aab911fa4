// The story bible in the documents page, on either target (target.mjs): entities made with
// the dialog and the commands, mentions indexed from the text at the editor's own positions
// (accents, a dotted capital I whose lower case is longer, an emoji), facts and markers made
// in the bible panel, and the coherence check finding the contradictions. Photographs in
// light and dark into the target's artifacts.
import { after, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdir, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { closeTargets, shotsDir, startApp, TARGET } from "./target.mjs";

const shots = shotsDir("bible");
const ACCOUNT = { email: "ines@example.com", displayName: "Inès", password: "correct horse battery" };
after(closeTargets);

const theme = (page) => page.evaluate(() => document.documentElement.getAttribute("data-theme"));

async function photograph(page, name) {
  await mkdir(shots, { recursive: true });
  for (let i = 0; i < 3 && (await theme(page)) !== "light"; i++) await page.getByTestId("theme-cycle").first().click();
  await page.screenshot({ path: join(shots, `${name}-light.png`), fullPage: true });
  await page.getByTestId("theme-cycle").first().click();
  await page.screenshot({ path: join(shots, `${name}-dark.png`), fullPage: true });
  for (let i = 0; i < 2; i++) await page.getByTestId("theme-cycle").first().click();
}

/** Polls `read` until `accept` holds; resolves with the last value. */
async function eventually(read, accept) {
  let value;
  for (let i = 0; i < 100; i++) {
    value = await read();
    if (accept(value)) return value;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`never reached the expected state: ${JSON.stringify(value)}`);
}

// Typed as one paragraph: positions are 1 + the UTF-16 offset in this text.
const TEXT = "İİ Émile 😀 rejoint Jean-Paul à PARIS. Jeanne reste, émile part.";

describe("story bible", () => {
  it("indexes mentions at the right places, keeps facts and markers, finds contradictions", async () => {
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-e2e-"));
    const app = await startApp(dataHome);
    try {
      const { page } = app;
      assert.ok((await app.invoke("cmd_auth_create_user", ACCOUNT)).ok);
      await page.evaluate(() => localStorage.setItem("varelix.lastRoute", "scriva"));
      await page.reload();
      await page.getByTestId("scriva-list").waitFor();
      const make = async (input) => (await app.invoke("cmd_scriva_create_entity", { input })).ok;
      const emile = await make({ type: "character", name: "Émile", color_id: 6 });
      const paris = await make({ type: "location", name: "Paris", color_hex: "#0f766e" });
      const port = await make({ type: "location", name: "Le Port" });

      await page.getByRole("button", { name: "Nouveau document" }).click();
      await page.getByTestId("scriva-editor").waitFor();
      await page.getByLabel("Titre du document").fill("Roman");
      await page.getByTestId("document-editor").pressSequentially(TEXT);

      // A fourth entity through the dialog: a name with spaces around it, sent trimmed.
      await page.getByRole("button", { name: "Nouvelle entité", exact: true }).click();
      const dialog = page.getByRole("dialog", { name: "Nouvelle entité" });
      await dialog.locator("#entity-name").fill("  Jean  ");
      // The theme switch sits behind the dialog: one photograph, in the current theme.
      await mkdir(shots, { recursive: true });
      await page.screenshot({ path: join(shots, "entity-dialog.png"), fullPage: true });
      await dialog.getByRole("button", { name: "Créer" }).click();
      await page.getByText("Entité « Jean » créée.").waitFor();

      const { ok: heads } = await app.invoke("cmd_scriva_list_document_heads", {});
      const documentId = heads[0].id;
      const mentions = await eventually(
        async () => (await app.invoke("cmd_scriva_list_mentions_by_document", { documentId })).ok,
        (rows) => rows?.length === 4,
      );
      // The window's WebDriver cannot type characters beyond the first plane (the emoji):
      // positions are checked against the text the editor really holds.
      const typed = await page.evaluate(() => document.querySelector('[data-testid="document-editor"]').textContent);
      if (TARGET === "harness") assert.equal(typed, TEXT);
      const at = (word, from = 0) => 1 + typed.indexOf(word, from);
      assert.deepEqual(
        mentions.map((m) => [m.entity_name, m.position_from, m.position_to]),
        [
          ["Émile", at("Émile"), at("Émile") + 5],
          ["Jean", at("Jean-Paul"), at("Jean-Paul") + 4],
          ["Paris", at("PARIS"), at("PARIS") + 5],
          ["Émile", at("émile"), at("émile") + 5],
        ],
      );
      // Thirty units of context after the name, none missing before it.
      assert.equal(mentions[0].text_snippet, typed.slice(0, typed.indexOf("Émile") + 5 + 30) + "…");

      await page.getByRole("button", { name: "Afficher / masquer panneau entités (Ctrl+E)" }).click();
      const sidebar = page.getByTestId("entity-sidebar");
      await sidebar.getByText("×2").waitFor();
      assert.equal(await sidebar.getByTestId("entity-mentions").count(), 3);

      // Markers and facts in the bible panel.
      await page.getByRole("button", { name: "Ouvrir / fermer la bible vivante (Ctrl+Shift+B)" }).click();
      const panel = page.getByTestId("bible-panel");
      await panel.getByRole("tab", { name: "Timeline" }).click();
      for (const [label, order] of [["Chapitre 1", "10"], ["Chapitre 2", "20"]]) {
        await panel.getByRole("button", { name: "Nouveau repère" }).click();
        await panel.locator("#bible-nt-label").fill(label);
        await panel.locator("#bible-nt-so").fill(order);
        await panel.getByRole("button", { name: "Ajouter le repère" }).click();
        await panel.getByText(label).waitFor();
      }
      const { ok: times } = await app.invoke("cmd_scriva_list_narrative_times", { documentId });
      assert.deepEqual(times.map((time) => [time.label, time.story_order]), [["Chapitre 1", 10], ["Chapitre 2", 20]]);

      await panel.getByRole("tab", { name: "Entités" }).click();
      await panel.getByTestId("bible-entity").filter({ hasText: "Émile" }).click();
      // Picks an option by its text, as a user's choice in the list would.
      const choose = (selector, label) =>
        page.evaluate(
          ([selector, label]) => {
            const select = document.querySelector(selector);
            select.value = [...select.options].find((option) => option.textContent === label).value;
            select.dispatchEvent(new Event("change", { bubbles: true }));
          },
          [selector, label],
        );
      const addFact = async (fill) => {
        await panel.getByRole("button", { name: "Nouveau fait" }).click();
        await fill();
        await panel.getByRole("button", { name: "Ajouter le fait" }).click();
        await panel.locator("#bible-fact-kind").waitFor({ state: "detached" });
      };
      await addFact(async () => {
        await panel.locator("#bible-fact-attrkey").fill("cheveux");
        await panel.locator("#bible-fact-value").fill("bruns");
        await choose("#bible-fact-nt", "#10 — Chapitre 1");
      });
      await addFact(async () => {
        await panel.locator("#bible-fact-attrkey").fill("cheveux");
        await panel.locator("#bible-fact-value").fill("roux");
        await choose("#bible-fact-nt", "#20 — Chapitre 2");
      });
      for (const place of [paris, port])
        assert.ok((await app.invoke("cmd_scriva_create_fact", { input: { entity_id: emile.id, fact_kind: "presence", value_ref_id: place.id, narrative_time_id: times[1].id } })).ok);
      await panel.getByRole("button", { name: "Retour aux entités" }).click();
      await panel.getByTestId("bible-entity").filter({ hasText: "Émile" }).click();
      await panel.getByText("Présent à Le Port").waitFor();
      assert.equal(await panel.getByTestId("entity-fact").count(), 4);
      await photograph(page, "facts");

      await panel.getByRole("tab", { name: "Timeline" }).click();
      await panel.getByText("Chapitre 2").waitFor();
      await photograph(page, "timeline");

      await panel.getByRole("tab", { name: "Cohérence" }).click();
      await panel.getByRole("button", { name: "Vérifier la cohérence" }).click();
      await page.getByText("2 incohérences détectées.").waitFor();
      const cards = await page.evaluate(() => [...document.querySelectorAll('[data-testid="contradiction"]')].map((card) => card.textContent));
      assert.equal(cards.length, 2);
      assert.match(cards[0], /Contradiction d'attribut.*Chapitre 1.*Chapitre 2/);
      assert.match(cards[1], /Contradiction de présence.*Chapitre 2.*Chapitre 2/);
      await photograph(page, "coherence");

      // The manual run counts what was stored.
      await page.getByRole("button", { name: "Réindexer les mentions du document actuel" }).click();
      await page.getByText("4 mentions ré-indexées.").waitFor();

      // A row of the sidebar names its entity; its own button opens the edit dialog, where a
      // mistyped entity is renamed and given an alias, then deleted.
      await sidebar.getByTestId("entity-mentions").filter({ hasText: "Jean" }).getByRole("button", { name: "×1" }).click();
      await page.getByText("Entité « Jean » sélectionnée.").waitFor();
      await sidebar.getByRole("button", { name: "Modifier « Jean »" }).click();
      const edit = page.getByRole("dialog", { name: "Modifier l'entité" });
      await edit.locator("#entity-name").fill("Jeanne");
      await edit.locator("#entity-aliases").fill("Jean-Paul, ");
      await edit.getByRole("button", { name: "Enregistrer" }).click();
      await page.getByText("Entité « Jeanne » mise à jour.").waitFor();
      const renamed = (await app.invoke("cmd_scriva_list_entities", {})).ok.find((e) => e.name === "Jeanne");
      assert.deepEqual(JSON.parse(renamed.properties_json), { aliases: ["Jean-Paul"] });

      // A second "Paris" is asked about first.
      await page.getByRole("button", { name: "Nouvelle entité", exact: true }).first().click();
      await page.getByRole("dialog", { name: "Nouvelle entité" }).locator("#entity-name").fill("paris");
      await page.getByRole("dialog", { name: "Nouvelle entité" }).getByRole("button", { name: "Créer" }).click();
      await page.getByTestId("entity-duplicate-confirm").getByRole("button", { name: "Annuler" }).click();
      await page.getByRole("dialog", { name: "Nouvelle entité" }).getByRole("button", { name: "Annuler" }).click();

      await sidebar.getByRole("button", { name: "Modifier « Jeanne »" }).click();
      await page.getByRole("dialog", { name: "Modifier l'entité" }).getByRole("button", { name: "Supprimer" }).click();
      await page.getByTestId("entity-delete-confirm").getByRole("button", { name: "Supprimer" }).click();
      await page.getByText("Entité « Jeanne » supprimée.").waitFor();
      const names = (await app.invoke("cmd_scriva_list_entities", {})).ok.map((e) => e.name).sort();
      assert.deepEqual(names, ["Le Port", "Paris", "Émile"].sort());
      // Its notice undoes the deletion.
      await page.locator("[data-sonner-toast]").filter({ hasText: "Entité « Jeanne » supprimée." }).getByRole("button", { name: "Annuler" }).click();
      await page.getByText("Entité « Jeanne » restaurée.").waitFor();
      assert.ok((await app.invoke("cmd_scriva_list_entities", {})).ok.some((e) => e.name === "Jeanne"));

      // A concept that no document names: found in the entity manager, renamed, moved to the
      // trash from its row, and restored from the trash.
      await make({ type: "concept", name: "Entropie", properties_json: JSON.stringify({ aliases: ["Désordre"] }) });
      await make({ type: "concept", name: "Ordre" });
      await sidebar.getByRole("tab", { name: "Toutes" }).click();
      const manager = sidebar.getByTestId("entity-manager");
      await manager.getByLabel("Rechercher une entité").fill("desordre");
      await manager.getByText("Entropie").waitFor();
      // Found by its alias, alone, under its kind.
      assert.deepEqual(
        await page.evaluate(() => [...document.querySelectorAll("[data-testid=managed-entity]")].map((row) => [row.closest("section").getAttribute("aria-label"), row.textContent])),
        [["Concept", "Entropie"]],
      );
      await manager.getByRole("button", { name: "Modifier « Entropie »" }).click();
      await page.getByRole("dialog", { name: "Modifier l'entité" }).locator("#entity-name").fill("Entropie maximale");
      await page.getByRole("dialog", { name: "Modifier l'entité" }).getByRole("button", { name: "Enregistrer" }).click();
      await page.getByText("Entité « Entropie maximale » mise à jour.").waitFor();
      await manager.getByRole("button", { name: "Supprimer « Entropie maximale »" }).click();
      await page.getByTestId("entity-delete-confirm").getByRole("button", { name: "Supprimer" }).click();
      await page.getByText("Entité « Entropie maximale » supprimée.").waitFor();
      await eventually(() => page.evaluate(() => document.querySelectorAll("[data-testid=managed-entity]").length), (n) => n === 0);
      await sidebar.getByRole("tab", { name: "Corbeille" }).click();
      await sidebar.getByTestId("trashed-entity").filter({ hasText: "Entropie maximale" }).waitFor();
      await photograph(page, "entity-trash");
      await sidebar.getByRole("button", { name: "Restaurer « Entropie maximale »" }).click();
      await page.getByText("Entité « Entropie maximale » restaurée.").waitFor();
      await sidebar.getByText("La corbeille est vide.").waitFor();
      const concept = (await app.invoke("cmd_scriva_list_entities", {})).ok.find((e) => e.type === "concept" && e.name === "Entropie maximale");
      assert.ok(concept && concept.deleted_at === null, "the concept is back");
      await sidebar.getByRole("tab", { name: "Toutes" }).click();
      await manager.getByText("Entropie maximale").waitFor();
    } finally {
      await app.stop();
      await rm(dataHome, { recursive: true, force: true });
    }
  });
});
