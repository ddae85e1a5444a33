// Browser checks of the pet window page: inside the program (the fake IPC object stands in for the
// host) and in a plain browser. What the character shows is read from the canvas's `data-clip`, the
// root's `data-wall-state` and `data-emotion`, and the bubble's text. Time is the page's fake
// clock: it runs while the sheets load, then every step is a `runFor`.
import { readFileSync } from 'node:fs';
import { countBitmaps } from './stageProbes.mjs';

// The back end's payloads byte for byte, as its own tests pin them.
const GOLDEN = JSON.parse(readFileSync(new URL('../../../tests/fixtures/event_payloads.json', import.meta.url), 'utf8')).payloads;
const golden = (name) => JSON.parse(GOLDEN[name]);

const CORE_AND_FACE = 17;
// A script error stops the drawing loop or a handler for good: none may happen in any check.
const pageErrors = [];
const NOON = '2026-03-02T12:00:00Z';

// A plain-browser pet page tells its mode by what a click on the body does: it sends
// OPTIMIZER_TOGGLE on the page bus (inside the program it would invoke a command instead).
export async function petPageMode(tab) {
  await tab.evaluate(() => {
    window.__toggles = 0;
    new BroadcastChannel('pemo-desk-buddy-bus').onmessage = (e) => e.data?.type === 'OPTIMIZER_TOGGLE' && window.__toggles++;
  });
  const box = await tab.locator('.pemo-pet-window').boundingBox();
  await tab.mouse.click(box.x + 90, box.y + 150);
  return tab.waitForFunction(() => window.__toggles > 0, null, { timeout: 3000 }).then(() => 'browser', () => null);
}

// Page side: the clip history and the current look.
function petProbe() {
  window.__pet = () => {
    const root = document.querySelector('.pemo-pet-window');
    return {
      clip: document.querySelector('.pemo-pet-stage canvas')?.dataset.clip ?? null,
      wall: root?.dataset.wallState ?? null,
      emotion: root?.dataset.emotion ?? null,
      bubble: document.querySelector('.pemo-bubble')?.textContent ?? null,
    };
  };
  window.__clipHistory = [];
  new MutationObserver(() => {
    const clip = document.querySelector('.pemo-pet-stage canvas')?.dataset.clip;
    if (clip && window.__clipHistory.at(-1) !== clip) window.__clipHistory.push(clip);
  }).observe(document, { attributes: true, attributeFilter: ['data-clip'], subtree: true });
  window.__bubbles = [];
  new MutationObserver(() => {
    const text = document.querySelector('.pemo-bubble')?.textContent ?? null;
    if (window.__bubbles.at(-1) !== text) window.__bubbles.push(text);
  }).observe(document, { childList: true, characterData: true, subtree: true });
  // What the page sends on the bus in a plain browser.
  window.__busSent = [];
  new BroadcastChannel('pemo-desk-buddy-bus').onmessage = (event) => window.__busSent.push(event.data.type);
}

async function openPet(browser, origin, fakeHostScript, { host = true, time = NOON, fake = {}, random = null } = {}) {
  const context = await browser.newContext({ timezoneId: 'UTC', locale: 'en-US' });
  const tab = await context.newPage();
  tab.on('pageerror', (error) => pageErrors.push(String(error)));
  await tab.clock.install({ time: new Date(time) });
  await tab.addInitScript(countBitmaps);
  await tab.addInitScript(petProbe);
  if (random !== null) await tab.addInitScript((r) => (Math.random = () => r), random);
  await tab.addInitScript(() => localStorage.setItem('pemo_locale_v1', 'en'));
  if (host) await tab.addInitScript({ content: fakeHostScript({ label: 'pet', answers: { get_magic_state: { resolve: null } }, ...fake }) });
  await tab.goto(`${origin}/pet.html`);
  await tab.waitForFunction((n) => window.__bitmaps.decoded >= n, CORE_AND_FACE, { timeout: 30000, polling: 100 });
  // The other strips are fetched in the background: wait until they are decoded too, so a
  // reaction's clip is there when asked for.
  await tab.waitForLoadState('networkidle');
  for (let last = -1, now = 0; now !== last; await tab.waitForTimeout(300)) [last, now] = [now, await tab.evaluate(() => window.__bitmaps.decoded)];
  await tab.clock.pauseAt((await tab.evaluate(() => Date.now())) + 500);
  return { context, tab, pet: makePet(tab) };
}

