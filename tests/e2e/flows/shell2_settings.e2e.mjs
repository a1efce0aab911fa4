// The shell's installation features against the harness in Chromium: an update found on a
// feed served on 127.0.0.1 and signed with a key made here, whose tampered package is then
// refused; a problem report; and the personal data export, whose archive is read back.
// The feed is handed to the harness on its command line, which the program window has not.
import { after, describe, it } from "node:test";
import assert from "node:assert/strict";
import { createHash, generateKeyPairSync, randomBytes, sign } from "node:crypto";
import { mkdtemp, readFile } from "node:fs/promises";
import { createRequire } from "node:module";
import http from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { repoRoot } from "../harness.mjs";
import { photographer } from "./screens.mjs";
import { TARGET, closeTargets, shotsDir, startApp } from "./target.mjs";

const JSZip = createRequire(join(repoRoot, "web", "package.json"))("jszip");
const photograph = photographer(shotsDir("shell2_settings"));
const ACCOUNT = { email: "claire@example.com", displayName: "Claire", password: "correct horse battery" };
after(closeTargets);

/** A minisign key pair made for this run: its public-key file as the updater's setting, and a signer. */
function minisignKey() {
  const { publicKey, privateKey } = generateKeyPairSync("ed25519");
  const keyId = randomBytes(8);
  const raw = Buffer.from(publicKey.export({ format: "jwk" }).x, "base64url");
  const publicFile = `untrusted comment: minisign public key (e2e)\n${Buffer.concat([Buffer.from("Ed"), keyId, raw]).toString("base64")}\n`;
  return {
    setting: Buffer.from(publicFile).toString("base64"),
    /** The base64 of the minisign signature file of `data` (prehashed form). */
    sign(data) {
      const digest = createHash("blake2b512").update(data).digest();
      const signature = sign(null, digest, privateKey);
      const trusted = "timestamp:1700000000\tfile:varelix";
      const global = sign(null, Buffer.concat([signature, Buffer.from(trusted)]), privateKey);
      const file = [
        "untrusted comment: signature from minisign secret key",
        Buffer.concat([Buffer.from("ED"), keyId, signature]).toString("base64"),
        `trusted comment: ${trusted}`,
        global.toString("base64"),
        "",
      ].join("\n");
      return Buffer.from(file).toString("base64");
    },
  };
}

