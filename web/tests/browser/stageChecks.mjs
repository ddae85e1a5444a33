// Browser checks of the character on the test page (/stage/), whose props a script sets: plans
// seen through `data-clip`, the sheet hold, the bubble and its click, custom art and pixel probes.
// Time is the page's fake clock: it runs while sheets load, then each step is a `runFor`.
import { countBitmaps, countDraws, paintedCount, recordClips, refuseBlobBitmaps, rimCounts, stagePixels } from './stageProbes.mjs';

const CORE_AND_FACE = 17;
const waitFor = (tab, fn, arg, timeout = 30000) => tab.waitForFunction(fn, arg, { timeout, polling: 100 }).then(() => true, () => false);

async function openStage(browser, origin, { props = {}, route = null, ratio = 1, reducedMotion = 'no-preference', refuseBlobs = false } = {}) {
  const context = await browser.newContext({ deviceScaleFactor: ratio, reducedMotion });
  if (route) await context.route(route.pattern, route.handler);
  const tab = await context.newPage();
  await tab.addInitScript(countBitmaps);
  if (refuseBlobs) await tab.addInitScript(refuseBlobBitmaps);
  await tab.addInitScript(countDraws);
  await tab.addInitScript(`window.__paintedCount = ${paintedCount.toString()};`);
  await tab.clock.install();
  await tab.goto(`${origin}/stage/?props=${encodeURIComponent(JSON.stringify(props))}`);
  await tab.waitForSelector('#root > div', { state: 'attached' });
  return { context, tab };
}

// Stops the page's clock a little ahead of where it is (the call itself takes real time).
async function pause(tab) {
  await tab.clock.pauseAt((await tab.evaluate(() => Date.now())) + 500);
}

const clipsOf = (tab, cell = 0) => tab.evaluate((c) => window.__clips[c], cell);
const nowOf = (tab) => tab.evaluate(() => performance.now());

// Runs the clock in steps until the stage shows `clip` or `limitMs` passed.
async function runUntilClip(tab, clip, limitMs, cell = 0) {
  for (let ran = 0; ran < limitMs; ran += 50) {
    if ((await tab.evaluate((c) => document.querySelector(`.stage-cell[data-cell="${c}"] canvas`).dataset.clip, cell)) === clip) return true;
    await tab.clock.runFor(50);
  }
  return false;
}

// The clips shown from a moment on, with repeats folded.
function sequenceSince(history, since) {
  const shown = [];
  const before = history.filter((h) => h.t < since).at(-1);
  for (const { clip } of [...(before ? [before] : []), ...history.filter((h) => h.t >= since)]) if (shown.at(-1) !== clip) shown.push(clip);
  return shown;
}