function makePet(tab) {
  const pet = {
    look: () => tab.evaluate(() => window.__pet()),
    run: (ms) => tab.clock.runFor(ms),
    deliver: (event, payload) => tab.evaluate(([e, p]) => window.__PEMO_FAKE__.deliver(e, p), [event, payload]),
    // Payloads stamped with the page's clock (minus `ageMs`).
    stamped: (event, payload, ageMs = 0) =>
      tab.evaluate(([e, p, age]) => window.__PEMO_FAKE__.deliver(e, { ...p, observedAtMs: Date.now() - age }), [event, payload, ageMs]),
    bus: (message) => tab.evaluate((m) => new BroadcastChannel('pemo-desk-buddy-bus').postMessage(m), message),
    // Commands go out after the framework module's import, which takes real time (the page's clock
    // stands still meanwhile).
    invoked: async (command) => {
      await tab.waitForTimeout(300);
      return tab.evaluate((c) => window.__PEMO_FAKE__.calls.filter((call) => call.command === c).map((call) => call.args), command);
    },
    forgetCalls: () => tab.evaluate(() => window.__PEMO_FAKE__.calls.splice(0)),
    history: () => tab.evaluate(() => window.__clipHistory.splice(0)),
    // Runs the clock in steps until the stage shows one of `clips`.
    async until(clips, limitMs = 3000) {
      const wanted = [].concat(clips);
      for (let ran = 0; ran <= limitMs; ran += 25) {
        if (wanted.includes((await pet.look()).clip)) return true;
        await tab.clock.runFor(25);
        // Strips load in real time: let a requested one arrive before the hold runs out.
        await tab.waitForTimeout(30);
      }
      return false;
    },
    // Stage points in page coordinates: the stage sits at the root's top-left corner.
    async click(x, y, { button = 'left', modifiers = [] } = {}) {
      const box = await tab.locator('.pemo-pet-window').boundingBox();
      for (const key of modifiers) await tab.keyboard.down(key);
      await tab.mouse.click(box.x + x, box.y + y, { button });
      for (const key of modifiers) await tab.keyboard.up(key);
    },
  };
  return pet;
}

const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
const BODY = [90, 150];
const HEAD = [90, 60];

export async function checkPetPage(browser, origin, check, fakeHostScript) {
  await checkReadyAfterListens(browser, origin, check, fakeHostScript);
  await checkDragsAndClicks(browser, origin, check, fakeHostScript);
  await checkActivityAndStrolls(browser, origin, check, fakeHostScript);
  await checkMagicRows(browser, origin, check, fakeHostScript);
  await checkAgentRows(browser, origin, check, fakeHostScript);
  await checkGreetings(browser, origin, check, fakeHostScript);
  await checkCompanionSamples(browser, origin, check, fakeHostScript);
  await checkGoldenPayloads(browser, origin, check, fakeHostScript);
  await checkPlainBrowser(browser, origin, check, fakeHostScript);
  check(pageErrors.length === 0, 'pet pages run through every check without a script error', pageErrors.join(' | '));
}

