// The harness against clients that hold connections without finishing a request: silent,
// slow or idle ones are closed after the harness's timeout, and a harness at its
// descriptor limit waits for descriptors instead of spinning on accept.
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { describe, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";

import { rawConnection, startHarness } from "./harness.mjs";

// The harness closes after 10 s; the checks allow for a loaded machine.
const CLOSED_WITHIN_MS = 30_000;

function closedWithin(connection, ms) {
  return Promise.race([
    connection.closed.then(() => true),
    sleep(ms).then(() => false),
  ]);
}

// User plus system CPU time of a process, in clock ticks.
function cpuTicks(pid) {
  const fields = readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
  return Number(fields[11]) + Number(fields[12]);
}

describe("varelix-harness connections", () => {
  test("closes silent, slow and idle connections, with or without a token", async () => {
    const harness = await startHarness();
    try {
      const own = `127.0.0.1:${harness.port}`;
      const cases = [
        { name: "silent", text: "" },
        { name: "headers never finished", text: `GET / HTTP/1.1\r\nHost: ${own}\r\nX-Slow: ` },
        {
          name: "body never finished, with the token",
          text: `POST /invoke/cmd_Storage_get_info HTTP/1.1\r\nHost: ${own}\r\nAuthorization: Bearer ${harness.token}\r\nContent-Length: 100\r\n\r\n{`,
        },
        {
          name: "idle after an answered request",
          text: `POST /invoke/cmd_nope HTTP/1.1\r\nHost: ${own}\r\nAuthorization: Bearer ${harness.token}\r\nContent-Length: 2\r\n\r\n{}`,
        },
      ];
      const connections = cases.map((c) => ({ ...c, connection: rawConnection(harness.port, c.text) }));
      for (const c of connections) assert.ok(await closedWithin(c.connection, CLOSED_WITHIN_MS), c.name);
      assert.match(await connections[3].connection.closed, /^HTTP\/1\.1 200 /, "the request itself was answered");
    } finally {
      await harness.stop();
    }
  });

  test("at its descriptor limit it waits instead of spinning, and serves again once idle ones are closed", async () => {
    const harness = await startHarness({ fileLimit: 96 });
    const connections = [];
    try {
      for (let i = 0; i < 150; i++) connections.push(rawConnection(harness.port));
      await Promise.all(connections.map((c) => Promise.race([c.connected, sleep(2_000)])));
      await sleep(500);
      const open = readdirSync(`/proc/${harness.pid}/fd`).length;
      assert.ok(open >= 90, `the harness reached its limit (${open} descriptors open)`);
      const before = cpuTicks(harness.pid);
      await sleep(2_000);
      const spent = cpuTicks(harness.pid) - before;
      // A loop retrying accept at once burns the whole 2 s (about 200 ticks).
      assert.ok(spent < 50, `the harness used ${spent} ticks of CPU in 2 s while full`);
      for (const c of connections) c.socket.destroy();
      await sleep(500);
      const answer = await harness.invoke("cmd_nope");
      assert.deepEqual(answer.body, { err: "Command cmd_nope not found" });
    } finally {
      for (const c of connections) c.socket.destroy();
      await harness.stop();
    }
  });
});