async function checkPlansAndHold(browser, origin, check) {
  const { context, tab } = await openStage(browser, origin, { route: { pattern: '**/sprites/pat_single.webp', handler: (r) => r.abort() } });
  const loaded = await waitFor(tab, (n) => window.__bitmaps.decoded >= n, CORE_AND_FACE);
  await pause(tab);
  await tab.clock.runFor(100);
  await tab.evaluate(recordClips, 0);

  let since = await nowOf(tab);
  await tab.evaluate(() => window.__stage.set({ motionState: 'typing' }));
  await runUntilClip(tab, 'typing_loop', 2000);
  const typing = sequenceSince(await clipsOf(tab), since);
  check(loaded && JSON.stringify(typing) === JSON.stringify(['idle_loop', 'typing_start', 'typing_loop']), 'stage: idle → typing shows typing_start, then typing_loop', typing.join(' → '));

  since = await nowOf(tab);
  await tab.evaluate(() => window.__stage.set({ motionState: 'pat' }));
  await runUntilClip(tab, 'idle_loop', 1500);
  const history = await clipsOf(tab);
  const fellBack = history.find((h) => h.t >= since && h.clip === 'idle_loop');
  const heldMs = fellBack ? fellBack.t - since : Infinity;
  const held = sequenceSince(history, since);
  // The fallback shows on the first frame drawn 420 ms after the plan, at 60 frames per second.
  check(held[0] === 'typing_loop' && held.at(-1) === 'idle_loop' && heldMs >= 380 && heldMs <= 420 + 34,
    'stage: an aborted sheet holds the last frame for at most 420 ms, then idle_loop', `${held.join(' → ')} after ${Math.round(heldMs)} ms`);

  await tab.evaluate(() => window.__stage.set({ motionState: 'lifted' }));
  await runUntilClip(tab, 'lifted_loop', 2000);
  since = await nowOf(tab);
  await tab.evaluate(() => window.__stage.set({ motionState: 'idle' }));
  await runUntilClip(tab, 'idle_loop', 2000);
  const landed = sequenceSince(await clipsOf(tab), since);
  check(JSON.stringify(landed) === JSON.stringify(['lifted_loop', 'land_bounce', 'idle_loop']), 'stage: lifted → idle lands with land_bounce, then idle_loop', landed.join(' → '));

  await tab.evaluate(() => window.__stage.set({ motionState: 'peeking' }));
  await runUntilClip(tab, 'peeking_loop', 2000);
  await tab.evaluate(() => window.__stage.set({ motionState: 'idle' }));
  await runUntilClip(tab, 'peeking_end', 2000);
  const endStart = (await clipsOf(tab)).findLast((h) => h.clip === 'peeking_end').t;
  // peeking_end runs at 24 frames per second: frame 3 spans 125..167 ms.
  await tab.clock.runFor(Math.max(0, endStart + 140 - (await nowOf(tab))));
  since = await nowOf(tab);
  await tab.evaluate(() => window.__stage.set({ motionState: 'peeking' }));
  await runUntilClip(tab, 'peeking_loop', 2000);
  const back = sequenceSince(await clipsOf(tab), since);
  check(JSON.stringify(back) === JSON.stringify(['peeking_end', 'peeking_start', 'peeking_loop']),
    'stage: peeking asked again at peeking_end frame 3 goes back through peeking_start', `${back.join(' → ')} (asked ${Math.round(since - endStart)} ms in)`);

  await checkBubbles(tab, check);
  await context.close();
}

async function checkBubbles(tab, check) {
  const long = '汀禾Pemo'.repeat(35) + 'x'.repeat(90);
  await tab.evaluate((text) => window.__stage.set({ bubbleText: text, magicBubbleInteractive: false }), long);
  const box = await tab.evaluate(() => {
    const r = document.querySelector('.pemo-bubble').getBoundingClientRect();
    return { left: r.left, right: r.right, width: r.width, length: document.querySelector('.pemo-bubble').textContent.length };
  });
  check(box.length === 300 && box.width <= 174 && box.left >= 0 && box.right <= 180, 'stage: a 300-character bubble stays within 174 px', JSON.stringify(box));

  await tab.evaluate(() => window.__stage.set({ bubbleText: '点一下看看', magicBubbleInteractive: true }));
  await tab.evaluate(() => (window.__stage.calls.length = 0));
  await tab.click('.pemo-bubble');
  const bubbleCalls = await tab.evaluate(() => [...window.__stage.calls]);
  await tab.clock.runFor(400);
  await tab.mouse.click(94, 150);
  const bodyCalls = await tab.evaluate((prior) => window.__stage.calls.slice(prior.length), bubbleCalls);
  check(JSON.stringify(bubbleCalls) === '["magicBubble"]' && bodyCalls.length === 1 && bodyCalls[0] !== 'magicBubble',
    'stage: a button bubble\'s click reaches onMagicBubbleClick only', `bubble ${bubbleCalls.join(',')}; body ${bodyCalls.join(',')}`);
}