// `ready` only after every listener of the page (the engine's included) is registered, and once.
export async function checkReadyAfterListens(browser, origin, check, fakeHostScript) {
  const context = await browser.newContext();
  const tab = await context.newPage();
  await tab.addInitScript({ content: fakeHostScript({ label: 'pet', delayListen: true }) });
  await tab.goto(`${origin}/pet.html`, { waitUntil: 'networkidle' });
  const held = await tab.evaluate(() => ({ ready: window.__PEMO_FAKE__.readyCalls, listens: window.__PEMO_FAKE__.calls.filter((c) => c.command === 'plugin:event|listen').length }));
  await tab.evaluate(() => window.__PEMO_FAKE__.resolvePending());
  await tab.waitForFunction(() => window.__PEMO_FAKE__.readyCalls > 0, null, { timeout: 5000 }).catch(() => undefined);
  await tab.evaluate(() => window.__PEMO_FAKE__.resolvePending());
  await tab.waitForTimeout(300);
  const ready = await tab.evaluate(() => window.__PEMO_FAKE__.readyCalls);
  check(held.ready === 0 && held.listens >= 15 && ready === 1, 'host pet page signals ready once, only after its listeners are registered',
    `held ${held.ready} with ${held.listens} listens, then ${ready}`);
  await context.close();
}

export async function checkDragsAndClicks(browser, origin, check, fakeHostScript) {
  const { context, pet } = await openPet(browser, origin, fakeHostScript);
  await pet.run(4000);
  await pet.until('idle_loop');

  // A free drag lifts her and sets her down with a bounce; the click right after is no click.
  await pet.history();
  await pet.deliver('pemo://pet-drag-motion', { phase: 'started', vx: 0, vy: 0, railSliding: false });
  await pet.until('lifted_loop');
  await pet.deliver('pemo://pet-drag-motion', { phase: 'moving', vx: 120, vy: 0, railSliding: false });
  await pet.run(200);
  await pet.deliver('pemo://pet-drag-motion', { phase: 'landed', vx: 0, vy: 0, railSliding: false });
  await pet.until('idle_loop', 2000);
  const dragged = await pet.history();
  check(same(dragged.slice(0, 2), ['lifted_start', 'lifted_loop']) && dragged.includes('land_bounce') && dragged.at(-1) === 'idle_loop',
    'host pet: drag started/moving/landed shows lifted_start, lifted_loop, then land_bounce', dragged.join(' → '));

  await pet.forgetCalls();
  await pet.deliver('pemo://pet-drag-ended', null);
  await pet.run(500);
  await pet.click(...BODY);
  const early = await pet.invoked('toggle_optimizer_window_from_pet');
  await pet.run(30);
  await pet.click(...BODY);
  const late = await pet.invoked('toggle_optimizer_window_from_pet');
  check(early.length === 0 && late.length === 1, 'host pet: a click 500 ms after a drag ends invokes nothing, 530 ms after it toggles the panel',
    `${early.length} then ${late.length}`);

  // Alt-click and right-click pat a zone; Shift-right-click opens the quick menu.
  await pet.run(600);
  await pet.forgetCalls();
  await pet.click(...HEAD, { modifiers: ['Alt'] });
  await pet.run(300);
  await pet.click(60, 150, { button: 'right' });
  await pet.click(...BODY, { button: 'right', modifiers: ['Shift'] });
  const pats = await pet.invoked('trigger_pet_pat_interaction');
  const menus = await pet.invoked('popup_pet_quick_menu');
  const toggles = await pet.invoked('toggle_optimizer_window_from_pet');
  check(same(pats, [{ zone: 'head' }, { zone: 'tail' }]) && menus.length === 1 && toggles.length === 0,
    'host pet: Alt-click pats the head, right-click the tail, Shift-right-click pops the quick menu', JSON.stringify({ pats, menus, toggles }));

  // The back end reports a head pat twice; within 55 ms the second changes nothing.
  await pet.run(3000);
  await pet.deliver('pemo://pet-touch-feedback', { zone: 'cheek', comboCount: 1, comboTriggered: false });
  await pet.run(40);
  await pet.deliver('pemo://pet-pat-feedback', null);
  const merged = await pet.look();
  await pet.run(20);
  await pet.deliver('pemo://pet-pat-feedback', null);
  const apart = await pet.look();
  check(merged.bubble === 'Mmph~ Don’t poke my cheeks! ✦' && apart.bubble === 'Hehe~ Click me anytime to optimize prompts ✦',
    'host pet: touch and pat feedback within 55 ms give one reaction, 60 ms apart two', `${merged.bubble} / ${apart.bubble}`);

  // A rail drag keeps her perched on the text box.
  await pet.run(3000);
  await pet.deliver('pemo://pet-drag-motion', { phase: 'started', vx: 0, vy: 0, railSliding: true });
  await pet.deliver('pemo://pet-drag-motion', { phase: 'moving', vx: 80, vy: 0, railSliding: true });
  const railing = await pet.until(['peeking_start', 'peeking_loop']);
  await pet.deliver('pemo://pet-drag-motion', { phase: 'landed', vx: 0, vy: 0, railSliding: true });
  await pet.run(600);
  const railed = await pet.look();
  check(railing && railed.wall === 'perched' && railed.clip.startsWith('peeking'), 'host pet: a rail drag stays perched', JSON.stringify(railed));
  await context.close();
}

