// Runs inside the game's module, before emscripten's own code: the program's flags from the page's
// query string, where it finds its files, and the data folder on the browser's storage (IndexedDB).
// The page (index.html) owns what the player sees: the loading bar and the messages.
Module['arguments'] = Module['arguments'] || (function () {
  // ?autoplay=1&frames=300 → --autoplay=1 --frames=300; a key alone is a flag (?no-ads → --no-ads).
  var args = [];
  var query = (typeof location !== 'undefined' && location.search) ? location.search.substring(1) : '';
  var hasSize = false;
  var pageOnly = ['no-sw'];  // read by index.html, not flags of the program
  query.split('&').forEach(function (pair) {
    if (!pair) return;
    var at = pair.indexOf('=');
    var key = decodeURIComponent((at < 0 ? pair : pair.substring(0, at)).replace(/\+/g, ' '));
    if (!/^[A-Za-z0-9][A-Za-z0-9-]*$/.test(key)) {
      console.warn('query: ignored "' + key + '" (not a flag name)');
      return;
    }
    if (pageOnly.indexOf(key) >= 0) return;
    if (key === 'size') hasSize = true;
    args.push(at < 0 ? '--' + key : '--' + key + '=' + decodeURIComponent(pair.substring(at + 1).replace(/\+/g, ' ')));
  });
  // The canvas takes the page's size from its style; a window size no page has keeps the program
  // following the page as it resizes.
  if (!hasSize) args.push('--size=16x16');
  return args;
})();

// The data folder: persistent files live under /persistent, copied to and from IndexedDB.
Module['dataMount'] = '/persistent';
Module['preRun'] = [].concat(Module['preRun'] || [], function () {
  ENV['MAHJONG_RESOURCES'] = '/resources';
  ENV['MAHJONG_DATA_DIR'] = Module['dataMount'];
  var mount = Module['dataMount'];
  FS.mkdir(mount);
  var inMemory = function (why) {
    console.warn('data folder: cannot open the browser storage (' + why + '); ' +
                 'progress is kept in memory for this visit only');
    try { FS.unmount(mount); } catch (e) { /* never mounted */ }
    Module['dataPersistent'] = false;
  };
  if (typeof indexedDB === 'undefined' || !indexedDB) {
    inMemory('no IndexedDB');
    return;
  }
  try {
    FS.mount(IDBFS, {}, mount);
  } catch (e) {
    inMemory(e && e.message ? e.message : String(e));
    return;
  }
  Module['dataPersistent'] = true;
  addRunDependency('data-folder');
  FS.syncfs(true, function (error) {
    if (error) inMemory(error.message || String(error));
    else console.log('data folder: loaded from the browser storage');
    removeRunDependency('data-folder');
  });
});

// Copies the data folder to IndexedDB: one copy at a time; writes during a copy are taken by one more.
(function () {
  var running = false, again = false;
  var sync = function () {
    if (!Module['dataPersistent']) return;
    if (running) { again = true; return; }
    running = true;
    again = false;
    FS.syncfs(false, function (error) {
      running = false;
      if (error) console.error('data folder: cannot save to the browser storage: ' + (error.message || error));
      if (again) sync();
      else if (Module['onDataSaved']) Module['onDataSaved']();
    });
  };
  Module['syncDataFolder'] = sync;
  Module['isDataSyncing'] = function () { return running || again; };
  // A hidden page may be closed without another frame: whatever is written by then goes to storage.
  if (typeof document !== 'undefined') {
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'hidden') sync();
    });
    window.addEventListener('pagehide', sync);
  }
})();