// Writes a custom strip of three coloured 360 px frames (declared as eight) into the page's store.
function storeThreeFrameStrip() {
  const canvas = document.createElement('canvas');
  canvas.width = 1080;
  canvas.height = 440;
  const ctx = canvas.getContext('2d');
  ['#FF0000', '#00FF00', '#0000FF'].forEach((colour, i) => {
    ctx.fillStyle = colour;
    ctx.fillRect(i * 360, 0, 360, 440);
  });
  const pack = { mode: 'sprite_strip', frameCount: 8, dataUrls: { all: canvas.toDataURL('image/png') }, updatedAt: 1 };
  return new Promise((resolve, reject) => {
    const open = indexedDB.open('pemo_custom_art_db', 1);
    open.onupgradeneeded = () => open.result.createObjectStore('packs');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const tx = open.result.transaction('packs', 'readwrite');
      tx.objectStore('packs').put(pack, 'active_pack');
      tx.oncomplete = () => {
        open.result.close();
        resolve();
      };
      tx.onerror = () => reject(tx.error);
    };
  });
}

async function checkCustomStrip(browser, origin, check) {
  const { context, tab } = await openStage(browser, origin);
  await tab.evaluate(storeThreeFrameStrip);
  await tab.reload();
  await tab.waitForSelector('.stage-cell canvas');
  const colourAt = async () => {
    const [r, g, b, a] = await tab.evaluate(stagePixels, [0, 90, 110, 1, 1]);
    return a === 0 ? 'none' : `${r > 128 ? 'R' : ''}${g > 128 ? 'G' : ''}${b > 128 ? 'B' : ''}`;
  };
  await waitFor(tab, (s) => document.querySelector(s).dataset.clip === 'idle_loop', '.stage-cell canvas', 10000);
  for (let waited = 0; (await colourAt()) === 'none' && waited < 10000; waited += 100) await tab.waitForTimeout(100);
  await pause(tab);
  const seen = [];
  // idle_loop plays at 10 frames per second: a sample every 50 ms sees every frame twice.
  for (let i = 0; i < 16; i++) {
    const colour = await colourAt();
    if (seen.at(-1) !== colour) seen.push(colour);
    await tab.clock.runFor(50);
  }
  const distinct = [...new Set(seen)];
  const cycles = seen.every((c, i) => i < 3 || c === seen[i - 3]);
  check(distinct.length === 3 && distinct.every((c) => ['R', 'G', 'B'].includes(c)) && cycles, 'stage: a 1,080 px custom strip draws its 3 frames in turn', seen.join(','));
  await context.close();
}

const PERCHED_CLIPS = ['peeking_start', 'peeking_loop', 'peeking_listen_loop', 'peeking_rest_loop'];

async function checkPixelProbes(browser, origin, check) {
  const { context, tab } = await openStage(browser, origin, { props: [] });
  await pause(tab);
  const perched = PERCHED_CLIPS.map((clip) => ({ motionState: 'peeking', interactive: false, expression: 'curious', wallPose: { clip, speed: 1, fallbackClip: 'peeking_loop' } }));
  const cocoa = [null, 'playful'].map((expression) => ({ motionState: 'sip_cocoa', interactive: false, expression }));
  await tab.evaluate((list) => window.__stage.show(list), [...perched, ...cocoa]);
  // A preview asks for its sheets on its first frames; they decode while the clock stands still.
  await tab.clock.runFor(50);
  const loaded = await waitFor(tab, (n) => window.__bitmaps.decoded >= n, 2 * (PERCHED_CLIPS.length + 2));
  // The sheets came in at different moments: both cocoa stages start their clip again together.
  const [plain, tiled] = [PERCHED_CLIPS.length, PERCHED_CLIPS.length + 1];
  await tab.evaluate((cells) => cells.forEach((cell) => window.__stage.set({ cancelSerial: 1 }, cell)), [plain, tiled]);

  let below = 0;
  let above = 0;
  let probed = 0;
  const cells = PERCHED_CLIPS.map((_, i) => i);
  for (let step = 0; step < 10; step++) {
    await tab.clock.runFor(110);
    // peeking_start settles on idle_loop, standing: only perched frames count.
    for (const probe of await tab.evaluate(rimCounts, cells)) {
      if (!probe.clip.startsWith('peeking')) continue;
      probed++;
      below += probe.below;
      above += probe.above;
    }
  }
  check(loaded && probed >= 25 && above > 4000 * probed && below === 0, 'stage: perched, no pixel of the face or body is drawn below y 178', `${below} painted below in ${probed} frames`);

  // sip_cocoa_single holds the cup over the face on frames 14..19 (14 frames per second, so
  // 1.0..1.43 s after the restart). The two stages may tick a moment apart: the probe waits for a
  // moment where both show the same pixels below the face tile (the cup's foot, paws and body), that
  // is the same frame, with and without a face tile.
  const cup = [88, 109, 14, 5];
  const face = [68, 86, 52, 31];
  const underTile = [0, 118, 180, 102];
  const diff = async (rect) => {
    const [a, b] = [await tab.evaluate(stagePixels, [plain, ...rect]), await tab.evaluate(stagePixels, [tiled, ...rect])];
    let changed = 0;
    for (let i = 0; i < a.length; i += 4) if (Math.max(...[0, 1, 2, 3].map((k) => Math.abs(a[i + k] - b[i + k]))) > 4) changed++;
    return changed;
  };
  let same = false;
  for (let ran = 1100; ran < 1400 && !(same = (await diff(underTile)) === 0); ran += 20) await tab.clock.runFor(20);
  const [cupChanged, faceChanged] = [await diff(cup), await diff(face)];
  check(same && faceChanged > 20 && cupChanged === 0, 'stage: an expression on sip_cocoa_single leaves the cup unchanged', `cup ${cupChanged} px changed, face ${faceChanged}`);
  await context.close();
}