export async function checkActivityAndStrolls(browser, origin, check, fakeHostScript) {
  const { context, tab, pet } = await openPet(browser, origin, fakeHostScript);
  // An ambient action (idle seconds in range, then the 52 s timer): a key strike stamped 600 ms ago
  // ends it at once but is not applied; a fresh one is.
  await pet.run(4000);
  await pet.stamped('pemo://activity-tick', { state: 'idle', idleSecs: 20, clipboardJustCopied: false, ewmaKpm: 0, sustainedTypingSecs: 0 });
  await tab.clock.fastForward(52_000);
  const grooming = await pet.until('groom_ear_single', 1000);
  await pet.stamped('pemo://key-strike', { hand: 'left', seq: 1, kpm: 200, state: 'typing' }, 600);
  await pet.run(300);
  const afterStale = await pet.look();
  await pet.stamped('pemo://key-strike', { hand: 'right', seq: 2, kpm: 200, state: 'typing' });
  const typing = await pet.until(['typing_start', 'typing_loop'], 1000);
  check(grooming && afterStale.clip === 'idle_loop' && typing, 'host pet: a key strike stamped 600 ms ago ends an ambient action but is not applied; a fresh one is',
    JSON.stringify({ grooming, afterStale, typing }));

  // A stroll walks; an idle tick keeps the walk on screen; "stopped" ends it.
  await pet.stamped('pemo://activity-tick', { state: 'idle', idleSecs: 20, clipboardJustCopied: false, ewmaKpm: 0, sustainedTypingSecs: 0 });
  await pet.until('idle_loop', 2000);
  await pet.history();
  await pet.deliver('pemo://pet-stroll', { phase: 'walking', dir: -1 });
  const walking = await pet.until('walk_loop');
  await pet.stamped('pemo://activity-tick', { state: 'idle', idleSecs: 21, clipboardJustCopied: false, ewmaKpm: 0, sustainedTypingSecs: 0 });
  await pet.run(800);
  const kept = (await pet.look()).clip;
  await pet.deliver('pemo://pet-stroll', { phase: 'stopped', dir: -1 });
  const stopped = await pet.until('idle_loop', 2000);
  check(walking && kept === 'walk_loop' && stopped, 'host pet: an idle tick during a stroll keeps walking, "stopped" ends it', `${kept} ${(await pet.history()).join(',')}`);

  // Ambient actions need the last tick's idle seconds within 14..84.
  const AMBIENTS = ['groom_ear_single', 'stretch_break_single', 'sip_cocoa_single'];
  const rows = [[13, false], [14, true], [84, true], [85, false]];
  const seen = [];
  for (const [idleSecs] of rows) {
    await pet.run(3000);
    await pet.stamped('pemo://activity-tick', { state: 'idle', idleSecs, clipboardJustCopied: false, ewmaKpm: 0, sustainedTypingSecs: 0 });
    await pet.until('idle_loop', 2000);
    await tab.clock.fastForward(52_000);
    seen.push(await pet.until(AMBIENTS, 1000));
  }
  check(same(seen, rows.map(([, on]) => on)), 'host pet: ambient actions only with idle seconds 14..84', JSON.stringify(seen));

  // Waking from sleepy: "bubble_pop", then wake_blink 16 ms later.
  await pet.stamped('pemo://activity-tick', { state: 'sleepy', idleSecs: 300, clipboardJustCopied: false, ewmaKpm: 0, sustainedTypingSecs: 0 });
  await pet.until('sleepy_loop', 3000);
  await pet.forgetCalls();
  await pet.history();
  await pet.stamped('pemo://activity-tick', { state: 'idle', idleSecs: 0, clipboardJustCopied: false, ewmaKpm: 0, sustainedTypingSecs: 0 });
  const popped = await pet.invoked('play_interaction_sfx');
  await pet.run(10);
  const before = (await pet.history()).includes('sleepy_pop_wake_single');
  const woke = await pet.until('sleepy_pop_wake_single', 1500);
  check(same(popped, [{ cue: 'bubble_pop' }]) && !before && woke, 'host pet: waking from sleepy sends "bubble_pop", then wake_blink 16 ms later',
    JSON.stringify({ popped, before, woke }));
  await context.close();
}

