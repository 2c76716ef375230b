// A page's init script (addInitScript) that times the game's own work per frame: from the main loop's
// hook before a frame to the one after it, into window.mahjongFrames (milliseconds), not the display rate;
// when each began (the page's clock, as window.mahjongLevelReady) in window.mahjongFrameStarts.
export function frameTimer() {
  window.mahjongFrames = [];
  window.mahjongFrameStarts = [];
  let start = 0;
  Object.defineProperty(window, 'Module', {
    configurable: true,
    set(m) {
      m.preMainLoop = () => { start = performance.now(); };
      m.postMainLoop = () => {
        window.mahjongFrames.push(performance.now() - start);
        window.mahjongFrameStarts.push(start);
      };
      Object.defineProperty(window, 'Module', {value: m, writable: true, configurable: true});
    },
  });
}
