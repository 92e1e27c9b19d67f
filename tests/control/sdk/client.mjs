// Drives `dorvale-player --mcp` with the official MCP TypeScript SDK's stdio client, the way an
// agent host does: initialize, tools/list and tools/call, each within the SDK's default time-out.
// A stand-in for the app listens on the control socket of a fresh home folder, so that a relayed
// tool gets a real answer.
//
//   node client.mjs path/to/dorvale-player
// Exit status: 0 when everything holds, 1 when something does not, 77 when the SDK is not
// installed (npm install in this folder; scripts/install-deps --test does it).

import assert from "node:assert/strict";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";

let Client, StdioClientTransport;
try {
  ({ Client } = await import("@modelcontextprotocol/sdk/client/index.js"));
  ({ StdioClientTransport } = await import("@modelcontextprotocol/sdk/client/stdio.js"));
} catch {
  console.log("The MCP SDK is not installed here: skipped.");
  process.exit(77);
}

const executable = process.argv[2];
const home = fs.mkdtempSync(path.join(os.tmpdir(), "dvs-"));
const status = { playlist: { open: false, track_count: 0, warnings: [], tracks_not_ready: [], plays_next_track: true },
                 playback: { speed: 1, state: "stopped" } };
const requests = [];
const app = net.createServer((socket) => {
  let line = "";
  socket.on("data", (chunk) => {
    line += chunk;
    if (!line.includes("\n"))
      return;
    requests.push(JSON.parse(line.slice(0, line.indexOf("\n"))));
    socket.end(JSON.stringify({ ok: true, status }) + "\n");
  });
});
await new Promise((resolve) => app.listen(path.join(home, "control.sock"), resolve));

const transport = new StdioClientTransport({
  command: executable,
  args: ["--mcp"],
  env: { ...process.env, DORVALE_PLAYER_HOME: home },
  stderr: "inherit",
});
const client = new Client({ name: "dorvale-player-sdk-check", version: "1.0.0" });
let failed = false;
try {
  await client.connect(transport);
  assert.equal(client.getServerVersion().name, "dorvale-player");
  assert.equal(client.getServerVersion().title, "Dorvale Player");
  assert.deepEqual(client.getServerCapabilities(), { tools: { listChanged: false } });
  assert.match(client.getInstructions(), /^Dorvale Player is a desktop audio player that an agent drives\./);

  const { tools } = await client.listTools();
  assert.deepEqual(tools.map((tool) => tool.name), [
    "open_playlist", "get_status", "read_playlist", "update_playlist", "add_track", "play", "pause", "stop",
    "change_track", "next_track", "previous_track", "seek", "set_speed",
  ]);

  const got = await client.callTool({ name: "get_status", arguments: { include_tracks: false } });
  assert.equal(got.isError, false);
  assert.deepEqual(JSON.parse(got.content[0].text), status);
  assert.deepEqual(requests, [{ command: "status", tracks: false }]);

  const refused = await client.callTool({ name: "seek", arguments: {} });
  assert.equal(refused.isError, true);
  assert.equal(refused.content[0].text, "Say where to go, in seconds from the start of the track.");

  await client.ping();
  console.log("The SDK's stdio client initialized, listed 13 tools and called two.");
} catch (error) {
  console.error(error);
  failed = true;
} finally {
  await client.close();
  app.close();
  fs.rmSync(home, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
