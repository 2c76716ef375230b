// Runs inside the game's module, before emscripten's own code: the program's flags from the page's
// query string, where it finds its files, and the data folder on the browser's storage (IndexedDB).
// The page (index.html) owns what the player sees: the loading bar and the messages.
// The steps of the start, as marks on the page's timeline ("mahjong:NAME"; make bench-web prints them).
Module['mark'] = function (name) {
  if (typeof performance !== 'undefined' && performance.mark) performance.mark('mahjong:' + name);
};
Module['mark']('script');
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

// The resources come in packages (web/pack.mjs; the index is in the page as mahjongPackages): the
// start packages before the program runs, the others after the first level is ready, one at a time,
// or at once when the game asks for one of their files first. What the page fetches goes into the
// service worker's cache for this build, so the worker never downloads it a second time.
Module['resourcePackages'] = (function () {
  var index = (typeof mahjongPackages !== 'undefined') ? mahjongPackages : {packages: {}, start: []};
  var cacheName = 'mahjong-' + (typeof mahjongBuild !== 'undefined' ? mahjongBuild : 'dev');
  var root = '/resources/';
  var owner = {};     // resource path → package name
  var state = {};     // package name → 'loading' | 'loaded'
  var pending = {};   // package name → promise of its bytes
  var levelReady = false, backgroundStarted = false, runtimeReady = false;
  var wanted = [];  // packages asked for (without waiting) before the background began
  var hintKey = 'mahjong-start-packages';
  Object.keys(index.packages).forEach(function (name) {
    index.packages[name].files.forEach(function (f) { owner[root + f[0]] = name; });
  });
  var storage = null;
  try { storage = typeof localStorage !== 'undefined' ? localStorage : null; } catch (e) { storage = null; }
  // The packages the last visit needed before its level was ready (a tile set, a later pack): the
  // page lists them with the start's (index.html), and may have asked its cache for them already.
  var early = (typeof mahjongEarly !== 'undefined' && mahjongEarly) || {};
  var hinted = [];
  try { hinted = JSON.parse((storage && storage.getItem(hintKey)) || '[]'); } catch (e) { hinted = []; }
  if (!Array.isArray(hinted)) hinted = [];
  var startList = early.start || index.start;

  // The start's images (the index's list and those the last visit loaded before its level was
  // ready), decoded by the browser off the main thread while the code compiles: path → {bitmap once
  // decoded, opaque}. The game takes them for its textures (Graphics::LoadTexture).
  var imagesKey = 'mahjong-start-images';
  var images = {};
  var imageStats = {ahead: 0, missed: []};  // before the level was ready: taken decoded / decoded by the game
  var loadedBeforeReady = [];
  var aheadList = {};
  var learned = [];
  try { learned = JSON.parse((storage && storage.getItem(imagesKey)) || '[]'); } catch (e) { learned = []; }
  (index.images || []).concat(Array.isArray(learned) ? learned : []).forEach(function (p) { aheadList[root + p] = true; });
  // A PNG whose colour type has no alpha and that has no transparency chunk is opaque throughout.
  var pngOpaque = function (png) {
    if (png.length < 33 || png[25] === 4 || png[25] === 6) return false;
    for (var at = 8; at + 8 <= png.length;) {
      var length = ((png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3]) >>> 0;
      var tag = String.fromCharCode(png[at + 4], png[at + 5], png[at + 6], png[at + 7]);
      if (tag === 'tRNS') return false;
      if (tag === 'IDAT') return true;
      at += 12 + length;
    }
    return false;
  };
  var decoding = [];  // the decodes under way
  var bitmapOptions = {premultiplyAlpha: 'none', colorSpaceConversion: 'none'};
  // The decodes run in a worker of their own: even handing the browser's decoders a score of images
  // costs a slow phone's main thread a tenth of a second. It gets the package's blob (a cached package:
  // no copy of its bytes) or its bytes, and sends back each image's bitmap (null when it fails).
  var decoder = null, waiting = {};  // path → the function that takes its bitmap
  try {
    if (typeof Worker === 'function' && typeof URL !== 'undefined' && URL.createObjectURL) {
      decoder = new Worker(URL.createObjectURL(new Blob(['(' + function () {
        onmessage = function (event) {
          var body = event.data.body, blob = body instanceof Blob ? body : new Blob([body]);
          event.data.files.forEach(function (f) {
            createImageBitmap(blob.slice(f[1], f[1] + f[2], 'image/png'), event.data.options).then(function (bitmap) {
              postMessage({path: f[0], bitmap: bitmap}, [bitmap]);
            }, function () {
              postMessage({path: f[0], bitmap: null});
            });
          });
        };
      } + ')()'], {type: 'text/javascript'})));
      decoder.onerror = function () {
        decoder = null;
        for (var path in waiting) {
          var take = waiting[path];
          delete waiting[path];
          take(null);
        }
      };
      decoder.onmessage = function (event) {
        var take = waiting[event.data.path];
        delete waiting[event.data.path];
        if (take) take(event.data.bitmap);
        else if (event.data.bitmap) event.data.bitmap.close();
      };
    }
  } catch (e) {
    decoder = null;
  }
  var canDecode = typeof createImageBitmap === 'function' && typeof Blob !== 'undefined';
  // Decodes the images of one body, a package's blob or bytes: parts are [path, offset, length].
  var decodeParts = function (body, parts) {
    var blob = body instanceof Blob ? body : null, sent = [];
    parts.forEach(function (part) {
      var path = part[0], png = blob ? null : body.subarray(part[1], part[1] + part[2]);
      var entry = images[path] = {bitmap: null, opaque: png ? pngOpaque(png) : null};
      var take = function (bitmap) {
        if (bitmap && images[path] === entry) entry.bitmap = bitmap;
        else if (bitmap) bitmap.close();
        else if (images[path] === entry) delete images[path];  // the game's own decoder says what is wrong
      };
      if (decoder) {
        sent.push(part);
        decoding.push(new Promise(function (resolve) {
          waiting[path] = function (bitmap) {
            take(bitmap);
            resolve();
          };
        }));
      } else {
        var image = png ? new Blob([png], {type: 'image/png'}) : blob.slice(part[1], part[1] + part[2], 'image/png');
        decoding.push(createImageBitmap(image, bitmapOptions).then(take, function () { take(null); }));
      }
    });
    // The worker gets its own copy of bytes: these stay in the file system.
    if (sent.length) decoder.postMessage({body: blob || body.slice(), files: sent, options: bitmapOptions});
  };
  // The package's start images (and those the game asked for before it came), from its blob or bytes.
  var decodeAhead = function (name, body) {
    if (!canDecode) return;
    var parts = [];
    index.packages[name].files.forEach(function (f) {
      var path = root + f[0];
      if (aheadList[path] && !images[path]) parts.push([path, f[1], f[2]]);
    });
    if (parts.length) decodeParts(body instanceof Blob ? body : new Uint8Array(body), parts);
  };
  var decodeImage = function (path, png) { decodeParts(png, [[path, 0, png.length]]); };
  // The images the game said it will load during play (Graphics::DecodeAhead): decoded now when their
  // package is here, else when it comes, and kept until the game takes them.
  var kept = {};
  var decodeLater = function (path) {
    if (!canDecode || images[path] || !/\.png$/.test(path)) return;
    aheadList[path] = kept[path] = true;
    var name = owner[path];
    if (name && state[name] !== 'loaded') return;  // at its package's install
    var node;
    try { node = FS.lookupPath(path).node; } catch (e) { return; }  // missing: the game says so
    if (!node.contents) return;
    decodeImage(path, node.contents.subarray(0, node.usedBytes));
  };
  // Whether each start image is opaque, once its package's bytes are here.
  var learnOpaque = function (name, buffer) {
    var bytes = new Uint8Array(buffer);
    index.packages[name].files.forEach(function (f) {
      var entry = images[root + f[0]];
      if (entry && entry.opaque === null) entry.opaque = pngOpaque(bytes.subarray(f[1], f[1] + f[2]));
    });
  };
  var takeImage = function (path) {
    if (!levelReady) loadedBeforeReady.push(path.substring(root.length));
    var entry = images[path];
    delete images[path];
    delete kept[path];
    if (entry && entry.bitmap) {
      if (!levelReady) ++imageStats.ahead;
      return entry;
    }
    if (!levelReady) imageStats.missed.push(path.substring(root.length));
    return null;
  };
  // Once the level is ready: the list for the next visit, and (a moment later, for the art a resumed
  // level reads after it) the decoded images nobody took are let go.
  var imagesDone = function () {
    if (storage) {
      try { storage.setItem(imagesKey, JSON.stringify(loadedBeforeReady)); } catch (e) { /* a hint only */ }
    }
    setTimeout(function () {
      for (var p in images) {
        if (kept[p]) continue;
        if (images[p].bitmap) images[p].bitmap.close();
        delete images[p];
      }
    }, 10000);
  };

  var openCache = function () {
    return (typeof caches !== 'undefined' && location.protocol !== 'file:') ? caches.open(cacheName).catch(function () { return null; })
                                                                            : Promise.resolve(null);
  };
  // The bytes of a package: from the cache when there, else from the network (and then cached).
  // onBody, when given, has the body first: the cached package's blob, or the fetched bytes.
  var fetchPackage = function (name, onProgress, onBody) {
    if (pending[name]) return pending[name];
    var url = index.packages[name].url;
    // A start package the page asked its cache for (index.html) comes as {blob, bytes}: its reads
    // began there. The blob of a cached body costs no read: the decodes start before the bytes are in.
    var asked = early.packages && early.packages[name];
    pending[name] = openCache().then(function (cache) {
      return (asked || (cache ? cache.match(url) : Promise.resolve(null)).then(function (hit) {
        return hit && {blob: onBody ? hit.clone().blob() : null, bytes: hit.arrayBuffer()};
      })).then(function (hit) {
        if (hit) {
          var decodes = onBody && hit.blob ? hit.blob.then(onBody, function () { /* no decodes ahead: the game decodes */ }) : null;
          return Promise.all([hit.bytes, decodes]).then(function (both) { return both[0]; });
        }
        return fetch(url).then(function (response) {
          if (!response.ok) throw new Error(url + ': HTTP ' + response.status);
          if (cache) {
            cache.put(url, response.clone()).then(function () {
              // For the page's next visit: no preload of what its cache holds (index.html).
              if (storage) storage.setItem('mahjong-cached:' + url, '1');
            }).catch(function () { /* full: the worker fetches it */ });
          }
          if (!onProgress || !response.body || !response.body.getReader) {
            return response.arrayBuffer().then(function (buffer) {
              if (onBody) onBody(buffer);
              return buffer;
            });
          }
          // Read in pieces, for the loading bar.
          var reader = response.body.getReader(), parts = [], got = 0;
          var pump = function () {
            return reader.read().then(function (step) {
              if (step.done) {
                var bytes = new Uint8Array(got), at = 0;
                parts.forEach(function (p) { bytes.set(p, at); at += p.length; });
                if (onBody) onBody(bytes.buffer);
                return bytes.buffer;
              }
              parts.push(step.value);
              got += step.value.length;
              onProgress(step.value.length);
              return pump();
            });
          };
          return pump();
        });
      });
    });
    return pending[name];
  };
  // Lays a package's files into the file system: each a node of the in-memory file system whose bytes
  // are a view of the package's (what a write that may own its data makes, without the file streams:
  // a slow phone spends a tenth of a second on those for the core package alone).
  var made = {};  // folders made
  var install = function (name, buffer) {
    if (state[name] === 'loaded') return;
    var bytes = new Uint8Array(buffer);
    index.packages[name].files.forEach(function (f) {
      var path = root + f[0], folder = path.substring(0, path.lastIndexOf('/'));
      if (!made[folder]) {
        FS.mkdirTree(folder);
        made[folder] = true;
      }
      var node;
      try {
        node = FS.create(path, 420 /* 0644 */);
      } catch (e) {
        FS.writeFile(path, bytes.subarray(f[1], f[1] + f[2]), {canOwn: true});  // there already
        return;
      }
      node.contents = bytes.subarray(f[1], f[1] + f[2]);
      node.usedBytes = f[2];
    });
    state[name] = 'loaded';
    decodeAhead(name, buffer);  // what the game asked for before the package came
  };
  var arrived = function () {
    if (!runtimeReady) return;
    try { Module['ccall']('mahjong_resources_arrived', null, [], []); } catch (e) { console.error(e); }
  };
  // The packages the first level does not need, one after the other.
  var background = function () {
    if (backgroundStarted) return;
    backgroundStarted = true;
    var order = wanted.concat(Object.keys(index.packages).sort(function (a, b) {
      var rank = function (n) { return /^music-/.test(n) ? 0 : /^(browser|help)$/.test(n) ? 1 : /^levels-/.test(n) ? 2 : 3; };
      return rank(a) - rank(b) || (a < b ? -1 : 1);
    }));
    var next = function () {
      var name = order.shift();
      if (!name) {
        console.log('resources: every package is here');
        if (Module['onResourcesComplete']) Module['onResourcesComplete']();
        return;
      }
      if (state[name] === 'loaded') return next();
      fetchPackage(name).then(function (buffer) {
        install(name, buffer);
        arrived();
        next();
      }, function (error) {
        console.warn('resources: package ' + name + ' did not come (' + (error && error.message || error) + ')');
        next();
      });
    };
    next();
  };

  // Start at once, while the code compiles.
  var total = 0, received = 0;
  startList.forEach(function (n) { total += index.packages[n].size; });
  var shownAt = 0;
  var progress = function (bytes) {
    received += bytes;
    // The bar a few times a second: a slow phone's main thread has the code to compile.
    var now = Date.now();
    if (now - shownAt < 100 && received < total) return;
    shownAt = now;
    if (Module['setStatus']) Module['setStatus']('Downloading data... (' + Math.min(received, total) + '/' + total + ')');
  };
  var starting = Promise.all(startList.map(function (n) {
    return fetchPackage(n, progress, function (body) {
      decodeAhead(n, body);
    }).then(function (buffer) {
      learnOpaque(n, buffer);
      return buffer;
    });
  }));
  Module['preRun'] = [].concat(Module['preRun'] || [], function () {
    addRunDependency('resources');
    starting.then(function (buffers) {
      Module['mark']('packages');
      buffers.forEach(function (b, i) { install(startList[i], b); });
      if (Module['setStatus']) Module['setStatus']('Starting…');
      // The program starts once the start's images are decoded: the browser's decoders, unlike the
      // main thread, run beside the code's compilation. A decode that takes too long is left to the game.
      var waited = false;
      var go = function () {
        if (waited) return;
        waited = true;
        Module['mark']('images');
        // The loader's status is final now: without it the program starts in this task, not two
        // timer turns later.
        Module['setStatus'] = null;
        removeRunDependency('resources');
      };
      Promise.all(decoding).then(go, go);
      setTimeout(go, 3000);
    }, function (error) {
      if (Module['onAbort']) Module['onAbort']('a package of the game failed to load (' + (error && error.message || error) + ')');
    });
  });
  Module['postRun'] = [].concat(Module['postRun'] || [], function () { runtimeReady = true; });

  return {
    // Whether the resource at path is here. A file of a package not here yet: with wait, the package is
    // fetched now (synchronously: the caller needs the file this frame); without, it is fetched first
    // in the background and false is returned.
    ensure: function (path, wait) {
      var name = owner[path];
      if (!name || state[name] === 'loaded') return 1;
      if (!wait) {
        // Before the level is ready nothing is to compete with its start: first in the background.
        if (!backgroundStarted) {
          if (wanted.indexOf(name) < 0) wanted.push(name);
        } else {
          fetchPackage(name).then(function (buffer) { install(name, buffer); arrived(); }, function () {});
        }
        return 0;
      }
      var url = index.packages[name].url;
      var xhr = new XMLHttpRequest();
      xhr.open('GET', url, false);
      xhr.overrideMimeType('text/plain; charset=x-user-defined');
      try {
        xhr.send(null);
      } catch (e) {
        console.error('resources: cannot fetch ' + url + ' (' + (e && e.message || e) + ')');
        return 0;
      }
      if (xhr.status !== 200) {
        console.error('resources: cannot fetch ' + url + ' (HTTP ' + xhr.status + ')');
        return 0;
      }
      var text = xhr.responseText, bytes = new Uint8Array(text.length);
      for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i) & 0xff;
      install(name, bytes.buffer);
      console.log('resources: package ' + name + ' fetched when first needed');
      openCache().then(function (cache) { if (cache) cache.put(url, new Response(bytes)); });
      // Needed before the level was ready: the next visit brings it with the start packages.
      if (!levelReady && storage && hinted.indexOf(name) < 0) {
        hinted.push(name);
        try { storage.setItem(hintKey, JSON.stringify(hinted)); } catch (e) { /* a hint only */ }
      }
      return 1;
    },
    // The first level takes taps: the rest comes now.
    levelReady: function () {
      levelReady = true;
      imagesDone();
      background();
    },
    takeImage: takeImage,
    imageStats: imageStats,
    background: background,
    decodeLater: decodeLater,
    startPackages: function () { return startList.slice(); },
  };
})();
// The code: on a visit after the first, compiled by the page straight from this build's cache (what the
// offline worker keeps) while this script still came (index.html), else read from that cache here, not
// through the worker, which would pass its 4 MB through another thread first, or from the network.
(function () {
  var file = 'mahjong.wasm';
  var instantiateFrom = function (imports) {
    var caches_ = (typeof caches !== 'undefined' && location.protocol !== 'file:') ? caches : null;
    var cacheName = 'mahjong-' + (typeof mahjongBuild !== 'undefined' ? mahjongBuild : 'dev');
    return (caches_ ? caches_.open(cacheName).then(function (cache) { return cache.match(file); }).catch(function () { return null; })
                    : Promise.resolve(null))
        .then(function (hit) { return hit || fetch(file, {credentials: 'same-origin'}); })
        .then(function (response) {
          if (!response.ok) throw new Error(file + ': HTTP ' + response.status);
          // A host that does not say application/wasm gets the slower way.
          var bytes = response.clone();
          return WebAssembly.instantiateStreaming(response, imports).catch(function () {
            return bytes.arrayBuffer().then(function (buffer) { return WebAssembly.instantiate(buffer, imports); });
          });
        });
  };
  Module['instantiateWasm'] = function (imports, receiveInstance) {
    var compiled = (typeof mahjongEarly !== 'undefined' && mahjongEarly && mahjongEarly.code) || Promise.resolve(null);
    compiled.then(function (module) {
      if (!module) return instantiateFrom(imports);
      return WebAssembly.instantiate(module, imports).then(function (instance) { return {instance: instance, module: module}; });
    }).then(function (result) {
      Module['mark']('code');
      receiveInstance(result.instance, result.module);
    }, function (error) {
      if (Module['onAbort']) Module['onAbort']('the game\u2019s code failed to load (' + (error && error.message || error) + ')');
    });
    return {};
  };
})();
Module['ensureResource'] = function (path, wait) { return Module['resourcePackages'].ensure(path, wait); };
Module['takeDecodedImage'] = function (path) { return Module['resourcePackages'].takeImage(path); };
Module['decodeImageAhead'] = function (path) { Module['resourcePackages'].decodeLater(path); };