const MAGIC = (phase, extra = {}) => ({ phase, bubbleText: `magic ${phase}`, canConfirmConsent: false, canTriggerCast: false, canUndo: false, message: '', ...extra });

// Each magic phase free and perched: the free character plays the row's motion, the perched one
// stays on the rim; the view's bubble stands above every other text.
export async function checkMagicRows(browser, origin, check, fakeHostScript) {
  const { context, tab, pet } = await openPet(browser, origin, fakeHostScript);
  await pet.run(4000);
  const rows = [
    ['casting', 'magic_cast_loop'],
    ['success_undoable', 'happy_loop'],
    ['clipboard_fallback', 'happy_loop'],
    ['suggest_ready', 'waiting_perk_loop'],
    ['awaiting_consent', 'waiting_perk_loop'],
    ['failed_recover', 'console_concern_single'],
  ];
  const wrong = [];
  for (const perched of [false, true]) {
    for (const [phase, clip] of rows) {
      await pet.deliver('pemo://magic-state', MAGIC('idle', { bubbleText: null }));
      await pet.stamped('pemo://activity-tick', { state: perched ? 'peeking' : 'idle', idleSecs: 0, clipboardJustCopied: false, ewmaKpm: 0, sustainedTypingSecs: 0 });
      await pet.until(perched ? 'peeking_loop' : 'idle_loop', 4000);
      await pet.deliver('pemo://magic-state', MAGIC(phase));
      const shown = perched ? (await pet.run(600), true) : await pet.until(clip, 2500);
      const look = await pet.look();
      const ok = shown && look.bubble === `magic ${phase}` && (perched ? look.clip.startsWith('peeking') && look.wall === 'perched' : look.clip === clip);
      if (!ok) wrong.push(`${perched ? 'perched' : 'free'} ${phase}: ${JSON.stringify(look)}`);
    }
  }
  // "idle" after a cast ends the cast at once.
  await pet.stamped('pemo://activity-tick', { state: 'idle', idleSecs: 0, clipboardJustCopied: false, ewmaKpm: 0, sustainedTypingSecs: 0 });
  await pet.deliver('pemo://magic-state', MAGIC('casting'));
  await pet.until('magic_cast_loop');
  await pet.deliver('pemo://magic-state', MAGIC('idle', { bubbleText: null }));
  const ended = await pet.until(['magic_cast_end', 'idle_loop'], 1500);
  check(wrong.length === 0 && ended, 'host pet: every magic phase, free and perched, and "idle" ending a cast', wrong.join(' | '));

  // The magic bubble is a button: undo when it can, else cast; a failure is logged, not thrown.
  const warnings = [];
  tab.on('console', (m) => m.type() === 'warning' && warnings.push(m.text()));
  const clicks = [];
  for (const view of [MAGIC('success_undoable', { canUndo: true, canTriggerCast: true }), MAGIC('suggest_ready', { canTriggerCast: true }), MAGIC('awaiting_consent', { canConfirmConsent: true })]) {
    await pet.deliver('pemo://magic-state', view);
    await pet.forgetCalls();
    await tab.locator('.pemo-bubble').click();
    await tab.waitForTimeout(300);
    clicks.push((await tab.evaluate(() => window.__PEMO_FAKE__.calls.map((c) => c.command))).join(','));
  }
  await tab.evaluate(() => window.__PEMO_FAKE__.setAnswer('trigger_magic_optimize_now', { reject: 'no target' }));
  await tab.locator('.pemo-bubble').click();
  await pet.run(50);
  check(same(clicks, ['undo_last_magic_optimization', 'trigger_magic_optimize_now', 'trigger_magic_optimize_now']) && warnings.some((w) => w.startsWith('[magic] bubble action failed:')),
    'host pet: the magic bubble undoes or casts, and logs a failed action', JSON.stringify({ clicks, warnings }));
  await context.close();
}

