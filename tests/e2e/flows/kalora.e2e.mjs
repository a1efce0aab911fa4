// The calendar page's main path on either target (target.mjs): create a weekly event on
// Monday and Thursday with a 10-minute reminder from a free slot of the week, see it in the
// week and month views, move one occurrence and delete another (an exclusion), search it,
// export the month and import it into a fresh account, open it from the global search, and
// open a reminder the scheduler fired while the page was shown. Screens in light and dark.
import { after, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { closeTargets, shotsDir, startApp } from "./target.mjs";
import { answerDialog, photographer } from "./screens.mjs";

const photograph = photographer(shotsDir("kalora"));
const PASSWORD = "correct horse battery";
const TITLE = "Point hebdo";
const MINUTE = 60_000;

after(closeTargets);

const toastText = (page, text) => page.locator("[data-sonner-toast]").filter({ hasText: text }).first();
const toastsGone = (page) => page.waitForFunction(() => document.querySelectorAll("[data-sonner-toast]").length === 0);

async function ok(app, name, args) {
  const answer = await app.invoke(name, args);
  assert.ok("ok" in answer, `${name}: ${JSON.stringify(answer)}`);
  return answer.ok;
}

/** Signs a new account in and shows the calendar's week. */
async function openCalendar(app, email) {
  await ok(app, "cmd_auth_create_user", { email, displayName: "Agenda", password: PASSWORD });
  await app.page.reload();
  await app.page.getByTestId("app-frame").waitFor();
  await app.page.getByTestId("nav-kalora").click();
  await app.page.getByTestId("module-kalora").waitFor();
  await app.page.getByRole("button", { name: "Semaine", exact: true }).click();
  await app.page.getByTestId("kalora-week").waitFor();
}

/** The occurrences drawn whose label holds `title`, as their occurrence ids. */
const drawn = (page, title) =>
  page.evaluate((title) => [...document.querySelectorAll("[data-testid=kalora-occurrence]")].filter((e) => (e.getAttribute("aria-label") ?? e.textContent).includes(title)).map((e) => e.dataset.occurrence), title);

async function drawnCount(page, title, accept) {
  for (let i = 0; i < 100; i++) {
    const count = (await drawn(page, title)).length;
    if (accept(count)) return count;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`the occurrences of ${title} never reached the expected count (${(await drawn(page, title)).length})`);
}

/**
 * The pointer as a user moves it, as events the page receives in both targets (the window's
 * driver has no pointer of its own): a press on the occurrence, moves, a release on the week
 * column `toColumn` (0 Monday) at `toMinute`; without `toColumn`, a release where it was pressed.
 */
const pointer = (page, occurrenceId, toColumn = null, toMinute = 0) =>
  page.evaluate(
    ({ occurrenceId, toColumn, toMinute }) => {
      const block = document.querySelector(`[data-occurrence="${occurrenceId}"]`);
      const from = block.getBoundingClientRect();
      const x0 = from.left + from.width / 2;
      const y0 = from.top + 1;
      let x1 = x0;
      let y1 = y0;
      if (toColumn !== null) {
        const rect = document.querySelectorAll("[data-testid=kalora-column]")[toColumn].getBoundingClientRect();
        x1 = rect.left + rect.width / 2;
        y1 = rect.top + (rect.height * (toMinute + 1)) / 1440;
      }
      const fire = (type, x, y, target) => target.dispatchEvent(new PointerEvent(type, { bubbles: true, cancelable: true, clientX: x, clientY: y, button: 0, pointerId: 1, isPrimary: true }));
      fire("pointerdown", x0, y0, block);
      if (toColumn !== null) {
        fire("pointermove", (x0 + x1) / 2, (y0 + y1) / 2, document);
        fire("pointermove", x1, y1, document);
      }
      fire("pointerup", x1, y1, document);
    },
    { occurrenceId, toColumn, toMinute },
  );

/**
 * Clicks a button of the dialog shown on top. The dialog can be taller than the window, and
 * the window's driver clicks where a button is without scrolling to it: the click is the
 * page's own, on the button itself.
 */
async function clickDialogButton(page, name) {
  await page.waitForFunction((text) => [...document.querySelectorAll('[role="dialog"] button')].some((b) => b.textContent === text), name);
  await page.evaluate((text) => {
    const buttons = [...document.querySelectorAll('[role="dialog"] button')].filter((b) => b.textContent === text);
    buttons[buttons.length - 1].click();
  }, name);
}

/** A press on the free slot of the week column `column` (0 Monday) at `minute`. */
const pressSlot = (page, column, minute) =>
  page.evaluate(
    ({ column, minute }) => {
      const element = document.querySelectorAll("[data-testid=kalora-column]")[column];
      const rect = element.getBoundingClientRect();
      const y = rect.top + (rect.height * minute) / 1440 + 2;
      element.dispatchEvent(new PointerEvent("pointerdown", { bubbles: true, cancelable: true, clientX: rect.left + 5, clientY: y, button: 0, pointerId: 1, isPrimary: true }));
    },
    { column, minute },
  );

/** Picks `value` in the select named `label`, as a choice in its list would. */
const selectValue = (page, label, value) =>
  page.evaluate(
    ({ label, value }) => {
      const select = document.querySelector(`select[aria-label="${label}"]`);
      Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, value);
      select.dispatchEvent(new Event("change", { bubbles: true }));
    },
    { label, value },
  );