// The data folder: persistent files live under /persistent, kept in IndexedDB (the format of
// emscripten's IDBFS, so the folder loads as it always did) with a journal in localStorage. A page can
// be reloaded or closed between any two of its tasks, and an IndexedDB transaction still running then
// may be lost: so every change of the folder is written to the journal at once (synchronously, one
// key, so it is whole or absent), and the changed files go to IndexedDB as one transaction at the end
// of the task. A journal entry is dropped once IndexedDB holds that version. At load the journal is
// laid over what IndexedDB holds: the folder comes back as it was after the last write.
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
  Module['dataStore'].load(function (error) {
    Module['mark']('data-folder');
    if (error) {
      inMemory(error.message || String(error));
    } else {
      var replayed = Module['dataStore'].replayJournal();
      console.log('data folder: loaded from the browser storage' +
                  (replayed ? ' (' + replayed + ' newer files from the journal)' : ''));
    }
    Module['dataStore'].start();
    removeRunDependency('data-folder');
  });
});

Module['dataStore'] = (function () {
  var mount = Module['dataMount'];
  var journalKey = 'mahjong-data-journal:' + mount;
  // Larger files (the analytics log) go to IndexedDB only: the journal is for the small save files.
  var journalLimit = 128 * 1024;
  var persisted = {};   // path → what IndexedDB holds or is being given: "dir" or the file's version
  var journal = {};     // path → {g, t, m, d (base64) or null for a removed file}
  var generation = 0;
  var writing = 0;      // IndexedDB transactions under way
  var queued = false;   // a transaction is due at the end of this task
  var started = false;
  var storage = null;
  try { storage = typeof localStorage !== 'undefined' ? localStorage : null; } catch (e) { storage = null; }

  // The database is opened while the code compiles (only opened: what it holds is read at the step it
  // always was, when the program is about to start, and after the journal, see load); opening it costs
  // a slow phone a twentieth of a second. The same database, version and store as IDBFS's.
  var early = {db: null, error: null, waiting: null};
  try {
    var request = indexedDB.open(mount, 21);
    request.onupgradeneeded = function () {
      var db = request.result, files = db.objectStoreNames.contains('FILE_DATA') ? request.transaction.objectStore('FILE_DATA')
                                                                                  : db.createObjectStore('FILE_DATA');
      if (!files.indexNames.contains('timestamp')) files.createIndex('timestamp', 'timestamp', {unique: false});
    };
    request.onsuccess = function () {
      early.db = request.result;
      if (early.waiting) early.waiting();
    };
    request.onerror = function (e) {
      if (e && e.preventDefault) e.preventDefault();
      early.error = request.error || new Error('cannot open the database');
      if (early.waiting) early.waiting();
    };
  } catch (e) {
    early.error = e;
  }
  // The database for IDBFS (whose own opening is the fallback): the early one once it is open.
  var openDB = function (callback) {
    var settled = function () {
      early.waiting = null;
      if (early.db && IDBFS.DB_VERSION === 21 && IDBFS.DB_STORE_NAME === 'FILE_DATA' && !IDBFS.dbs[mount]) IDBFS.dbs[mount] = early.db;
      IDBFS.getDB(mount, callback);
    };
    if (early.db || early.error) settled();
    else early.waiting = settled;
  };
  var readJournal = function () {
    try {
      return storage && storage.getItem(journalKey);
    } catch (e) {
      return null;
    }
  };
  var journalAtLoad = null;  // the journal as it stood when the folder was read from IndexedDB
  // A file's bytes as unsigned bytes: a file the program wrote in one call holds a copy of its heap's
  // signed view, whose bytes above 127 would read as negative numbers.
  var fileBytes = function (node) {
    var data = MEMFS.getFileDataAsTypedArray(node);
    return data instanceof Uint8Array ? data : new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
  };
  var toBase64 = function (bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  };
  var fromBase64 = function (text) {
    var raw = atob(text), bytes = new Uint8Array(raw.length);
    for (var i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
    return bytes;
  };
  var saveJournal = function () {
    if (!storage) return;
    try {
      if (Object.keys(journal).length) storage.setItem(journalKey, JSON.stringify({v: 1, files: journal}));
      else storage.removeItem(journalKey);
    } catch (e) {
      // Full or refused: IndexedDB still takes the files, a moment later.
      console.warn('data folder: cannot write the journal (' + (e && e.message || e) + ')');
    }
  };
  // Every entry of the folder: path → {dir} or {node}. Half-written temporaries are not saved.
  var scan = function () {
    var entries = {}, check = [mount];
    while (check.length) {
      var dir = check.pop();
      var names = FS.readdir(dir);
      for (var i = 0; i < names.length; ++i) {
        if (names[i] === '.' || names[i] === '..' || /\.tmp\d+-\d+$/.test(names[i])) continue;
        var path = dir + '/' + names[i];
        var node = FS.lookupPath(path).node;
        if (FS.isDir(node.mode)) {
          entries[path] = {dir: true, node: node};
          check.push(path);
        } else if (FS.isFile(node.mode)) {
          entries[path] = {node: node};
        }
      }
    }
    return entries;
  };
  // A file's version: a renamed-over file is a new node, an append changes its size or time.
  var version = function (entry) {
    return entry.dir ? 'dir' : entry.node.id + ':' + entry.node.timestamp + ':' + entry.node.usedBytes;
  };

  // What changed since the last call: written to the journal now, to IndexedDB at the end of the task.
  var flush = function () {
    if (!started || !Module['dataPersistent']) return;
    var entries = scan(), puts = [], removes = [], path;
    for (path in entries) {
      var v = version(entries[path]);
      if (persisted[path] === v) continue;
      persisted[path] = v;
      puts.push(path);
    }
    for (path in persisted) if (!entries[path]) removes.push(path);
    if (!puts.length && !removes.length) return;
    ++generation;
    var dirty = false;
    puts.forEach(function (p) {
      var e = entries[p];
      if (e.dir) return;  // folders are made again from the files' paths
      var bytes = fileBytes(e.node);
      if (bytes.length <= journalLimit) {
        journal[p] = {g: generation, t: e.node.timestamp, m: e.node.mode, d: toBase64(bytes)};
        dirty = true;
      } else if (journal[p]) {
        delete journal[p];  // an older small version must not win over this one at the next load
        dirty = true;
      }
    });
    removes.forEach(function (p) {
      delete persisted[p];
      journal[p] = {g: generation, d: null};
      dirty = true;
    });
    if (dirty) saveJournal();
    if (!queued) {
      queued = true;
      Promise.resolve().then(commit);
    }
  };

  // One transaction with every file that differs from what IndexedDB was last given.
  var given = {};  // path → version handed to IndexedDB
  var commit = function () {
    queued = false;
    var entries = scan(), puts = [], removes = [], path;
    for (path in entries) if (given[path] !== version(entries[path])) puts.push(path);
    for (path in given) if (!entries[path]) removes.push(path);
    if (!puts.length && !removes.length) return;
    var at = generation;
    IDBFS.getDB(mount, function (error, db) {
      if (error) return console.error('data folder: cannot open the browser storage: ' + error);
      var tx;
      try {
        tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      } catch (e) {
        return console.error('data folder: cannot save to the browser storage: ' + (e.message || e));
      }
      var store = tx.objectStore(IDBFS.DB_STORE_NAME), versions = {};
      puts.sort().forEach(function (p) {
        var node = entries[p].node;
        versions[p] = version(entries[p]);
        var value = {timestamp: new Date(node.timestamp), mode: node.mode};
        if (!entries[p].dir) value.contents = fileBytes(node).slice();
        store.put(value, p);
      });
      removes.sort().reverse().forEach(function (p) { store.delete(p); });
      ++writing;
      tx.oncomplete = function () {
        --writing;
        for (var p in versions) given[p] = versions[p];
        removes.forEach(function (p) { delete given[p]; });
        // Entries of this transaction's generation or older are now in IndexedDB.
        var pruned = false;
        for (p in journal) if (journal[p].g <= at) { delete journal[p]; pruned = true; }
        if (pruned) saveJournal();
        if (!writing && !queued && Module['onDataSaved']) Module['onDataSaved']();
      };
      tx.onerror = tx.onabort = function (e) {
        --writing;
        if (e && e.preventDefault) e.preventDefault();
        console.error('data folder: cannot save to the browser storage: ' + (tx.error && tx.error.message || 'aborted'));
      };
    });
  };

  return {
    // The folder from IndexedDB: every key and value in one read-only transaction, laid into the file
    // system as emscripten's IDBFS lays them (its own load asks for each file in turn, in a read-write
    // transaction: a round trip per file before the program may start).
    load: function (done) {
      var finished = false;
      var finish = function (error) {
        if (finished) return;
        finished = true;
        done(error);
      };
      openDB(function (error, db) {
        if (error) return finish(error);
        // The journal is read first: an entry dropped after this moment was dropped because IndexedDB
        // held its file, and so the read below, which starts later, has it too.
        journalAtLoad = readJournal();
        var tx, keys, values;
        try {
          tx = db.transaction([IDBFS.DB_STORE_NAME], 'readonly');
          var store = tx.objectStore(IDBFS.DB_STORE_NAME);
          keys = store.getAllKeys();
          values = store.getAll();
        } catch (e) {
          return finish(e);
        }
        tx.onerror = tx.onabort = function (e) {
          if (e && e.preventDefault) e.preventDefault();
          finish(tx.error || new Error('the read of the browser storage was aborted'));
        };
        tx.oncomplete = function () {
          try {
            // Both in key order: a folder before the files in it.
            for (var i = 0; i < keys.result.length; ++i) {
              var path = keys.result[i], entry = values.result[i];
              if (typeof path !== 'string' || !entry) continue;
              if (FS.isDir(entry.mode)) {
                FS.mkdirTree(path, entry.mode);
              } else if (FS.isFile(entry.mode)) {
                FS.mkdirTree(path.substring(0, path.lastIndexOf('/')));
                FS.writeFile(path, entry.contents, {canOwn: true});
              } else {
                continue;
              }
              FS.chmod(path, entry.mode);
              FS.utime(path, entry.timestamp, entry.timestamp);
            }
          } catch (e) {
            return finish(e);
          }
          finish(null);
        };
      });
    },
    // After the load from IndexedDB: the journal's newer files laid over it. Returns how many.
    replayJournal: function () {
      var text = journalAtLoad;
      if (!text) return 0;
      var count = 0;
      try {
        var files = JSON.parse(text).files || {};
        for (var p in files) {
          if (p.indexOf(mount + '/') !== 0) continue;
          var f = files[p];
          if (f.d === null) {
            try { FS.unlink(p); } catch (e) { /* already gone */ }
          } else {
            FS.mkdirTree(p.substring(0, p.lastIndexOf('/')));
            FS.writeFile(p, fromBase64(f.d), {canOwn: true});
            if (f.t) FS.utime(p, f.t, f.t);
          }
          ++count;
        }
      } catch (e) {
        console.warn('data folder: the journal is damaged and was ignored (' + (e && e.message || e) + ')');
      }
      return count;
    },
    // From here on the folder is watched: what is there now is what IndexedDB holds, but for the
    // journal's files, which go to IndexedDB at once.
    start: function () {
      if (!Module['dataPersistent']) return;
      var text = journalAtLoad;
      var replayed = {};
      try { replayed = text ? JSON.parse(text).files || {} : {}; } catch (e) { replayed = {}; }
      var entries = scan();
      for (var p in entries) {
        if (replayed[p]) continue;
        persisted[p] = given[p] = version(entries[p]);
      }
      for (p in replayed) {
        journal[p] = replayed[p];
        generation = Math.max(generation, replayed[p].g || 0);
        if (replayed[p].d === null) given[p] = 'removed';
      }
      started = true;
      flush();
      if (Object.keys(replayed).length && !queued) {
        queued = true;
        Promise.resolve().then(commit);
      }
      // Writers that do not say so (the analytics log's appends) are caught within a second.
      setInterval(flush, 1000);
    },
    flush: flush,
    busy: function () { return writing > 0 || queued; },
  };
})();

// The game's WebGL context, made while the last of the files and the data folder are read (the last
// step before the program starts): making one keeps the page waiting on the GPU for a tenth of a
// second or more, which the program's start would wait out otherwise. A canvas keeps its first
// context, so the program's request (with these attributes: the browser test checks it) gets this one.
Module['preRun'] = [].concat(Module['preRun'] || [], function () {
  var canvas = Module['canvas'], attributes = Module['contextAttributes'];
  if (!canvas || !canvas.getContext || !attributes) return;
  try {
    canvas.getContext('webgl', attributes);
  } catch (e) {
    // The program asks again and says what is wrong.
  }
});

Module['syncDataFolder'] = function () { Module['dataStore'].flush(); };
Module['isDataSyncing'] = function () { return Module['dataStore'].busy(); };
// A hidden page may be closed without another frame: whatever is written by then is kept.
if (typeof document !== 'undefined') {
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') Module['syncDataFolder']();
  });
  window.addEventListener('pagehide', function () { Module['syncDataFolder'](); });
}