// The agent table, free and perched, and "waiting" while thinking keeps the thinking motion.
export async function checkAgentRows(browser, origin, check, fakeHostScript) {
  const { context, tab, pet } = await openPet(browser, origin, fakeHostScript);
  await pet.run(4000);
  const rows = [
    ['thinking', 'thinking_loop', '✦ Claude：reading files'],
    ['done', 'happy_loop', '✦ Claude：reading files'],
    ['error', 'console_concern_single', '✦ Claude：reading files'],
    ['waiting', 'waiting_perk_loop', '✦ Claude：reading files'],
  ];
  const wrong = [];
  for (const perched of [false, true]) {
    for (const [status, clip, bubble] of rows) {
      await pet.deliver('pemo://agent-status', { status: 'idle', agent: null, message: null });
      await pet.stamped('pemo://activity-tick', { state: perched ? 'peeking' : 'idle', idleSecs: 0, clipboardJustCopied: false, ewmaKpm: 0, sustainedTypingSecs: 0 });
      await pet.until(perched ? 'peeking_loop' : 'idle_loop', 4000);
      await pet.deliver('pemo://agent-status', { status, agent: 'Claude', message: 'reading files' });
      const shown = perched ? (await pet.run(600), true) : await pet.until(clip, 2500);
      const look = await pet.look();
      if (!(shown && look.bubble === bubble && (perched ? look.clip.startsWith('peeking') : look.clip === clip))) wrong.push(`${perched ? 'perched' : 'free'} ${status}: ${JSON.stringify(look)}`);
    }
  }
  await pet.deliver('pemo://agent-status', { status: 'idle', agent: null, message: null });
  await pet.stamped('pemo://activity-tick', { state: 'idle', idleSecs: 0, clipboardJustCopied: false, ewmaKpm: 0, sustainedTypingSecs: 0 });
  await pet.until('idle_loop', 3000);
  await pet.deliver('pemo://agent-status', { status: 'thinking', agent: 'Claude', message: null });
  await pet.until('thinking_loop');
  await pet.deliver('pemo://agent-status', { status: 'waiting', agent: 'Claude', message: null });
  await pet.run(1000);
  const waiting = await pet.look();
  // Text from outside is text: markup in a message stays characters on the bubble.
  await pet.deliver('pemo://agent-status', { status: 'done', agent: '<b>x</b>', message: '<img src=x onerror=alert(1)>' });
  const markup = await pet.look();
  const elements = await tab.evaluate(() => document.querySelectorAll('.pemo-bubble *').length);
  check(wrong.length === 0 && waiting.clip === 'thinking_loop' && waiting.bubble === '✦ Claude awaits confirmation~' && markup.bubble === '✦ <b>x</b>：<img src=x onerror=alert(1)>' && elements === 0,
    'host pet: the agent table free and perched; "waiting" during thinking changes only the bubble; texts stay text',
    [...wrong, JSON.stringify(waiting), JSON.stringify(markup)].join(' | '));
  await context.close();
}