/** The time left that the reminder notice of `title` shows, or null while none is shown. */
const reminderLeft = (page, title) =>
  page.evaluate(
    (title) => [...document.querySelectorAll("[data-testid=reminder-notice]")].find((notice) => notice.textContent.includes(title))?.querySelector("[data-testid=reminder-left]").textContent ?? null,
    title,
  );

/** Polls the notice of `title` until `accept` holds of its time left, within `ms`. */
async function reminderUntil(page, title, accept, ms, what) {
  for (const end = Date.now() + ms; Date.now() < end; ) {
    if (accept(await reminderLeft(page, title))) return;
    await new Promise((resolve) => setTimeout(resolve, 500));
  }
  throw new Error(`the reminder of ${title}: ${what} within ${ms / 1000} s (it shows ${await reminderLeft(page, title)})`);
}

/** The stored series and the events made from it, read from the back end. */
async function storedEvents(app) {
  const now = Date.now();
  const occurrences = await ok(app, "cmd_kalora_list_events", { range: { from: now - 60 * 86_400_000, to: now + 60 * 86_400_000 } });
  const byId = new Map(occurrences.map((o) => [o.event.id, o.event]));
  return [...byId.values()].filter((e) => e.title === TITLE);
}

describe("calendar page", () => {
  it("keeps a weekly series, moves and excludes occurrences, searches, exports and imports, and opens a reminder", async () => {
    const first = await mkdtemp(join(tmpdir(), "varelix-e2e-kalora-"));
    const second = await mkdtemp(join(tmpdir(), "varelix-e2e-kalora-2-"));
    const exported = join(first, "agenda-du-mois.ics");
    let app = await startApp(first);
    let expectedImports = 0;
    try {
      const { page } = app;
      await openCalendar(app, "agenda@example.com");

      // A press on Monday at 10:00 opens a new event there.
      await pressSlot(page, 0, 10 * 60);
      const dialog = page.getByTestId("kalora-event-dialog");
      await dialog.waitFor();
      await page.getByLabel("Titre", { exact: true }).fill(TITLE);
      await page.getByLabel("Lieu", { exact: true }).fill("Salle 2");
      await page.getByLabel("Rappel (minutes avant le début)").fill("10");
      await selectValue(page, "Se répète", "weekly");
      await page.getByRole("button", { name: "jeudi", exact: true }).click();
      assert.equal(await page.evaluate(() => document.querySelector('button[aria-label="lundi"]').getAttribute("aria-pressed")), "true");
      await clickDialogButton(page, "Créer");
      await toastText(page, "Événement créé").waitFor();

      const [series] = await storedEvents(app);
      assert.equal(series.recurrence_rule, "FREQ=WEEKLY;BYDAY=MO,TH");
      assert.equal(series.reminder_minutes, 10);
      assert.equal(series.location, "Salle 2");
      const monday = new Date(series.starts_at);
      assert.deepEqual([monday.getDay(), monday.getHours(), monday.getMinutes()], [1, 10, 0]);

      // The week shows Monday and Thursday; the month at least those two.
      await drawnCount(page, TITLE, (n) => n === 2);
      const [mondayId, thursdayId] = await drawn(page, TITLE);
      assert.equal(new Date(Number(thursdayId.split("@")[1])).getDay(), 4);
      await toastsGone(page);
      await photograph(page, "week");
      await page.getByRole("button", { name: "Mois", exact: true }).click();
      await page.getByTestId("kalora-month").waitFor();
      await drawnCount(page, TITLE, (n) => n >= 2);
      await photograph(page, "month");
      await page.getByRole("button", { name: "Semaine", exact: true }).click();
      await page.getByTestId("kalora-week").waitFor();
      await drawnCount(page, TITLE, (n) => n === 2);
      const openDialog = async () => {
        await pointer(page, mondayId);
        await dialog.waitFor();
      };
      await openDialog();
      await photograph(page, "event-dialog", { open: openDialog, close: () => clickDialogButton(page, "Annuler") });
      await clickDialogButton(page, "Annuler");

      // Due at the scheduler's next pass: it starts in two minutes and reminds five before.
      const soon = Math.ceil((Date.now() + 2 * MINUTE) / MINUTE) * MINUTE;
      // A full hour even near midnight: cut short at midnight, it would be over before the
      // pass looks five minutes ahead, and no reminder would be due. Across midnight the week
      // draws it as one block on each day.
      const ends = soon + 60 * MINUTE;
      const call = await ok(app, "cmd_kalora_create_event", { input: { title: "Appel client", starts_at: soon, ends_at: ends, reminder_minutes: 5 } });

      // Move Thursday's occurrence to 14:00, this occurrence only.
      await pointer(page, thursdayId, 3, 14 * 60);
      await page.getByTestId("kalora-choice").waitFor();
      await page.getByRole("button", { name: "Cette occurrence seulement" }).click();
      await toastText(page, "Événement déplacé").waitFor();
      const afterMove = await storedEvents(app);
      const moved = afterMove.find((e) => e.recurrence_rule === null);
      assert.ok(moved, "a stand-alone copy holds the moved occurrence");
      assert.deepEqual([new Date(moved.starts_at).getDay(), new Date(moved.starts_at).getHours()], [4, 14]);
      assert.equal(moved.reminder_minutes, 10);
      assert.equal(afterMove.find((e) => e.id === series.id).recurrence_exceptions, `[${thursdayId.split("@")[1]}]`);

      // Delete Monday's occurrence from its dialog: an exclusion of the series.
      await pointer(page, mondayId);
      await dialog.waitFor();
      await clickDialogButton(page, "Supprimer…");
      await page.getByTestId("kalora-choice").waitFor();
      await page.getByRole("button", { name: "Cette occurrence seulement" }).click();
      await toastText(page, "Supprimé").waitFor();
      const excluded = (await storedEvents(app)).find((e) => e.id === series.id);
      assert.deepEqual(JSON.parse(excluded.recurrence_exceptions).sort(), [Number(mondayId.split("@")[1]), Number(thursdayId.split("@")[1])].sort());
      // Left this week: the moved copy only; the agenda lists it with the series' next ones.
      await drawnCount(page, TITLE, (n) => n === 1);
      await page.getByRole("button", { name: "Agenda", exact: true }).click();
      await page.getByTestId("kalora-agenda").waitFor();
      await drawnCount(page, TITLE, (n) => n >= 1);
      await page.getByRole("button", { name: "Semaine", exact: true }).click();
      await page.getByTestId("kalora-week").waitFor();

      // The page's search opens the series' next occurrence.
      await page.getByLabel("Rechercher dans l'agenda").fill("hebdo");
      await page.getByRole("listbox", { name: "Résultats de la recherche" }).getByText(TITLE).first().click();
      await dialog.waitFor();
      assert.equal(await page.getByLabel("Titre", { exact: true }).inputValue(), TITLE);
      await clickDialogButton(page, "Annuler");

      // The reminder the scheduler fires while the page is shown opens the calendar on it.
      await page.getByRole("button", { name: "Aujourd'hui", exact: true }).click();
      // The scheduler sends it within about two passes; it counts the minutes down to the start.
      await reminderUntil(page, "Appel client", (left) => left !== null, 150_000, "no notice");
      const minutesLeft = () => Math.round((soon - Date.now()) / MINUTE);
      const shownLeft = await reminderLeft(page, "Appel client");
      const m = minutesLeft();
      assert.ok([m - 1, m, m + 1].map((n) => (n <= 0 ? "Maintenant" : `Dans ${n} min`)).includes(shownLeft), `${shownLeft} for ${m} min left`);
      // The notice lies in the frame's strip above the page, over none of its controls.
      const strip = await page.evaluate(() => {
        const notices = document.querySelector("[data-testid=reminder-notices]").getBoundingClientRect();
        const pageTop = document.querySelector("[data-testid=module-kalora]").getBoundingClientRect().top;
        return { bottom: notices.bottom, pageTop };
      });
      assert.ok(strip.bottom <= strip.pageTop, `the notices (bottom ${strip.bottom}) overlap the page (top ${strip.pageTop})`);
      await page.getByTestId("reminder-notice").filter({ hasText: "Appel client" }).getByRole("button", { name: "Ouvrir le calendrier" }).click();
      await drawnCount(page, "Appel client", (n) => n >= 1);
      // Deleted through its dialog, it stays out of the export.
      await pointer(page, `${call.id}@${call.starts_at}`);
      await dialog.waitFor();
      await clickDialogButton(page, "Supprimer…");
      await page.getByRole("button", { name: "Supprimer l'événement" }).click();
      await toastText(page, "Supprimé").waitFor();
      await drawnCount(page, "Appel client", (n) => n === 0);
      // At its start the notice leaves by itself.
      await reminderUntil(page, "Appel client", (left) => left === null, Math.max(1000, soon + 10_000 - Date.now()), "still shown after the start");
      assert.ok(Date.now() >= soon - 1000, "the notice left before the start");

      // Export the month shown.
      await page.getByRole("button", { name: "Mois", exact: true }).click();
      await page.getByTestId("kalora-month").waitFor();
      await writeFile(exported, "");
      await answerDialog(app, "save", exported);
      await page.getByRole("button", { name: "Exporter .ics" }).click();
      await page.getByTestId("kalora-export").waitFor();
      await page.getByRole("button", { name: "Choisir le fichier…" }).click();
      await toastText(page, "exportés vers").waitFor();
      const text = await readFile(exported, "utf8");
      assert.match(text, /RRULE:FREQ=WEEKLY;BYDAY=/);
      assert.match(text, /EXDATE:/);
      assert.match(text, /TRIGGER;RELATED=START:-PT600S/);
      assert.doesNotMatch(text, /Appel client/);
      // The moved copy is exported when its Thursday lies in the month shown.
      expectedImports = new Date(moved.starts_at).getMonth() === new Date().getMonth() ? 2 : 1;
    } finally {
      await app.stop();
    }

    // A fresh account imports the file through the open dialog.
    app = await startApp(second);
    try {
      const { page } = app;
      await openCalendar(app, "nouveau@example.com");
      await answerDialog(app, "open", exported);
      await page.getByRole("button", { name: "Importer .ics" }).click();
      await page.getByTestId("kalora-import-report").waitFor();
      assert.equal(await page.evaluate(() => document.querySelector("[data-testid=kalora-import-counts]").textContent), `${expectedImports} importé(s), 0 déjà présent(s), 0 en erreur.`);
      await photograph(page, "import-report", {
        open: async () => {
          await page.getByRole("button", { name: "Importer .ics" }).click();
          await page.getByTestId("kalora-import-report").waitFor();
        },
        close: async () => {
          await page.getByRole("button", { name: "Fermer", exact: true }).click();
          await toastsGone(page);
        },
      });
      await page.getByRole("button", { name: "Fermer", exact: true }).click();
      const imported = await storedEvents(app);
      assert.equal(imported.length, expectedImports, "the series and its moved occurrence");
      const series = imported.find((e) => e.recurrence_rule !== null);
      assert.equal(JSON.parse(series.recurrence_exceptions).length, 2);
      assert.equal(series.reminder_minutes, 10);

      // The global search opens the event on the calendar page.
      await page.getByTestId("nav-home").click();
      await page.keyboard.press("Control+Shift+F");
      await page.getByLabel("Rechercher partout…").fill("hebdo");
      await page.getByTestId("search-group-kalora").getByText(TITLE).first().click();
      await page.getByTestId("module-kalora").waitFor();
      await page.getByTestId("kalora-event-dialog").waitFor();
      assert.equal(await page.getByLabel("Titre", { exact: true }).inputValue(), TITLE);
    } finally {
      await app.stop();
      await rm(first, { recursive: true, force: true });
      await rm(second, { recursive: true, force: true });
    }
  });
});
