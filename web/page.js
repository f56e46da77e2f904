// The page around the game: checks for WebGL2, shows the download's progress, turns the page's
// query (?autoplay, ?seed=N, ?mute, ?verbose) into the game's options, keeps the data folder in the
// browser's storage, follows the page's visibility with the sound, and sends the game's log lines
// to the console. The game itself (zombie-horde.js and .wasm) is the same app as on the desktop.
"use strict";

(function () {
  const canvas = document.getElementById("canvas");
  const loading = document.getElementById("loading");
  const fill = document.getElementById("loading-fill");
  const loadingText = document.getElementById("loading-text");

  function showMessage(text) {
    loading.hidden = true;
    canvas.hidden = true;
    const message = document.getElementById("message");
    message.textContent = text;
    message.hidden = false;
  }

  // Long presses and right clicks belong to the game, not to a menu.
  for (const type of ["contextmenu", "selectstart", "dragstart", "gesturestart"]) {
    document.addEventListener(type, event => event.preventDefault(), {passive: false});
  }
  // Pinch and double-tap zoom are off even where the browser ignores the viewport's wish.
  document.addEventListener("touchmove", event => event.preventDefault(), {passive: false});

  const probe = document.createElement("canvas").getContext("webgl2");
  if (!probe) {
    showMessage("Zombie Horde needs WebGL2, which this browser does not offer (or has turned off). " +
                "Try a current Chrome, Firefox or Safari, or turn on hardware acceleration.");
    console.error("page: WebGL2 is not available");
    return;
  }

  function gameArguments() {
    const query = new URLSearchParams(location.search);
    const args = ["--data-dir", "/data", "--assets-dir", "/assets"];
    if (query.has("autoplay")) args.push("--windowed-autoplay");
    const seed = query.get("seed");
    if (seed !== null) {
      if (/^[0-9]{1,18}$/.test(seed)) {
        args.push("--seed", seed);
      } else {
        console.warn("page: ignoring ?seed=" + seed + ": not a whole number");
      }
    }
    if (query.has("mute")) args.push("--mute");
    if (query.has("verbose")) args.push("--verbose");
    return args;
  }

  // Progress: the .wasm and the .data file together.
  const progress = {wasm: [0, 0], data: [0, 0]};
  function showProgress() {
    const done = progress.wasm[0] + progress.data[0];
    const total = Math.max(progress.wasm[1] + progress.data[1], 1);
    const percent = Math.min(100, Math.round(100 * done / total));
    fill.style.width = percent + "%";
    loading.setAttribute("aria-valuenow", String(percent));
    loadingText.textContent = "Loading… " + percent + " %";
  }

  // The game's own lines: "error: ..." lines are errors, everything else is information.
  function logLine(text) {
    if (/^(error|fatal)\b/i.test(text)) console.error(text); else console.log(text);
  }

  const audio = {
    context() { return window.Module && Module.SDL2 && Module.SDL2.audioContext; },
    // Browsers start sound only from a user gesture: the first touch, click or key.
    unlock() {
      audio.gestured = true;
      const context = audio.context();
      if (context && context.state === "suspended" && !document.hidden) context.resume();
    },
    gestured: false,
  };
  for (const type of ["touchstart", "touchend", "mousedown", "keydown", "pointerdown"]) {
    document.addEventListener(type, audio.unlock, {capture: true, passive: true});
  }
  // A hidden page is silent (the game pauses too: the window reports it as going to the background).
  document.addEventListener("visibilitychange", () => {
    const context = audio.context();
    if (!context) return;
    if (document.hidden) context.suspend(); else if (audio.gestured) context.resume();
  });

  window.Module = {
    canvas,
    arguments: gameArguments(),
    print: logLine,
    printErr: logLine,
    setStatus(text) {
      const match = /^Downloading data\.*\s*\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || "");
      if (match) {
        progress.data = [Number(match[1]), Number(match[2])];
        showProgress();
      }
    },
    // The .wasm is fetched here rather than by the loader so that its progress shows.
    instantiateWasm(imports, receive) {
      fetch("zombie-horde.wasm", {credentials: "same-origin"}).then(async response => {
        if (!response.ok) throw new Error("cannot load zombie-horde.wasm (HTTP " + response.status + ")");
        const total = Number(response.headers.get("Content-Length")) || 0;
        const reader = response.body.getReader();
        const chunks = [];
        let received = 0;
        for (;;) {
          const {done, value} = await reader.read();
          if (done) break;
          chunks.push(value);
          received += value.length;
          progress.wasm = [received, Math.max(total, received)];
          showProgress();
        }
        const bytes = new Uint8Array(received);
        let at = 0;
        for (const chunk of chunks) {
          bytes.set(chunk, at);
          at += chunk.length;
        }
        const {instance, module} = await WebAssembly.instantiate(bytes, imports);
        receive(instance, module);
      }).catch(error => {
        showMessage("The game could not be loaded: " + error.message);
        console.error("page: " + error.message);
      });
      return {};
    },
    // The data folder lives in IndexedDB: loaded before the game starts, written back by the game
    // after every save (its "storage:" lines tell when that has finished).
    preRun: [() => {
      FS.mkdir("/data");
      FS.mount(IDBFS, {}, "/data");
      Module.addRunDependency("browser-storage");
      FS.syncfs(true, error => {
        if (error) console.error("storage: could not read browser storage: " + error);
        Module.removeRunDependency("browser-storage");
      });
    }],
    onRuntimeInitialized() {
      loading.hidden = true;
      canvas.focus();
      console.log("page: starting zombie-horde " + Module.arguments.join(" "));
      try {
        Module.callMain(Module.arguments);
      } catch (error) {
        // Once its frame loop runs, the game leaves main for the browser's event loop by a trap
        // that keeps its objects in place (platform/window/browser_frame_loop.hpp).
        if (!Module.zhFrameLoopStarted) throw error;
      }
    },
    onAbort(what) {
      showMessage("The game stopped: " + what);
    },
  };

  window.addEventListener("error", event => {
    if (event.message) showMessage("The game stopped: " + event.message);
  });

  if ("serviceWorker" in navigator && location.protocol !== "file:") {
    navigator.serviceWorker.register("service-worker.js").catch(error => {
      console.warn("page: no offline copy: " + error.message);
    });
  }

  const script = document.createElement("script");
  script.src = "zombie-horde.js";
  script.onerror = () => showMessage("The game could not be loaded (zombie-horde.js is missing).");
  document.body.appendChild(script);
})();