// The sound opens at the player's first gesture (a page gets no sound before one): in the browser's
// own event, so the audio may start at once, and only for a real one (the automatic player's taps
// are the program's own events).
(function () {
  if (typeof document === 'undefined') return;
  var kinds = ['pointerdown', 'touchstart', 'mousedown', 'keydown'];
  var first = function (event) {
    if (!event.isTrusted || !Module['calledRun']) return;
    var taken = 0;
    try { taken = Module['ccall']('mahjong_user_gesture', 'number', [], []); } catch (e) { console.error(e); }
    if (taken) kinds.forEach(function (k) { document.removeEventListener(k, first, true); });
  };
  kinds.forEach(function (k) { document.addEventListener(k, first, true); });
})();

// A lost WebGL context (phones drop the contexts of background pages): the loss is taken (so the
// browser may give the context back), and on its return the game makes its renderer and textures
// again. When that fails, or the context does not come back, the page says so and offers a reload,
// which opens the saved game.
(function () {
  var canvas = Module['canvas'];
  if (!canvas || !canvas.addEventListener) return;
  var waiting = null;
  var giveUp = function (why) {
    console.error('graphics: ' + why);
    if (Module['onGraphicsLost']) Module['onGraphicsLost'](why);
  };
  canvas.addEventListener('webglcontextlost', function (event) {
    event.preventDefault();
    console.warn('graphics: the WebGL context was lost');
    clearTimeout(waiting);
    waiting = setTimeout(function () { giveUp('the WebGL context did not come back'); }, 8000);
  }, false);
  canvas.addEventListener('webglcontextrestored', function () {
    clearTimeout(waiting);
    console.log('graphics: the WebGL context is back');
    // Deleting the old GL context would also drop every event handler on the canvas (the game's
    // taps): kept for the new context, which is the same canvas.
    var drop = JSEvents.removeAllHandlersOnTarget;
    JSEvents.removeAllHandlersOnTarget = function () {};
    var ok = 0;
    try {
      ok = Module['ccall']('mahjong_context_restored', 'number', [], []);
    } catch (e) {
      console.error(e);
    } finally {
      JSEvents.removeAllHandlersOnTarget = drop;
    }
    if (!ok) giveUp('the game could not draw again after the WebGL context came back');
  }, false);
})();
