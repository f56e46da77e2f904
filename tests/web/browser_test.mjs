// The browser build in Debian's headless Chromium, as a phone (540 x 960 CSS pixels, touch,
// device scale 2): consent on the first visit, sound after the first touch and none while
// hidden, a joystick drag that moves the leader, a level frame that shows the scene, the pause
// save and the save surviving a reload in the desktop's slot format, an offline start, the bot
// winning a level, the message without WebGL2, and a console free of uncaught and WebGL errors.
//
// Usage: node browser_test.mjs   (from tests/web, after scripts/web.sh --no-serve)
// Settings (environment): ZH_WEB_DIR the built page (default ../../build/web), ZH_NATIVE_APP the
// desktop executable that decodes the save (default ../../build/release/app/zombie-horde),
// ZH_CHROMIUM the browser (default: chromium on PATH), ZH_WEB_TEST_TIMEOUT seconds for the bot to
// win a level (default 240).
import {spawnSync} from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import {fileURLToPath} from "node:url";
import zlib from "node:zlib";

import puppeteer from "puppeteer-core";

const here = path.dirname(fileURLToPath(import.meta.url));
const webDir = path.resolve(process.env.ZH_WEB_DIR || path.join(here, "../../build/web"));
const nativeApp = path.resolve(process.env.ZH_NATIVE_APP || path.join(here, "../../build/release/app/zombie-horde"));
const botSeconds = Number(process.env.ZH_WEB_TEST_TIMEOUT || 240);

const results = {passed: 0, failed: 0};
function check(name, ok, detail = "") {
  if (ok) {
    results.passed++;
    console.log(`ok   ${name}${detail ? ": " + detail : ""}`);
  } else {
    results.failed++;
    console.log(`FAIL ${name}${detail ? ": " + detail : ""}`);
  }
  return ok;
}

function findChromium() {
  if (process.env.ZH_CHROMIUM) return process.env.ZH_CHROMIUM;
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  throw new Error("chromium is not on PATH (install Debian's chromium, or set ZH_CHROMIUM)");
}

// ---- The page, served on 127.0.0.1 ---------------------------------------------------------

const mimeTypes = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".mjs": "text/javascript", ".css": "text/css",
  ".wasm": "application/wasm", ".data": "application/octet-stream", ".svg": "image/svg+xml",
  ".webmanifest": "application/manifest+json",
};

function serve(root) {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, "http://127.0.0.1");
    const relative = decodeURIComponent(url.pathname === "/" ? "/index.html" : url.pathname);
    const file = path.join(root, path.normalize(relative));
    if (!file.startsWith(root + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, body) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, {"Content-Type": mimeTypes[path.extname(file)] || "application/octet-stream",
                               "Cache-Control": "no-cache"});
      response.end(body);
    });
  });
  return new Promise(resolve => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// ---- PNG pixels, for the screenshot check --------------------------------------------------

function decodePng(buffer) {
  let offset = 8;
  let width = 0, height = 0, colorType = 0;
  const data = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString("latin1", offset + 4, offset + 8);
    const body = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || (body[9] !== 2 && body[9] !== 6) || body[12] !== 0) throw new Error("unexpected PNG format");
      colorType = body[9];
    } else if (type === "IDAT") {
      data.push(body);
    }
    offset += 12 + length;
  }
  const channels = colorType === 6 ? 4 : 3;
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const left = x >= channels ? pixels[y * stride + x - channels] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const upLeft = y > 0 && x >= channels ? pixels[(y - 1) * stride + x - channels] : 0;
      let value = line[x];
      if (filter === 1) value += left;
      else if (filter === 2) value += up;
      else if (filter === 3) value += (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft;
        const pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - upLeft);
        value += pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      pixels[y * stride + x] = value & 0xff;
    }
  }
  return {width, height, channels, pixels};
}

// Distinct colours (at 4 bits a channel) and the share of the most common one.
function colourStats(png) {
  const counts = new Map();
  const total = png.width * png.height;
  for (let i = 0; i < total; i++) {
    const at = i * png.channels;
    const key = (png.pixels[at] >> 4) << 8 | (png.pixels[at + 1] >> 4) << 4 | png.pixels[at + 2] >> 4;
    counts.set(key, (counts.get(key) || 0) + 1);
  }
  return {colours: counts.size, topShare: Math.max(...counts.values()) / total};
}

// ---- The save, read from the browser's storage and decoded by the desktop's code ------------

// The preference store's file as IndexedDB holds it (what survives a closed tab), not the page's
// in-memory copy.
async function storedPreferences(page) {
  const bytes = await page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open("/data");
    open.onerror = () => reject(new Error("cannot open the browser storage"));
    open.onsuccess = () => {
      const db = open.result;
      const read = db.transaction("FILE_DATA", "readonly").objectStore("FILE_DATA").get("/data/preferences.sqlite");
      read.onerror = () => reject(new Error("cannot read the stored preferences"));
      read.onsuccess = () => resolve(read.result ? Array.from(new Uint8Array(read.result.contents.buffer,
                                                                             read.result.contents.byteOffset,
                                                                             read.result.contents.byteLength)) : null);
    };
  }));
  return bytes ? Buffer.from(bytes) : null;
}