// Greetings under the clock: 09:59 greets, 10:00 does not, once per day and slot.
export async function checkGreetings(browser, origin, check, fakeHostScript) {
  // The clock stands still from the page's start, so the first check comes exactly 11 s after it.
  const greetingsFrom = async (time) => {
    const context = await browser.newContext({ timezoneId: 'UTC', locale: 'en-US' });
    const tab = await context.newPage();
    await tab.clock.install({ time: new Date(new Date(time).getTime() - 60_000) });
    await tab.clock.pauseAt(new Date(time));
    await tab.addInitScript(petProbe);
    await tab.addInitScript(() => localStorage.setItem('pemo_locale_v1', 'en'));
    await tab.addInitScript({ content: fakeHostScript({ label: 'pet', answers: { get_magic_state: { resolve: null } } }) });
    await tab.goto(`${origin}/pet.html`);
    await tab.waitForFunction(() => window.__PEMO_FAKE__.readyCalls > 0, null, { timeout: 30000 });
    const bubbles = [];
    for (const ms of [11_000, 180_000]) {
      if (ms === 11_000) await tab.clock.runFor(10_990);
      else await tab.clock.fastForward(179_990);
      await tab.evaluate(() => window.__bubbles.splice(0));
      await tab.clock.runFor(100);
      bubbles.push((await tab.evaluate(() => window.__bubbles.splice(0))).filter(Boolean));
    }
    await context.close();
    return bubbles;
  };
  const morning = ['Good morning~ Ready for a great day together! ✦'];
  // First checks at 09:59:00 and 10:00:00.
  const at0959 = await greetingsFrom('2026-03-02T09:58:49Z');
  const at1000 = await greetingsFrom('2026-03-02T09:59:49Z');
  const early = await greetingsFrom('2026-03-02T07:00:00Z');
  check(same(at0959, [morning, []]) && same(at1000, [[], []]) && same(early, [morning, []]),
    'host pet: the morning greeting fires at 09:59, not at 10:00, once per day', JSON.stringify({ at0959, at1000, early }));
}

// The back end's companion samples: on the rim she takes the engine's wall pose and speaks (the
// page's random source is pinned low, so every chance to speak is taken).
export async function checkCompanionSamples(browser, origin, check, fakeHostScript) {
  const { context, tab, pet } = await openPet(browser, origin, fakeHostScript, { random: 0.01 });
  await pet.run(4000);
  await pet.stamped('pemo://activity-tick', { state: 'peeking', idleSecs: 0, clipboardJustCopied: false, ewmaKpm: 0, sustainedTypingSecs: 0 });
  const looks = [];
  for (let seq = 1; seq <= 12; seq++) {
    await tab.evaluate((n) => window.__PEMO_FAKE__.deliver('pemo://companion-sample', {
      sample: { seq: n, count: n > 4 ? 3 : 0, elapsedMs: 250, idleMs: n > 4 ? 40 : 3000, perched: true, targetChanged: n === 1, enabled: true },
      observedAtMs: Date.now(),
    }), seq);
    await pet.run(250);
    looks.push(await pet.look());
  }
  const spoke = looks.find((l) => l.bubble);
  const last = looks.at(-1);
  check(looks.every((l) => l.wall === 'perched') && !!spoke && looks.some((l) => l.emotion === 'focused') && /^peeking/.test(last.clip),
    'host pet: companion samples on the rim keep her perched in the engine\'s pose, with its emotion and a line', JSON.stringify(looks.map((l) => [l.clip, l.bubble, l.emotion])));
  await context.close();
}