/** A feed on 127.0.0.1: `files` maps a path to the bytes it answers. */
async function startFeed(files) {
  const server = http.createServer((request, response) => {
    const body = files.get(request.url);
    response.writeHead(body ? 200 : 404);
    response.end(body ?? "");
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const url = `http://127.0.0.1:${server.address().port}`;
  return { url, close: () => new Promise((resolve) => server.close(resolve)) };
}

const toast = (page, text) => page.locator("[data-sonner-toast]").filter({ hasText: text });

async function ok(app, name, args = {}) {
  const answer = await app.invoke(name, args);
  assert.ok(answer && "ok" in answer, `${name}: ${JSON.stringify(answer)}`);
  return answer.ok;
}

/** Runs a palette command by its French label. */
async function runPaletteCommand(page, label) {
  await page.keyboard.press("Control+K");
  await page.getByLabel("Tapez une commande…").fill(label);
  await page.getByRole("option", { name: label }).click();
}

describe("shell installation features", { skip: TARGET === "window" && "the update feed and the downloads are the harness's" }, () => {
  it("finds a signed update and refuses a tampered one, reports a problem, exports the data", async () => {
    const key = minisignKey();
    const files = new Map();
    const feed = await startFeed(files);
    const program = Buffer.from("#!/bin/sh\necho 1.1.0\n");
    files.set("/paquet", program);
    files.set(
      "/maj/latest.json",
      JSON.stringify({ version: "1.1.0", notes: "Corrections", pub_date: "2027-01-01T00:00:00Z", url: `${feed.url}/paquet`, signature: key.sign(program) }),
    );
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-e2e-"));
    const app = await startApp(dataHome, ["--update-feed", `${feed.url}/maj/latest.json`, "--update-key", key.setting]);
    try {
      const { page } = app;
      await ok(app, "cmd_auth_create_user", ACCOUNT);
      for (let i = 0; i < 205; i++) await ok(app, "cmd_plan_action_create_action", { input: { title: `Action ${i}` } });
      await ok(app, "cmd_scriva_create_document", { input: { title: "Rapport annuel", content_json: "{}" } });
      await ok(app, "cmd_notella_create_note", { input: { title: "Idées" } });
      await page.evaluate(() => localStorage.setItem("varelix.updates.auto", "off"));
      await page.reload();
      await page.getByTestId("app-frame").waitFor();

      // The palette's check finds the signed version: the banner offers it.
      await runPaletteCommand(page, "Rechercher une mise à jour");
      const banner = page.getByTestId("update-banner");
      await banner.getByText("La version 1.1.0 de VARELIX est prête à être installée.").waitFor();
      await photograph(page, "update-banner");
      await banner.getByRole("button", { name: "Plus tard" }).click();
      await banner.waitFor({ state: "detached" });

      // A problem report: nothing can leave it before "what happened" is told.
      await runPaletteCommand(page, "Signaler un problème");
      const report = page.getByTestId("problem-report");
      await report.waitFor();
      assert.ok(await report.getByRole("button", { name: "Copier" }).isDisabled());
      await report.getByLabel("Ce qui s'est passé").fill("Le tableau <b>clignote</b>\nà chaque saisie");
      await page.context().grantPermissions(["clipboard-read", "clipboard-write"], { origin: new URL(page.url()).origin });
      await report.getByRole("button", { name: "Copier" }).click();
      await toast(page, "Rapport copié.").waitFor();
      const copied = await page.evaluate(() => navigator.clipboard.readText());
      const lines = copied.split("\n");
      assert.equal(lines[0], "[VARELIX 1.0.2] gênant — Accueil — Le tableau <b>clignote</b>");
      assert.equal(lines[1], "RAPPORT D'ANOMALIE — VARELIX");
      assert.ok(lines.includes("Ce qui s'est passé :") && lines.includes("à chaque saisie"));
      assert.ok(lines.includes("Système : Linux"));
      await page.keyboard.press("Escape");
      await report.waitFor({ state: "detached" });

      // The profile page: the package now served is not the one signed, and is refused.
      files.set("/paquet", Buffer.from("#!/bin/sh\necho piégé\n"));
      await page.getByTestId("profile-button").click();
      await page.getByTestId("profile-page").waitFor();
      const updates = page.getByTestId("updates-section");
      await updates.getByText("Version installée : 1.0.2").waitFor();
      await updates.getByRole("button", { name: "Rechercher maintenant" }).click();
      await updates.getByTestId("update-install").click();
      await updates.getByText("La mise à jour proposée n'a pas une signature valide : elle a été refusée.").waitFor();

      // The export: no save dialog in the harness, so the archive comes as a download.
      const downloaded = page.waitForEvent("download");
      await page.getByRole("button", { name: "Exporter mes données…" }).click();
      const download = await downloaded;
      assert.match(download.suggestedFilename(), /^varelix-export-\d{4}-\d\d-\d\dT\d\d-\d\d\.zip$/);
      await toast(page, "Export enregistré").waitFor();
      const zip = await JSZip.loadAsync(await readFile(await download.path()));
      const manifest = JSON.parse(await zip.file("manifest.json").async("string"));
      assert.deepEqual(manifest.counts, { scriva_documents: 1, notella_notes: 1, tabrio_spreadsheets: 0, kalora_events: 0, plan_action_actions: 205 });
      const actions = JSON.parse(await zip.file("plan-action/actions.json").async("string"));
      assert.equal(new Set(actions.map((action) => action.id)).size, 205);
      assert.equal(JSON.parse(await zip.file("settings/profile.json").async("string")).email, ACCOUNT.email);
      await page.getByTestId("diagnostics-section").getByText("Base de données").waitFor();
      await photograph(page, "profile-settings");
    } finally {
      await app.stop();
      await feed.close();
    }
  });
});
