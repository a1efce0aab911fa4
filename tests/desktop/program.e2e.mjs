// The real program as a desktop runs it: a quit asked by the system (SIGTERM, as a desktop
// logout sends it) with a session open ends cleanly and keeps the data, and a program not
// started for tests cannot be driven from outside.
import { after, describe, it } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdtemp, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { CRASH_RECORD, TARGET, closeTargets, logPath, startApp } from "../e2e/flows/target.mjs";
import { WebDriver, freePort } from "./webdriver.mjs";

const EMAIL = "quit@example.com";
const PASSWORD = "correct horse battery";
const buildDir = process.env.VARELIX_BUILD_DIR;

after(closeTargets);

const readLog = async (dataHome) => readFile(logPath(dataHome), "utf8").catch(() => "");
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

describe("the program on a desktop", { skip: TARGET !== "window" && "runs in the real window only" }, () => {
  it("SIGTERM with a session open runs the quit handshake, ends with 0 and loses nothing", async () => {
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-desktop-"));
    let app = await startApp(dataHome);
    try {
      const created = await app.invoke("cmd_auth_create_user", { email: EMAIL, displayName: "Quit", password: PASSWORD });
      assert.ok(created.ok, JSON.stringify(created));
      const input = { title: "Avant la sortie", content_json: '{"texte":"gardé"}' };
      const document = await app.invoke("cmd_scriva_create_document", { input, requestId: "before-quit-1" });
      assert.ok(document.ok, JSON.stringify(document));
      await app.page.reload();
      await app.page.getByTestId("app-frame").waitFor();

      const ended = await app.stop("SIGTERM");
      assert.deepEqual(ended, { code: 0, signal: null });
      const log = await readLog(dataHome);
      assert.match(log, /événement app:\/\/before-quit envoyé aux pages/);
      assert.match(log, /appel de la fenêtre main : cmd_app_ready_to_quit/);
      assert.ok(!log.includes(CRASH_RECORD), "a crash record was written");

      app = await startApp(dataHome);
      const { page } = app;
      await page.getByTestId("login").waitFor();
      await page.getByLabel("Adresse e-mail").fill(EMAIL);
      await page.getByLabel("Mot de passe").fill(PASSWORD);
      await page.getByRole("button", { name: "Se connecter" }).click();
      await page.getByTestId("app-frame").waitFor();
      const listed = await app.invoke("cmd_scriva_list_documents");
      assert.deepEqual(
        listed.ok.map(({ title, content_json }) => ({ title, content_json })),
        [input],
      );
    } finally {
      await app.stop();
      // WebKit's helper processes may still be writing their cache as the program ends.
      await rm(dataHome, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
    }
  });

  it("without --automation no WebDriver session opens, though the window is up", async () => {
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-desktop-"));
    const inspector = `127.0.0.1:${await freePort()}`;
    const child = spawn(join(buildDir, "varelix"), [], {
      env: { ...process.env, XDG_DATA_HOME: dataHome, VARELIX_LOG: "debug", WEBKIT_INSPECTOR_SERVER: inspector },
      stdio: "ignore",
    });
    const exited = new Promise((resolve) => child.once("exit", (code, signal) => resolve({ code, signal })));
    try {
      for (let i = 0; i < 300 && !(await readLog(dataHome)).includes("page chargée"); i++) await pause(100);
      assert.match(await readLog(dataHome), /page chargée : varelix:\/\/localhost\/index.html/);
      const attached = await WebDriver.attach(inspector, { timeoutMs: 5_000 }).catch((error) => error);
      if (attached instanceof WebDriver) await attached.quit();
      assert.match(String(attached?.message), /no WebDriver session/);
      assert.ok(!(await readLog(dataHome)).includes("automatisation"), "automation was allowed");
    } finally {
      child.kill("SIGTERM");
      assert.deepEqual(await exited, { code: 0, signal: null });
      // WebKit's helper processes may still be writing their cache as the program ends.
      await rm(dataHome, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
    }
  });
});
