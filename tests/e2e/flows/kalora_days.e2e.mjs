// All-day events in a zone west of UTC and one east of it, on either target (target.mjs): one
// made from the week's all-day row, one from a month cell, each shown and stored on the day
// pressed, opened in the dialog on that day and dragged whole days; then, once, the event
// linked to a new action whose source chip opens the event again.
import { after, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { ok } from "./calls.mjs";
import { toast } from "./screens.mjs";
import { closeTargets, startApp } from "./target.mjs";

const ZONES = ["America/New_York", "Europe/Paris"];
const DAY = 86_400_000;

after(closeTargets);

/** The local date field of the day `ms` in this process's zone, which the page shares. */
const dateOf = (ms) => {
  const d = new Date(ms);
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;
};
/** The UTC midnight an all-day event of the local day `ms` is stored from. */
const utcMidnight = (ms) => {
  const d = new Date(ms);
  return Date.UTC(d.getFullYear(), d.getMonth(), d.getDate());
};

/** The days (local midnights) of the drop places matching `selector`, in page order. */
const daysOf = (page, selector) => page.evaluate((selector) => [...document.querySelectorAll(selector)].map((e) => Number(e.dataset.day)), selector);

/**
 * A press of the pointer on the element matching `from`; moved to and released on the one
 * matching `to` when given, else released where it was pressed (a click).
 */
const press = (page, from, to = null) =>
  page.evaluate(
    ({ from, to }) => {
      const start = document.querySelector(from);
      const a = start.getBoundingClientRect();
      const end = to ? document.querySelector(to).getBoundingClientRect() : a;
      const [x0, y0, x1, y1] = [a.left + 3, a.top + 3, end.left + end.width / 2, end.top + end.height - 3];
      const fire = (type, x, y, target) => target.dispatchEvent(new PointerEvent(type, { bubbles: true, cancelable: true, clientX: x, clientY: y, button: 0, pointerId: 1, isPrimary: true }));
      fire("pointerdown", x0, y0, start);
      if (to) {
        fire("pointermove", (x0 + x1) / 2, (y0 + y1) / 2, document);
        fire("pointermove", x1, y1, document);
      }
      fire("pointerup", x1, y1, document);
    },
    { from, to },
  );

/** Clicks the dialog's button `name` as the page's own click (the dialog can be taller than the window). */
const dialogButton = (page, name) =>
  page.evaluate((text) => [...document.querySelectorAll('[role="dialog"] button')].filter((b) => b.textContent === text).at(-1).click(), name);

const fieldValue = (page, label) => page.getByLabel(label, { exact: true }).inputValue();

/** The stored events titled `title`. */
async function stored(app, title) {
  const now = Date.now();
  const listed = await ok(app, "cmd_kalora_list_events", { range: { from: now - 70 * DAY, to: now + 70 * DAY } });
  return listed.map((o) => o.event).filter((e) => e.title === title);
}

/** The day (local midnight) of the drop place holding the chip of `title` in the view shown. */
const drawnOn = (page, title) =>
  page.evaluate((title) => [...document.querySelectorAll("[data-testid=kalora-occurrence]")].filter((e) => e.textContent === title).map((e) => Number(e.closest("[data-day]").dataset.day)), title);

async function waitDrawn(page, title, days) {
  for (let i = 0; i < 100; i++) {
    if (JSON.stringify(await drawnOn(page, title)) === JSON.stringify(days)) return;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  assert.deepEqual(await drawnOn(page, title), days, `${title} is drawn on the days pressed`);
}

describe("all-day events", () => {
  for (const [index, zone] of ZONES.entries()) {
    it(`land on the day pressed in ${zone}`, async () => {
      // The page's zone is the program's: both targets start with this process's environment.
      process.env.TZ = zone;
      await closeTargets();
      const home = await mkdtemp(join(tmpdir(), "varelix-e2e-kalora-days-"));
      const app = await startApp(home);
      try {
        const { page } = app;
        await ok(app, "cmd_auth_create_user", { email: `jours${index}@example.com`, displayName: "Jours", password: "correct horse battery" });
        await page.reload();
        await page.getByTestId("app-frame").waitFor();
        assert.equal(await page.evaluate(() => Intl.DateTimeFormat().resolvedOptions().timeZone), zone);
        await page.getByTestId("nav-kalora").click();
        await page.getByTestId("module-kalora").waitFor();
        await page.getByRole("button", { name: "Semaine", exact: true }).click();
        await page.getByTestId("kalora-week").waitFor();

        // The week's all-day row: Wednesday pressed, Wednesday in the dialog, stored and drawn.
        const week = await daysOf(page, "[data-testid=kalora-all-day]");
        const [wednesday, friday] = [week[2], week[4]];
        await press(page, `[data-testid=kalora-all-day][data-day="${wednesday}"]`);
        await page.getByTestId("kalora-event-dialog").waitFor();
        assert.deepEqual([await fieldValue(page, "Date de début"), await fieldValue(page, "Date de fin")], [dateOf(wednesday), dateOf(wednesday)]);
        await page.getByLabel("Titre", { exact: true }).fill("Congés");
        await dialogButton(page, "Créer");
        await toast(page, "Événement créé").first().waitFor();
        const [made] = await stored(app, "Congés");
        assert.deepEqual([made.all_day, made.starts_at, made.ends_at], [true, utcMidnight(wednesday), utcMidnight(wednesday) + DAY]);
        await waitDrawn(page, "Congés", [wednesday]);

        // Opened again, the dialog names the same day.
        await press(page, `[data-occurrence="${made.id}@${made.starts_at}"]`);
        await page.getByTestId("kalora-event-dialog").waitFor();
        assert.equal(await fieldValue(page, "Date de début"), dateOf(wednesday));
        await dialogButton(page, "Annuler");

        // Dragged to Friday's cell of the row: whole days, stored from Friday's UTC midnight.
        await press(page, `[data-occurrence="${made.id}@${made.starts_at}"]`, `[data-testid=kalora-all-day][data-day="${friday}"]`);
        await toast(page, "Événement déplacé").first().waitFor();
        const [moved] = await stored(app, "Congés");
        assert.deepEqual([moved.starts_at, moved.ends_at], [utcMidnight(friday), utcMidnight(friday) + DAY]);
        await waitDrawn(page, "Congés", [friday]);

        // The month grid: Friday's cell holds it; a cell pressed then made all day keeps its day.
        await page.getByRole("button", { name: "Mois", exact: true }).click();
        await page.getByTestId("kalora-month").waitFor();
        await waitDrawn(page, "Congés", [friday]);
        const month = await daysOf(page, "[data-testid=kalora-day]");
        const cell = month[10];
        await press(page, `[data-testid=kalora-day][data-day="${cell}"]`);
        await page.getByTestId("kalora-event-dialog").waitFor();
        await page.getByLabel("Titre", { exact: true }).fill("Séminaire");
        await page.evaluate(() => document.getElementById([...document.querySelectorAll("label")].find((l) => l.textContent === "Toute la journée").htmlFor).click());
        assert.deepEqual([await fieldValue(page, "Date de début"), await fieldValue(page, "Date de fin")], [dateOf(cell), dateOf(cell)]);
        await dialogButton(page, "Créer");
        await toast(page, "Événement créé").first().waitFor();
        const [seminar] = await stored(app, "Séminaire");
        assert.deepEqual([seminar.all_day, seminar.starts_at], [true, utcMidnight(cell)]);
        await waitDrawn(page, "Séminaire", [cell]);
        // Dragged one cell on in the grid.
        await press(page, `[data-occurrence="${seminar.id}@${seminar.starts_at}"]`, `[data-testid=kalora-day][data-day="${month[11]}"]`);
        await toast(page, "Événement déplacé").first().waitFor();
        assert.equal((await stored(app, "Séminaire"))[0].starts_at, utcMidnight(month[11]));
        await waitDrawn(page, "Séminaire", [month[11]]);

        if (index > 0) return;
        // Linked from its dialog to a new action; the action's chip opens the event again.
        await page.getByRole("button", { name: "Semaine", exact: true }).click();
        await page.getByTestId("kalora-week").waitFor();
        await waitDrawn(page, "Congés", [friday]);
        await press(page, `[data-occurrence="${moved.id}@${moved.starts_at}"]`);
        await page.getByTestId("kalora-event-dialog").waitFor();
        await page.getByRole("button", { name: "Lier à une action : Congés" }).click();
        const picker = page.getByTestId("link-to-action");
        await picker.getByLabel("Rechercher une action").fill("Réserver le train");
        await picker.getByRole("option", { name: "Créer « Réserver le train » et lier" }).click();
        await toast(page, "Action liée").first().waitFor();
        const linked = await ok(app, "cmd_plan_action_list_actions_by_source", { sourceType: "kalora_event", sourceId: moved.id });
        assert.deepEqual(linked.map((a) => a.title), ["Réserver le train"]);
        await dialogButton(page, "Annuler");
        await page.getByTestId("nav-plan-action").click();
        const row = page.getByTestId("action-row").filter({ hasText: "Réserver le train" });
        await row.getByTestId("source-chip").getByRole("button").click();
        await page.getByTestId("module-kalora").waitFor();
        await page.getByTestId("kalora-event-dialog").waitFor();
        assert.deepEqual([await fieldValue(page, "Titre"), await fieldValue(page, "Date de début")], ["Congés", dateOf(friday)]);
      } finally {
        await app.stop();
        await rm(home, { recursive: true, force: true });
      }
    });
  }
});