async function checkReducedStill(browser, origin, check) {
  const { context, tab } = await openStage(browser, origin, { reducedMotion: 'reduce' });
  // Until her sheet is in, only the star and the loading glyph are painted (well under 3,000 px).
  const drawn = await waitFor(tab, () => window.__paintedCount(0) > 3000);
  await pause(tab);
  await tab.clock.runFor(300);
  const first = await tab.evaluate(() => window.__draws);
  await tab.clock.runFor(3000);
  const later = await tab.evaluate(() => window.__draws);
  const mode = await tab.evaluate(() => document.querySelector('.stage-cell canvas').dataset.renderMode);
  check(drawn && mode === 'reduced' && first >= 1 && later === first, 'stage: under reduced motion a still scene is drawn once, not again', `${first} draws, then ${later - first} more in 3 s`);
  const attributes = await tab.evaluate(() => document.querySelector('.stage-cell canvas').getContext('2d').getContextAttributes());
  check(attributes.willReadFrequently === true, 'stage: the character canvas is kept in memory and drawn by the CPU', JSON.stringify(attributes));
  await context.close();
}

// Without blob decoding the sheets come through image elements, still kept at half size at ratio 1.
async function checkRefusingDecoder(browser, origin, check) {
  const { context, tab } = await openStage(browser, origin, { refuseBlobs: true });
  const loaded = await waitFor(tab, (n) => window.__bitmaps.decoded >= n, CORE_AND_FACE);
  const drawn = await waitFor(tab, () => window.__paintedCount(0) > 3000);
  // Counted as decoded: a strip then keeps only its visible rows, on a canvas. The core sheets and
  // the face sheet come to 46.0 MB at half size, four times that as stored.
  const { decodedBytes, decoded } = await tab.evaluate(() => window.__bitmaps);
  const coreAtHalf = 16 * 24 * 180 * 220 * 4 * 0.6;
  check(loaded && drawn && decodedBytes > coreAtHalf && decodedBytes <= 2 * 46.0e6,
    'stage: with a decoder that refuses blobs the sheets still arrive at half size and the fox is drawn', `${decoded} sheets, ${(decodedBytes / 1048576).toFixed(1)} MiB decoded`);
  await context.close();
}

export async function checkCharacterStage(browser, origin, check) {
  await checkRefusingDecoder(browser, origin, check);
  await checkReducedStill(browser, origin, check);
  await checkPlansAndHold(browser, origin, check);
  await checkCustomStrip(browser, origin, check);
  await checkPixelProbes(browser, origin, check);
}
