// The front end in Debian's Chromium against the harness: the page opened with the token
// loads under its security policy, and the page's transport (web/src/ipc/transport.ts)
// reaches the real back end over HTTP, receives events, and in the program's window mode
// uses the WebKit handler and the emit function.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { launchBrowser, startHarness, transportBundle } from "./harness.mjs";

describe("front end against the harness", () => {
  let harness;
  let browser;
  let bundle;
  before(async () => {
    [harness, browser, bundle] = await Promise.all([startHarness(), launchBrowser(), transportBundle()]);
  });
  after(async () => {
    await browser?.close();
    await harness?.stop();
  });

  async function openPage() {
    const page = await browser.context.newPage();
    const response = await page.goto(`${harness.url}/?token=${harness.token}`);
    assert.equal(response.status(), 200);
    await page.evaluate(bundle);
    return page;
  }

  test("the page opened with the token loads and keeps the token out of scripts", async () => {
    const page = await browser.context.newPage();
    const violations = [];
    page.on("console", (message) => {
      if (/Content Security Policy/i.test(message.text())) violations.push(message.text());
    });
    await page.goto(`${harness.url}/?token=${harness.token}`);
    await page.waitForFunction(() => document.getElementById("root")?.childElementCount > 0, null, {
      timeout: 15_000,
    });
    const cookies = await browser.context.cookies(harness.url);
    assert.deepEqual(
      cookies.map(({ name, httpOnly, sameSite }) => ({ name, httpOnly, sameSite })),
      [{ name: "varelix_harness", httpOnly: true, sameSite: "Strict" }],
    );
    assert.equal(await page.evaluate(() => document.cookie), "", "the cookie is HttpOnly");
    assert.deepEqual(violations, []);
    await page.close();
  });

  test("invoke reaches the back end and rejects with the error value as sent", async () => {
    const page = await openPage();
    const results = await page.evaluate(async () => {
      const transport = window.VarelixTransport;
      const settle = (promise) =>
        promise.then(
          (value) => ({ ok: value }),
          (error) => ({ err: error instanceof Error ? `${error.name}: ${error.message}` : error }),
        );
      return {
        kind: transport.transportKind(),
        unknown: await settle(transport.invoke("cmd_Storage_get_info")),
        missing: await settle(transport.invoke("cmd_scriva_get_document", {})),
        session: await settle(transport.invoke("cmd_scriva_get_document", { id: "x" })),
        bytes: await settle(transport.invoke("cmd_scriva_get_document", new Uint8Array([1, 2]))),
      };
    });
    assert.deepEqual(results, {
      kind: "harness",
      unknown: { err: "Command cmd_Storage_get_info not found" },
      missing: {
        err: "invalid args `id` for command `cmd_scriva_get_document`: command cmd_scriva_get_document missing required key id",
      },
      session: { err: { kind: "SessionRequired" } },
      bytes: {
        err: "invalid args `id` for command `cmd_scriva_get_document`: command cmd_scriva_get_document expected a value for key id but the IPC call used a bytes payload",
      },
    });
    await page.close();
  });

  test("listen delivers the harness's server-sent events by name, until released", async () => {
    const page = await openPage();
    // The harness streams what the back end emits; here the stream's frames are given
    // directly, in the harness's format, so the page's side is checked on its own.
    await page.route("**/events", (route) =>
      route.fulfill({
        status: 200,
        headers: { "Content-Type": "text/event-stream", "Cache-Control": "no-store" },
        body:
          ": connected\n\n" +
          'data: {"event":"varelix:quick-capture","payload":"note rapide"}\n\n' +
          "data: not json\n\n" +
          'data: {"event":"app://open-files","payload":null}\n\n',
      }),
    );
    const received = await page.evaluate(
      () =>
        new Promise((resolve) => {
          const seen = [];
          const transport = window.VarelixTransport;
          const stopCapture = transport.listen("varelix:quick-capture", (payload) => seen.push(["capture", payload]));
          transport.listen("app://open-files", (payload) => {
            seen.push(["open", payload]);
            stopCapture();
            resolve(seen);
          });
        }),
    );
    assert.deepEqual(received, [
      ["capture", "note rapide"],
      ["open", null],
    ]);
    await page.close();
  });

  test("inside the program it calls the WebKit handler and takes events from __varelixEmit", async () => {
    // A blank page: the transport alone, as the only module that installs __varelixEmit.
    const page = await browser.context.newPage();
    await page.evaluate(bundle);
    const result = await page.evaluate(async () => {
      const posted = [];
      window.webkit = {
        messageHandlers: {
          invoke: {
            // As the program's bridge answers: the value or the error inside the answer, as
            // JSON text when asked for it.
            postMessage: async (message) => {
              posted.push(message);
              const answer = message.cmd === "cmd_fail" ? { err: { kind: "NotFound", message: "absent" } } : { ok: 7 };
              return message.text ? JSON.stringify(answer) : answer;
            },
          },
        },
      };
      const transport = window.VarelixTransport;
      const events = [];
      const stop = transport.listen("app://before-quit", (payload) => events.push(payload));
      window.__varelixEmit("app://before-quit", null);
      window.__varelixEmit("mcp://call", { id: 1 });
      stop();
      window.__varelixEmit("app://before-quit", "after release");
      const value = await transport.invoke("cmd_ok", { a: 1 });
      const error = await transport.invoke("cmd_fail").catch((e) => e);
      return { kind: transport.transportKind(), posted, value, error, events };
    });
    assert.deepEqual(result, {
      kind: "app",
      posted: [
        { cmd: "cmd_ok", json: '{"a":1}', text: true },
        { cmd: "cmd_fail", json: "{}", text: true },
      ],
      value: 7,
      error: { kind: "NotFound", message: "absent" },
      events: [null],
    });
    await page.close();
  });
});