function decodeSave(bytes) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "zh-web-save-"));
  try {
    fs.writeFileSync(path.join(dir, "preferences.sqlite"), bytes);
    const run = spawnSync(nativeApp, ["save", "dump", "--data-dir", dir], {encoding: "utf8"});
    if (run.status !== 0) throw new Error(`zombie-horde save dump failed: ${run.stderr || run.stdout}`);
    const text = run.stdout;
    const consent = /UserConsent:.*\\"GdprAccepted\\":1/.test(text);
    const minutes = /Minutes:.*\\"time\\":([0-9.eE+-]+)/.exec(text);
    return {text, consent, playTime: minutes ? Number(minutes[1]) : null};
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

// ---- The browser ----------------------------------------------------------------------------

function launch(userDataDir) {
  const args = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--use-angle=swiftshader",
                "--enable-unsafe-swiftshader"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return puppeteer.launch({executablePath: findChromium(), headless: true, userDataDir, args,
                           protocolTimeout: 120000});
}

const consoleProblems = [];
function watch(page, log) {
  page.on("console", message => {
    const text = message.text();
    log.push(text);
    if (message.type() === "error") consoleProblems.push(`console error: ${text}`);
    if (/GL_INVALID|WebGL: [A-Z_]+:|CONTEXT_LOST|GL_OUT_OF_MEMORY/.test(text)) consoleProblems.push(`WebGL error: ${text}`);
  });
  page.on("pageerror", error => consoleProblems.push(`uncaught: ${error.message}`));
}

async function asPhone(page) {
  await page.setViewport({width: 540, height: 960, deviceScaleFactor: 2, isMobile: true, hasTouch: true});
}

async function waitForLine(log, pattern, seconds) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const line = log.find(text => pattern.test(text));
    if (line) return line;
    if (Date.now() > end) return null;
    await new Promise(resolve => setTimeout(resolve, 200));
  }
}

const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));

async function hook(page, name, argument) {
  return page.evaluate((fn, arg) => (window.Module && Module.ccall && Module.calledRun)
    ? Module.ccall(fn, "string", ["string"], [arg]) : "", name, argument);
}

// The state of the game's Web Audio output ("" before it exists).
async function audioState(page) {
  return page.evaluate(() => (window.Module && Module.SDL2 && Module.SDL2.audioContext)
    ? Module.SDL2.audioContext.state : "");
}

async function canvasPoint(page, fx, fy) {
  const box = await (await page.$("#canvas")).boundingBox();
  return {x: box.x + fx * box.width, y: box.y + fy * box.height};
}

async function leaderPosition(page) {
  const text = await hook(page, "zh_web_tagged_position", "Player");
  return text ? text.split(" ").map(Number) : null;
}

// ---- The test -----------------------------------------------------------------------------