// The back end's own payloads (stamps moved to the page's clock): every field the page reads is
// where the page looks for it.
export async function checkGoldenPayloads(browser, origin, check, fakeHostScript) {
  const { context, pet } = await openPet(browser, origin, fakeHostScript);
  await pet.run(4000);
  const seen = {};
  const fresh = (name) => ({ ...golden(name), observedAtMs: undefined });
  await pet.stamped('pemo://key-strike', fresh('key-strike.right'));
  await pet.run(300);
  seen.strikePerches = (await pet.look()).wall;
  await pet.deliver('pemo://companion-persona-switched', golden('companion-persona-switched.tempo'));
  seen.persona = (await pet.look()).bubble;
  await pet.deliver('pemo://companion-interrupt', golden('companion-interrupt.drag'));
  await pet.run(100);
  seen.interruptLeaves = (await pet.look()).wall;
  await pet.deliver('pemo://pet-gaze', golden('pet-gaze.half-unknown'));
  await pet.run(3000);
  await pet.deliver('pemo://pet-touch-feedback', golden('pet-touch-feedback.cheek-combo'));
  seen.combo = (await pet.look()).bubble;
  await pet.run(3000);
  await pet.deliver('pemo://pet-drag-motion', golden('pet-drag-motion.started'));
  seen.lifted = await pet.until('lifted_loop');
  await pet.deliver('pemo://pet-drag-motion', golden('pet-drag-motion.moving'));
  await pet.run(300);
  seen.railPerches = (await pet.look()).wall;
  const want = { strikePerches: 'perched', persona: '✦ 慢慢来', interruptLeaves: 'offWall', combo: 'Yay~ Triple-pat combo! Starlight confetti burst ✦', lifted: true, railPerches: 'perched' };
  check(same(seen, want), 'host pet: the back end\'s golden payloads reach the fields the page reads', JSON.stringify(seen));
  await context.close();
}

export async function checkPlainBrowser(browser, origin, check, fakeHostScript) {
  const { context, tab, pet } = await openPet(browser, origin, fakeHostScript, { host: false });
  const sent = () => tab.evaluate(() => window.__busSent.splice(0));
  await pet.run(4000);
  await sent();
  await pet.click(...BODY);
  await pet.run(300);
  const one = await sent();
  await pet.click(...BODY, { button: 'right', modifiers: ['Shift'] });
  await pet.run(300);
  const menu = await sent();
  check(same(one, ['OPTIMIZER_TOGGLE']) && same(menu, ['OPEN_COMPANION_SETTINGS', 'OPTIMIZER_TOGGLE']),
    'plain pet: one click sends one OPTIMIZER_TOGGLE; Shift-right-click sends OPEN_COMPANION_SETTINGS then OPTIMIZER_TOGGLE', JSON.stringify({ one, menu }));

  // Pats counted by the page: the third within 4.5 s is a combo, the next three within 8 s are not.
  await pet.run(3000);
  const bubbles = [];
  const clips = [];
  for (let i = 0; i < 6; i++) {
    await pet.click(...HEAD, { modifiers: ['Alt'] });
    clips.push(await pet.until(['pat_single', 'combo_cheer_single'], 1000) && (await pet.look()).clip);
    bubbles.push((await pet.look()).bubble);
    await pet.run(1000);
    await pet.until('idle_loop', 1000);
  }
  const combo = 'Yay~ Triple-pat combo! Starlight confetti burst ✦';
  const pat = 'Hehe~ Click me anytime to optimize prompts ✦';
  check(same(bubbles, [pat, pat, combo, pat, pat, pat]) && same(clips, ['pat_single', 'pat_single', 'combo_cheer_single', 'pat_single', 'pat_single', 'pat_single']),
    'plain pet: the third pat within 4.5 s is a combo, the next three within 8 s are plain pats', JSON.stringify({ bubbles, clips }));

  // The panel's progress on the page bus.
  await pet.run(4000);
  await pet.bus({ type: 'OPTIMIZER_THINKING_START', activeExpert: 'copywriter' });
  const thinking = await pet.until('thinking_loop');
  const thinkingBubble = (await pet.look()).bubble;
  await pet.bus({ type: 'OPTIMIZER_DONE', activeExpert: 'copywriter' });
  const happy = await pet.until('happy_loop');
  const doneBubble = (await pet.look()).bubble;
  check(thinking && thinkingBubble === '✦ Optimizing prompt…' && happy && doneBubble === '✦ Prompt ready!',
    'plain pet: OPTIMIZER_THINKING_START then OPTIMIZER_DONE play thinking, then happy, with their bubbles', JSON.stringify({ thinking, thinkingBubble, happy, doneBubble }));
  await context.close();
}
