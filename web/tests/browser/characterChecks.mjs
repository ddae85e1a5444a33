// Browser checks of the character renderer on pet.html, with the sprite strips served from the
// art folder as the desktop host serves them (a missing sheet answers with index.html).
const CORE = [
  'idle_loop', 'typing_start', 'typing_loop', 'typing_end', 'peeking_start', 'peeking_loop', 'peeking_end',
  'peeking_listen_loop', 'peeking_rest_loop', 'peeking_magic_loop', 'lifted_start', 'lifted_loop', 'land_bounce',
  'thinking_loop', 'magic_cast_loop', 'happy_loop',
];

const canvasState = () => {
  const canvas = document.querySelector('.pemo-pet-stage canvas');
  return canvas ? { clip: canvas.dataset.clip ?? null, mode: canvas.dataset.renderMode ?? null, width: canvas.width } : null;
};

// Counts painted pixels of the canvas within a stage-unit rectangle.
const paintedPixels = ([x, y, w, h]) => {
  const canvas = document.querySelector('.pemo-pet-stage canvas');
  const d = canvas.width / 180;
  const data = canvas.getContext('2d').getImageData(Math.round(x * d), Math.round(y * d), Math.round(w * d), Math.round(h * d)).data;
  let painted = 0;
  for (let i = 3; i < data.length; i += 4) if (data[i] > 0) painted++;
  return painted;
};

async function openPet(browser, origin, { ratio = 1, reducedMotion = 'no-preference', skin = null, route = null } = {}) {
  const context = await browser.newContext({ deviceScaleFactor: ratio, reducedMotion });
  if (route) await context.route('**/sprites/**', route);
  const tab = await context.newPage();
  if (skin) await tab.addInitScript((s) => localStorage.setItem('pemo_pet_skin_v1', s), skin);
  const sprites = [];
  tab.on('request', (r) => {
    const path = new URL(r.url()).pathname;
    if (path.startsWith('/sprites/')) sprites.push(path);
  });
  await tab.goto(`${origin}/pet.html`);
  return { context, tab, sprites };
}

const waitFor = (tab, fn, arg, timeout = 8000) => tab.waitForFunction(fn, arg, { timeout }).then(() => true, () => false);