async function main() {
  if (!fs.existsSync(path.join(webDir, "zombie-horde.wasm"))) {
    throw new Error(`no browser build in ${webDir}: run scripts/web.sh --no-serve first`);
  }
  if (!fs.existsSync(nativeApp)) throw new Error(`no desktop build at ${nativeApp}: it decodes the save`);
  const server = await serve(webDir);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "zh-web-profile-"));
  const browser = await launch(profile);
  try {
    // First visit: consent, then a level played by touch.
    const page = await browser.newPage();
    await asPhone(page);
    const first = [];
    watch(page, first);
    // ?verbose: the loader's wait for consent is a developer line.
    await page.goto(base + "?seed=7&verbose");
    check("the page starts the game", await waitForLine(first, /^page: starting zombie-horde/, 60) !== null);
    check("the time query fails at once with its line", await waitForLine(first, /^net: this browser has no UDP/, 30) !== null);
    const consentShown = await waitForLine(first, /Waiting for consent/, 90) !== null;
    check("the consent screen appears on the first visit", consentShown);
    let button = "";
    for (let i = 0; i < 100 && !button; i++) {
      button = await hook(page, "zh_web_button_center", "Accept and play");
      if (!button) await sleep(200);
    }
    if (check("the consent button is shown", button !== "", button)) {
      const [fx, fy] = button.split(" ").map(Number);
      const at = await canvasPoint(page, fx, fy);
      await page.touchscreen.tap(at.x, at.y);
    }
    check("a tap on the consent button goes on to the level",
          await waitForLine(first, /LevelController: Need to kill/, 90) !== null);
    check("sound plays once the page has been touched", await audioState(page) === "running");
    await sleep(1500);

    // The joystick: a finger drag in the lower screen steers the leader up the screen (world
    // forward), where without a finger it stands still.
    const idle = await leaderPosition(page);
    await sleep(1000);
    const before = await leaderPosition(page);
    const idleMoved = idle && before ? Math.hypot(before[0] - idle[0], before[2] - idle[2]) : Infinity;
    const start = await canvasPoint(page, 0.5, 0.8);
    await page.touchscreen.touchStart(start.x, start.y);
    for (let i = 1; i <= 10; i++) {
      await page.touchscreen.touchMove(start.x, start.y - 8 * i);
      await sleep(30);
    }
    await sleep(1500);
    const during = await leaderPosition(page);
    await page.touchscreen.touchEnd();
    const forward = before && during ? during[2] - before[2] : 0;
    const sideways = before && during ? Math.abs(during[0] - before[0]) : 0;
    check("a touch drag on the joystick moves the leader", idleMoved < 0.2 && forward > 0.5 && forward > sideways,
          `still ${idleMoved.toFixed(2)} m untouched; dragged from ${before && before.join(" ")} ` +
          `to ${during && during.join(" ")}`);

    // A level frame shows the scene, not a blank or single-colour canvas.
    const shot = decodePng(Buffer.from(await (await page.$("#canvas")).screenshot({type: "png"})));
    const colours = colourStats(shot);
    check("a level frame shows the scene", colours.colours >= 24 && colours.topShare <= 0.85,
          `${colours.colours} colours, the most common covers ${(100 * colours.topShare).toFixed(1)} %`);

    // Going to the background is the app's pause, whose save must reach the browser's storage.
    await sleep(3000);
    const savesBefore = first.filter(text => text === "storage: saved to browser storage").length;
    const other = await browser.newPage();
    await other.bringToFront();
    const hidden = await page.evaluate(() => document.visibilityState);
    await sleep(300);
    check("a hidden page is silent", await audioState(page) === "suspended");
    check("a hidden page pauses and saves", hidden === "hidden" &&
          await waitForLine(first.slice(savesBefore), /^storage: saved to browser storage$/, 20) !== null,
          `visibility ${hidden}`);
    await sleep(500);
    await page.bringToFront();
    await other.close();
    const storedBefore = await storedPreferences(page);
    let saveBefore = null;
    if (check("the preference store is in the browser's storage", storedBefore !== null)) {
      saveBefore = decodeSave(storedBefore);
      check("the desktop's save code decodes the stored slot", saveBefore.consent && saveBefore.playTime !== null,
            `consent ${saveBefore.consent}, play time ${saveBefore.playTime}`);
    }

    // Reload: consent is remembered, and the save still holds what it held.
    const second = [];
    page.removeAllListeners("console");
    watch(page, second);
    await page.reload();
    check("after a reload the level starts without asking consent",
          await waitForLine(second, /LevelController: Need to kill/, 90) !== null &&
          !second.some(text => /Waiting for consent/.test(text)));
    const storedAfter = await storedPreferences(page);
    if (storedAfter && saveBefore) {
      const saveAfter = decodeSave(storedAfter);
      check("the save still holds the consent and the play time", saveAfter.consent &&
            saveAfter.playTime !== null && saveAfter.playTime >= saveBefore.playTime,
            `play time ${saveBefore.playTime} -> ${saveAfter.playTime}`);
    } else {
      check("the save still holds the consent and the play time", false, "no stored preferences after the reload");
    }
    await page.close();

    // The bot wins a level on its own, in a page started offline: the service worker has the game.
    const botPage = await browser.newPage();
    await asPhone(botPage);
    const bot = [];
    watch(botPage, bot);
    await botPage.goto(base + "?mute");
    const cached = await botPage.evaluate(async () => {
      await navigator.serviceWorker.ready;
      for (let i = 0; i < 100; i++) {
        const keys = await caches.keys();
        for (const key of keys) {
          if (await (await caches.open(key)).match("zombie-horde.wasm")) return true;
        }
        await new Promise(resolve => setTimeout(resolve, 200));
      }
      return false;
    });
    await botPage.setOfflineMode(true);
    bot.length = 0;
    const started = Date.now();
    await botPage.goto(base + "?autoplay&seed=3&mute");
    check("after the first visit the game starts offline", cached &&
          await waitForLine(bot, /^page: starting zombie-horde/, 60) !== null);
    const won = await waitForLine(bot, /^Autoplay: won level 1\b/, botSeconds);
    check("with ?autoplay the bot wins a level", won !== null,
          won ? `${((Date.now() - started) / 1000).toFixed(0)} s: ${won}` : `not within ${botSeconds} s`);
    await botPage.close();

    // Without WebGL2 the page says so instead of staying blank.
    const bare = await browser.newPage();
    await bare.evaluateOnNewDocument(() => {
      const original = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === "webgl2" ? null : original.call(this, kind, ...rest);
      };
    });
    await bare.goto(base);
    const message = await bare.evaluate(() => {
      const box = document.getElementById("message");
      return box && !box.hidden ? box.textContent : "";
    });
    check("without WebGL2 the page shows a clear message", /WebGL2/.test(message), message.slice(0, 60));
    await bare.close();

    check("no uncaught error or WebGL error on the console", consoleProblems.length === 0,
          consoleProblems.slice(0, 5).join(" | "));
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

main().catch(error => {
  check("the browser test ran", false, error.stack || String(error));
}).finally(() => {
  console.log(`browser test: ${results.passed} passed, ${results.failed} failed`);
  process.exitCode = results.failed === 0 && results.passed > 0 ? 0 : 1;
});
