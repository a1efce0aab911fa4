// The harness's command line and HTTP contract, from outside: the first line, the answers
// of the dispatcher as the page receives them, the token, Host and Origin checks, and the
// data folder taken from XDG_DATA_HOME.
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";

import { rawConnection, request, startHarness } from "./harness.mjs";

describe("varelix-harness", () => {
  let harness;
  before(async () => {
    harness = await startHarness();
  });
  after(async () => {
    await harness?.stop();
  });

  test("answers the dispatcher's outcomes as {ok} or {err}, with the shell's own texts", async () => {
    const cases = [
      {
        name: "a name differing in case is unknown to the shell",
        command: "cmd_Storage_get_info",
        want: { err: "Command cmd_Storage_get_info not found" },
      },
      {
        name: "the help window is refused before the lookup",
        command: "cmd_scriva_get_document",
        args: { id: "x" },
        headers: { "X-Window-Label": "aide" },
        want: { err: "commande refusée depuis la fenêtre d'aide" },
      },
      {
        name: "even for an unknown name",
        command: "cmd_nope",
        headers: { "X-Window-Label": "aide" },
        want: { err: "commande refusée depuis la fenêtre d'aide" },
      },
      {
        name: "a missing argument",
        command: "cmd_scriva_get_document",
        args: {},
        want: {
          err: "invalid args `id` for command `cmd_scriva_get_document`: command cmd_scriva_get_document missing required key id",
        },
      },
      {
        name: "a module command without a session",
        command: "cmd_scriva_get_document",
        args: { id: "0190f0e0a0b0c0d0e0f0a0b0c0d0e0f0" },
        want: { err: { kind: "SessionRequired" } },
      },
    ];
    for (const c of cases) {
      const answer = await harness.invoke(c.command, c.args ?? {}, c.headers ?? {});
      assert.equal(answer.status, 200, c.name);
      assert.deepEqual(answer.body, c.want, c.name);
    }
  });

  test("SessionRequired carries no message key at all", async () => {
    const answer = await harness.invoke("cmd_scriva_get_document", { id: "x" });
    assert.equal(answer.text, '{"err":{"kind":"SessionRequired"}}');
  });

  test("refuses calls without the token, from another Host or from another origin", async () => {
    const base = { port: harness.port, method: "POST", path: "/invoke/cmd_Storage_get_info", body: "{}" };
    const bearer = { Authorization: `Bearer ${harness.token}` };
    const cases = [
      { name: "no token", headers: {}, status: 401 },
      { name: "wrong token", headers: { Authorization: `Bearer ${harness.token.slice(1)}x` }, status: 401 },
      { name: "token in a cookie", headers: { Cookie: `varelix_harness=${harness.token}` }, status: 200 },
      { name: "Host localhost", headers: { ...bearer, Host: `localhost:${harness.port}` }, status: 403 },
      { name: "Host of another address", headers: { ...bearer, Host: "evil.example" }, status: 403 },
      { name: "Origin of another site", headers: { ...bearer, Origin: "http://evil.example" }, status: 403 },
      { name: "our own origin", headers: { ...bearer, Origin: `http://127.0.0.1:${harness.port}` }, status: 200 },
    ];
    for (const c of cases) {
      const answer = await request({ ...base, headers: c.headers });
      assert.equal(answer.status, c.status, c.name);
    }
    const page = await request({ port: harness.port, path: "/" });
    assert.equal(page.status, 401, "the page needs the token too");
  });

  test("refuses a request with two Host or two Origin fields", async () => {
    const own = `127.0.0.1:${harness.port}`;
    const cases = [
      { name: "two Host fields", fields: [`Host: ${own}`, `Host: ${own}`] },
      { name: "two Origin fields", fields: [`Host: ${own}`, `Origin: http://${own}`, "Origin: http://evil.example"] },
    ];
    for (const c of cases) {
      const head = [
        "POST /invoke/cmd_Storage_get_info HTTP/1.1",
        ...c.fields,
        `Authorization: Bearer ${harness.token}`,
        "Content-Length: 2",
        "Connection: close",
      ];
      const answer = await rawConnection(harness.port, `${head.join("\r\n")}\r\n\r\n{}`).closed;
      assert.match(answer, /^HTTP\/1\.1 403 /, c.name);
    }
  });

  test("a value nested 100,000 levels deep is an argument error, and the harness lives on", async () => {
    const depth = 100_000;
    const deep = `${"[".repeat(depth)}${"]".repeat(depth)}`;
    const answer = await request({
      port: harness.port,
      method: "POST",
      path: "/invoke/cmd_scriva_create_document",
      headers: { Authorization: `Bearer ${harness.token}`, "Content-Type": "application/json" },
      body: `{"input":${deep}}`,
    });
    assert.deepEqual(answer.body, {
      err: "invalid args `input` for command `cmd_scriva_create_document`: nesting deeper than 128 levels",
    });
    const next = await harness.invoke("cmd_scriva_get_document", { id: "x" });
    assert.deepEqual(next.body, { err: { kind: "SessionRequired" } });
  });

  test("a member given twice in the body is the argument's error, before the session", async () => {
    const answer = await request({
      port: harness.port,
      method: "POST",
      path: "/invoke/cmd_scriva_create_document",
      headers: { Authorization: `Bearer ${harness.token}`, "Content-Type": "application/json" },
      body: '{"input":{"title":"A","content_json":"","title":"B"}}',
    });
    assert.deepEqual(answer.body, {
      err: "invalid args `input` for command `cmd_scriva_create_document`: duplicate field `title`",
    });
  });

  test("serves the page with the token as an HttpOnly cookie", async () => {
    const page = await request({ port: harness.port, path: `/?token=${harness.token}` });
    assert.equal(page.status, 200);
    assert.match(page.headers["content-type"], /^text\/html/);
    assert.ok(page.headers["content-security-policy"], "the page keeps its security policy");
    assert.deepEqual(page.headers["set-cookie"], [
      `varelix_harness=${harness.token}; Path=/; HttpOnly; SameSite=Strict`,
    ]);
    assert.match(page.text, /<div id="root">/);
  });

  test("keeps its data under XDG_DATA_HOME", () => {
    assert.ok(existsSync(path.join(harness.dataHome, "app.varelix.desktop", "journaux", "varelix.log")));
  });
});
