// The action-plan page's main path on either target (target.mjs): create a tagged action in
// the dialog, group two actions into a project, complete one, filter by status and tag, page
// through more than one page, undo a deletion, and capture an action from anywhere with
// Ctrl+Shift+A. Screens are kept in the target's artifacts.
import { after, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdir, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { closeTargets, shotsDir, startApp } from "./target.mjs";

const shots = shotsDir("plan_action");
const SEEDED = 52;

after(closeTargets);

const toastText = (page, text) => page.locator("[data-sonner-toast]").filter({ hasText: text });
const rows = (page) => page.getByTestId("action-row");
const shoot = async (page, name) => {
  await mkdir(shots, { recursive: true });
  await page.screenshot({ path: join(shots, `${name}.png`) });
};

/** Waits until the tree shows `count` rows. */
/** Whether a row titled `title` shows within `ms`. */
async function listedWithin(page, title, ms) {
  for (const end = Date.now() + ms; Date.now() < end; ) {
    if (await page.evaluate((t) => [...document.querySelectorAll("[data-testid=action-row]")].some((row) => row.textContent.includes(t)), title)) return true;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return false;
}

const rowCount = (page, count) =>
  page.waitForFunction((n) => document.querySelectorAll("[data-testid=action-row]").length === n, count);

describe("action plan page", () => {
  it("creates, nests, completes, filters, pages and captures from the shortcut", async () => {
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-e2e-plan-"));
    const app = await startApp(dataHome);
    try {
      const { page } = app;
      const created = await app.invoke("cmd_auth_create_user", {
        email: "plan@example.com",
        displayName: "Plan",
        password: "correct horse battery",
      });
      assert.ok(created.ok, JSON.stringify(created));
      for (let i = 0; i < SEEDED; i++) {
        const seeded = await app.invoke("cmd_plan_action_create_action", {
          input: { title: `Tâche ${String(i).padStart(2, "0")}`, priority: "low" },
        });
        assert.ok(seeded.ok, JSON.stringify(seeded));
      }
      await page.reload();
      await page.getByTestId("app-frame").waitFor();
      await page.getByTestId("nav-plan-action").click();
      await page.getByTestId("module-plan-action").waitFor();

      // One page of 50, then the rest on "Charger plus".
      await rowCount(page, 50);
      await page.getByRole("button", { name: "Charger plus" }).click();
      await rowCount(page, SEEDED);

      // Create in the dialog: a high priority sorts first.
      await page.getByRole("button", { name: "Nouvelle action", exact: true }).click();
      await page.getByRole("dialog", { name: "Nouvelle action" }).waitFor();
      await page.getByLabel("Titre").fill("Préparer la réunion");
      await page.getByLabel("Tags", { exact: true }).fill("urgent");
      await page.keyboard.press("Enter");
      await page.getByRole("button", { name: "Retirer le tag urgent" }).waitFor();
      await shoot(page, "create-dialog");
      await page.getByRole("button", { name: "Créer", exact: true }).click();
      await toastText(page, "Action créée").waitFor();
      await rowCount(page, 50);
      await page.getByText("Préparer la réunion").waitFor();
      await page.getByTestId("row-tag").filter({ hasText: "urgent" }).waitFor();

      // Nest: select it and a seeded action, group them under a new project.
      await page.getByRole("checkbox", { name: "Sélectionner « Préparer la réunion »" }).click();
      await page.getByRole("checkbox", { name: "Sélectionner « Tâche 00 »" }).click();
      await page.getByTestId("bulk-bar").waitFor();
      await page.getByRole("button", { name: "Grouper en projet" }).click();
      await page.getByRole("dialog", { name: "Créer un projet" }).waitFor();
      await page.getByLabel("Nom du projet").fill("Projet Alpha");
      await page.getByRole("button", { name: "Créer le projet" }).click();
      await toastText(page, "Projet créé").waitFor();
      await page.getByRole("button", { name: "Replier" }).waitFor();
      const listed = await app.invoke("cmd_plan_action_list_actions", { request: { filter: { parent_id: null }, limit: 200 } });
      const project = listed.ok.actions.find((a) => a.title === "Projet Alpha");
      assert.ok(project, "the project is a root");
      const children = await app.invoke("cmd_plan_action_list_actions", { request: { filter: { parent_id: project.id } } });
      assert.deepEqual(children.ok.actions.map((a) => [a.title, a.depth]).sort(), [
        ["Préparer la réunion", 1],
        ["Tâche 00", 1],
      ]);
      await shoot(page, "project-tree");

      // Complete the nested action.
      await page.getByRole("button", { name: "Terminer « Préparer la réunion »" }).click();
      await page.getByRole("button", { name: "Rouvrir « Préparer la réunion »" }).waitFor();

      // Filter on the status "Terminé": only the completed action is left.
      await page.getByRole("button", { name: "Terminé", exact: true }).click();
      await rowCount(page, 1);
      await page.getByText("Préparer la réunion").waitFor();
      await shoot(page, "filtered-done");
      await page.getByRole("button", { name: "Réinitialiser" }).click();
      // The filter bar shrinks once nothing is filtered: wait for it, or a click aimed at a row
      // lands on the row below.
      await page.waitForFunction(() => ![...document.querySelectorAll("button")].some((b) => b.textContent === "Réinitialiser"));
      await rowCount(page, 50);

      // Filter on a tag: the tagged action alone, shown as a root since its project is not listed.
      await page.getByLabel("Filtre de tag").fill("urgent");
      await page.keyboard.press("Enter");
      await rowCount(page, 1);
      await page.getByText("Préparer la réunion").waitFor();
      await page.getByRole("button", { name: "Réinitialiser" }).click();
      await rowCount(page, 50);

      // Delete one action and take the deletion back.
      // The list may still be settling after the reset (a reload clears the selection): select
      // until exactly Tâche 01 is the one selected.
      const onlyTask01Selected = () => {
        const checked = [...document.querySelectorAll('input[type="checkbox"]:checked')].map((box) => box.getAttribute("aria-label"));
        return checked.length === 1 && checked[0] === "Sélectionner « Tâche 01 »";
      };
      for (let attempt = 0; !(await page.evaluate(onlyTask01Selected)); attempt++) {
        if (attempt === 5) throw new Error("Tâche 01 could not be selected alone");
        await page.evaluate(() => {
          for (const box of document.querySelectorAll('input[type="checkbox"]:checked')) box.click();
        });
        await page.getByRole("checkbox", { name: "Sélectionner « Tâche 01 »" }).click();
        await new Promise((resolve) => setTimeout(resolve, 200));
      }
      await page.getByRole("button", { name: "Supprimer", exact: true }).click();
      await toastText(page, "1 action supprimée").waitFor();
      await page.waitForFunction(() => !document.body.innerText.includes("Tâche 01"));
      // The undo is the notice's button. The window's driver clicks where the button is without
      // waiting for the notice to stop sliding in, so a click can miss it: while nothing was
      // created again after 3 s and the button is still there, click it again.
      const undo = page.getByRole("button", { name: "Annuler", exact: true });
      const recreated = async () => (await app.invoke("cmd_plan_action_list_actions", { request: { limit: 200 } })).ok.actions.some((a) => a.title === "Tâche 01");
      for (let i = 0; !(await recreated()); i++) {
        if (i === 90) throw new Error("the undo never created Tâche 01 again");
        if (i % 30 === 0 && (await undo.count()) === 1) await undo.click();
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
      // Created again with a new id, it sorts last among the low ones: on the second page. The
      // undo's own reload puts the list back to its first page, so load more until that reload
      // has come and gone.
      for (let attempt = 0; ; attempt++) {
        await rowCount(page, 50);
        await page.getByRole("button", { name: "Charger plus" }).click();
        if (await listedWithin(page, "Tâche 01", 3000)) break;
        if (attempt === 4) throw new Error("Tâche 01 never listed on the second page");
      }

      // Capture from anywhere: the home page, Ctrl+Shift+A.
      await page.getByTestId("nav-home").click();
      await page.keyboard.press("Control+Shift+A");
      await page.getByRole("dialog", { name: "Capture rapide" }).waitFor();
      await page.getByLabel("Action", { exact: true }).fill("Idée capturée");
      await shoot(page, "quick-capture");
      await page.getByRole("button", { name: "Créer", exact: true }).click();
      await toastText(page, "Action créée.").waitFor();
      const captured = await app.invoke("cmd_plan_action_list_actions", {
        request: { filter: { orphan_only: true }, sort: "created_at_desc", limit: 1 },
      });
      assert.equal(captured.ok.actions[0].title, "Idée capturée");

      // The inbox shows it among the unfiled actions.
      await page.getByTestId("nav-plan-action").click();
      await page.getByRole("tab", { name: "Boîte de réception" }).click();
      await page.getByText("Idée capturée").waitFor();
      await shoot(page, "inbox");
    } finally {
      await app.stop();
      await rm(dataHome, { recursive: true, force: true });
    }
  });

  it("brings a deleted project back with its higher-priority child, and closes each dialog on Escape", async () => {
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-e2e-plan-undo-"));
    const app = await startApp(dataHome);
    try {
      const { page } = app;
      const created = await app.invoke("cmd_auth_create_user", { email: "undo@example.com", displayName: "Undo", password: "correct horse battery" });
      assert.ok(created.ok, JSON.stringify(created));
      const project = await app.invoke("cmd_plan_action_create_action", { input: { title: "Projet Bêta", priority: "low" } });
      const child = await app.invoke("cmd_plan_action_create_action", { input: { title: "Enfant urgent", priority: "critical", parent_id: project.ok.id } });
      assert.ok(child.ok, JSON.stringify(child));
      await page.reload();
      await page.getByTestId("app-frame").waitFor();
      await page.getByTestId("nav-plan-action").click();
      await page.getByTestId("module-plan-action").waitFor();
      await rowCount(page, 2);

      // Escape closes the create dialog and the quick capture.
      await page.getByRole("button", { name: "Nouvelle action", exact: true }).click();
      await page.getByRole("dialog", { name: "Nouvelle action" }).waitFor();
      await page.keyboard.press("Escape");
      await page.getByRole("dialog", { name: "Nouvelle action" }).waitFor({ state: "detached" });
      await page.keyboard.press("Control+Shift+A");
      await page.getByRole("dialog", { name: "Capture rapide" }).waitFor();
      await page.keyboard.press("Escape");
      await page.getByRole("dialog", { name: "Capture rapide" }).waitFor({ state: "detached" });

      // Select both; the grouping dialog closes on Escape too, then delete them together.
      await page.getByRole("checkbox", { name: "Sélectionner « Projet Bêta »" }).click();
      await page.getByRole("checkbox", { name: "Sélectionner « Enfant urgent »" }).click();
      await page.getByRole("button", { name: "Grouper en projet" }).click();
      await page.getByRole("dialog", { name: "Créer un projet" }).waitFor();
      await page.keyboard.press("Escape");
      await page.getByRole("dialog", { name: "Créer un projet" }).waitFor({ state: "detached" });
      await page.getByRole("button", { name: "Supprimer", exact: true }).click();
      await toastText(page, "2 actions supprimées").waitFor();
      await rowCount(page, 0);

      const undo = page.getByRole("button", { name: "Annuler", exact: true });
      const live = async () => (await app.invoke("cmd_plan_action_list_actions", { request: { limit: 10 } })).ok.actions;
      for (let i = 0; (await live()).length < 2; i++) {
        if (i === 90) throw new Error("the undo did not bring both actions back");
        if (i % 30 === 0 && (await undo.count()) === 1) await undo.click();
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
      const back = await live();
      const newProject = back.find((a) => a.title === "Projet Bêta");
      const newChild = back.find((a) => a.title === "Enfant urgent");
      assert.equal(newChild.parent_id, newProject.id, "the child is filed under its project again");
      assert.equal(await toastText(page, "Erreur lors de la création").count(), 0);
      await rowCount(page, 2);
      await shoot(page, "undo-project");

      // A sub-action made from its parent's row is filed under it.
      await page.getByRole("button", { name: "Ajouter une sous-action à « Projet Bêta »" }).click();
      const create = page.getByRole("dialog", { name: "Nouvelle action" });
      await create.getByTestId("chosen-project").filter({ hasText: "Projet Bêta" }).waitFor();
      await create.getByLabel("Titre").fill("Sous-tâche");
      await create.getByRole("button", { name: "Créer", exact: true }).click();
      await toastText(page, "Action créée").waitFor();
      const sub = (await live()).find((a) => a.title === "Sous-tâche");
      assert.equal(sub.parent_id, newProject.id);
    } finally {
      await app.stop();
      await rm(dataHome, { recursive: true, force: true });
    }
  });
});