export async function checkCharacterRenderer(browser, origin, check) {
  {
    const { context, tab, sprites } = await openPet(browser, origin, { ratio: 1 });
    const drawn = await waitFor(tab, () => document.querySelector('.pemo-pet-stage canvas')?.dataset.clip === 'idle_loop');
    const state = await tab.evaluate(canvasState);
    check(drawn && state.mode === 'normal' && state.width === 180, 'pet.html draws idle_loop on a 180 px backing store at ratio 1', JSON.stringify(state));
    // The page's own wave 1.45 s after start asks for its strip at once, which under load may be
    // before the last core sheet: it is what she shows, not a background load.
    const strips = () => sprites.filter((s) => s !== '/sprites/companion_faces.webp' && s !== '/sprites/wave_hello_single.webp');
    for (let waited = 0; strips().length < 16 && waited < 30000; waited += 250) await tab.waitForTimeout(250);
    const first = strips().slice(0, 16).map((s) => s.slice('/sprites/'.length, -'.webp'.length));
    check(JSON.stringify([...first].sort()) === JSON.stringify([...CORE].sort()), 'at ratio 1 the 16 core sheets are asked for first', first.join(','));
    check(sprites.includes('/sprites/companion_faces.webp'), 'the face sheet is pinned');
    check(await tab.evaluate(paintedPixels, [40, 30, 100, 150]) > 2000, 'the fox is painted on the canvas');
    check(await tab.evaluate(paintedPixels, [0, 0, 20, 20]) === 0, 'the canvas stays transparent around the fox');
    await context.close();
  }
  {
    const { context, tab, sprites } = await openPet(browser, origin, { skin: 'jinli' });
    await waitFor(tab, () => document.querySelector('.pemo-pet-stage canvas')?.dataset.clip === 'idle_loop');
    for (let waited = 0; sprites.length <= 18 && waited < 30000; waited += 250) await tab.waitForTimeout(250);
    const foreign = sprites.filter((s) => !s.startsWith('/sprites/skins/jinli/') && s !== '/sprites/companion_faces.webp');
    check(sprites.length > 16 && foreign.length === 0, 'skin jinli asks only for its own folder and the face sheet', foreign.join(','));
    await context.close();
  }
  {
    const { context, tab } = await openPet(browser, origin, { reducedMotion: 'reduce' });
    const reduced = await waitFor(tab, () => document.querySelector('.pemo-pet-stage canvas')?.dataset.renderMode === 'reduced');
    check(reduced, 'under reduced motion the canvas reports "reduced"', JSON.stringify(await tab.evaluate(canvasState)));
    await context.close();
  }
  {
    // The idle strip is held back: the fox must come from the small first-frame file meanwhile.
    // So is the strip of the page's start-up wave, which would otherwise move her.
    let releaseIdle = null;
    let idleAnswered = false;
    const held = new Promise((resolve) => (releaseIdle = resolve));
    const route = async (r) => {
      const path = new URL(r.request().url()).pathname;
      if (path === '/sprites/wave_hello_single.webp') return held.then(() => r.continue());
      if (path !== '/sprites/idle_loop.webp') return r.continue();
      await held;
      await r.continue();
      idleAnswered = true;
    };
    const { context, tab } = await openPet(browser, origin, { route });
    await tab.waitForSelector('.pemo-pet-stage canvas');
    let drawn = false;
    for (let waited = 0; !drawn && waited < 15000; waited += 100) {
      drawn = (await tab.evaluate(paintedPixels, [40, 30, 100, 150])) > 2000;
      if (!drawn) await tab.waitForTimeout(100);
    }
    const body = () => {
      const canvas = document.querySelector('.pemo-pet-stage canvas');
      // The fox only: the page's default expert role adds a side prop at her right that animates.
      const d = canvas.width / 180;
      return Array.from(canvas.getContext('2d').getImageData(30 * d, 60 * d, 100 * d, 100 * d).data).join(',');
    };
    // The page waves 1.45 s after start (for 1.85 s, with a bounce and the held wave strip's
    // fallback), so the frame is held from some moment on: two pictures 600 ms apart agree.
    let heldBody = await tab.evaluate(body);
    let stillHeld = false;
    for (let waited = 0; !stillHeld && waited < 8000; waited += 600) {
      await tab.waitForTimeout(600);
      const now = await tab.evaluate(body);
      stillHeld = now === heldBody;
      heldBody = now;
    }
    const stills = await tab.evaluate(() => performance.getEntriesByType('resource').map((e) => new URL(e.name).pathname).filter((p) => p.startsWith('/first-frames/')));
    check(drawn && !idleAnswered && stills.join() === '/first-frames/classic.webp' && stillHeld,
      'pet.html draws the fox from her first-frame file while the idle strip is held back, and holds that frame', `drawn ${drawn}, stills ${stills.join()}, held frame kept ${stillHeld}`);
    releaseIdle();
    let moved = false;
    for (let waited = 0; !moved && waited < 10000; waited += 250) {
      await tab.waitForTimeout(250);
      moved = idleAnswered && (await tab.evaluate(body)) !== heldBody;
    }
    check(moved, 'once the idle strip arrives the fox moves on', `strip answered ${idleAnswered}`);
    await context.close();
  }
  {
    const { context, tab } = await openPet(browser, origin, { route: (r) => r.abort() });
    await tab.waitForSelector('.pemo-pet-stage canvas');
    await tab.waitForTimeout(900);
    const glyph = await tab.evaluate(paintedPixels, [78, 140, 40, 40]);
    check(glyph > 20 && (await tab.evaluate(paintedPixels, [20, 20, 50, 100])) === 0, 'with every sheet refused the stage shows the "✦" glyph', String(glyph));
    await context.close();
  }
}
