// The workbench in a plain browser under the page's fake clock, in English: the motion buttons,
// the state the page's own typing and scrolling give, what must not count as activity, the skin
// chips reaching an open pet tab, the touch-zone outline, and what the page and the sheet hold.
const FLUSH_MS = 225;

const MOTION_LABELS = [
  'Chin-Rest Watch', 'Input Perch', 'Lifted Dangle', 'Desktop Stroll', 'Edge Peek', 'Eureka Nod', 'Head Pat', 'Cheek Poke',
  'Tail Hug', 'Dizzy Swirl', 'Combo Star Cheer', 'Bubble-Pop Wake', 'Note Rhythm', 'Flow Dance', 'Wink Cooldown',
  'Double Chin-Cup', 'Ear Fidget', 'Warm Mug Nap', 'Generating', 'Magic Cast', 'Happy Done', 'Paw Wave', 'Desk Stretch',
  'Cocoa Sip', 'Ear Grooming', 'Waiting for You', 'A Little Worried',
];

const statePill = (tab) => tab.locator('[data-testid="workbench-state"]').textContent();
// React renders a sample's outcome a moment after the fake clock delivered it.
const pillShows = (tab, text) =>
  tab
    .waitForFunction((t) => document.querySelector('[data-testid="workbench-state"]')?.textContent === t, text, { timeout: 3_000, polling: 50 })
    .then(() => true, () => false);

async function openWorkbench(context, origin, problems, requests) {
  const tab = await context.newPage();
  tab.on('console', (m) => m.type() === 'error' && problems.push(m.text()));
  tab.on('pageerror', (e) => problems.push(String(e)));
  tab.on('request', (r) => requests.push(new URL(r.url()).pathname));
  await tab.addInitScript(() => localStorage.setItem('pemo_locale_v1', 'en'));
  await tab.clock.install();
  await tab.goto(`${origin}/`, { waitUntil: 'networkidle' });
  await tab.waitForSelector('[data-workbench-character]');
  await tab.bringToFront();
  return tab;
}

// Keys in flush-sized steps of page time, typed wherever the focus is.
async function typeFor(tab, ms, keysPerFlush = 1) {
  for (let ran = 0; ran < ms; ran += FLUSH_MS) {
    for (let k = 0; k < keysPerFlush; k += 1) await tab.keyboard.press('KeyA');
    await tab.clock.runFor(FLUSH_MS);
  }
}

async function checkMotions(tab, check) {
  const labels = await tab.locator('[data-motion]').allTextContents();
  check(JSON.stringify(labels) === JSON.stringify(MOTION_LABELS), 'workbench: the 27 motion buttons carry their labels in order', labels.join(' | '));
  await tab.locator('body').click({ position: { x: 5, y: 5 } });
  await typeFor(tab, 12_300);
  check(await pillShows(tab, 'State: Flow Dance'), 'workbench: 12 s of typing shows the flow dance', await statePill(tab));
}

async function checkWheel(tab, check) {
  // The dance settles (5 s in it, 1 s without keys), cools down 1.45 s, then idles 1.5 s.
  await tab.clock.runFor(9_000);
  await tab.mouse.move(700, 500);
  await tab.mouse.wheel(0, 120);
  await tab.clock.runFor(FLUSH_MS);
  check(await pillShows(tab, 'State: Double Chin-Cup'), 'workbench: a wheel turn after a quiet moment shows browsing', await statePill(tab));
  await tab.clock.runFor(6_000);
}

// Typing into a password field or into the scene preview leaves the character alone.
async function checkIgnoredTyping(tab, check) {
  await tab.evaluate(() => {
    const preview = document.createElement('div');
    preview.setAttribute('data-companion-preview', '');
    preview.innerHTML = '<textarea id="rehearse"></textarea><input id="secret" type="password">';
    document.body.append(preview);
  });
  const idle = 'State: Chin-Rest Watch';
  const before = await statePill(tab);
  for (const [field, name] of [['#rehearse', 'inside data-companion-preview'], ['#secret', 'in a password field']]) {
    await tab.focus(field);
    await typeFor(tab, 1_500);
    check(before === idle && (await statePill(tab)) === idle, `workbench: typing ${name} changes nothing`, `${before} → ${await statePill(tab)}`);
  }
  await tab.evaluate(() => document.querySelector('[data-companion-preview]').remove());
}

async function checkHitbox(tab, check) {
  const before = await tab.locator('.pemo-hitbox').count();
  await tab.locator('[data-workbench-switch="hitbox"]').click();
  await tab.clock.runFor(50);
  const border = await tab.locator('.pemo-hitbox').evaluate((el) => getComputedStyle(el).borderTopStyle).catch(() => 'none');
  check(before === 0 && border === 'dashed', 'workbench: the touch-zone switch draws the outline', `${before} / ${border}`);
}

async function checkSkinChip(context, tab, origin, requests, check) {
  const pet = await context.newPage();
  await pet.goto(`${origin}/pet.html`, { waitUntil: 'networkidle' });
  await tab.bringToFront();
  requests.length = 0;
  await tab.locator('[data-skin-chip="qingci"]').click();
  await tab.clock.runFor(500);
  const stored = await tab.evaluate(() => localStorage.getItem('pemo_pet_skin_v1'));
  const followed = await pet
    .waitForFunction(() => document.querySelector('.pemo-pet-stage')?.getAttribute('data-skin') === 'qingci', null, { timeout: 10_000 })
    .then(() => true, () => false);
  const sheets = requests.filter((p) => p.startsWith('/sprites/') && p !== '/sprites/companion_faces.webp');
  check(stored === 'qingci' && (await tab.locator('[data-skin-chip="qingci"]').getAttribute('aria-pressed')) === 'true',
    'workbench: a skin chip stores the skin and shows it chosen', String(stored));
  check(sheets.length > 0 && sheets.every((p) => p.startsWith('/sprites/skins/qingci/')), 'workbench: the chosen skin\'s sheets load from its folder', sheets.join(','));
  check(followed, 'workbench: an open pet tab follows the chosen skin');
  await pet.close();
}

async function checkStyles(browser, origin, check) {
  const context = await browser.newContext();
  const tab = await context.newPage();
  await tab.goto(`${origin}/pet.html`, { waitUntil: 'networkidle' });
  const pet = await tab.evaluate(() => ['html', 'body', '#root'].map((s) => getComputedStyle(document.querySelector(s)).backgroundColor));
  check(pet.every((c) => c === 'rgba(0, 0, 0, 0)'), 'style sheet: pet.html\'s html, body and root are transparent', pet.join(','));
  await tab.goto(`${origin}/`, { waitUntil: 'networkidle' });
  await tab.waitForSelector('.pemo-glass-panel');
  const width = await tab.locator('.pemo-glass-panel').evaluate((el) => el.getBoundingClientRect().width);
  check(width === 396, 'style sheet: the workbench panel is 396 px wide', String(width));
  const outlines = await tab.evaluate(() => {
    const box = document.createElement('div');
    box.className = 'pemo-scene-preview';
    box.innerHTML = '<button id="inside">x</button><select id="pick"><option>a</option></select>';
    const outside = document.createElement('button');
    outside.id = 'outside';
    document.body.append(box, outside);
    const outlineOf = (id) => {
      document.getElementById(id).focus();
      const style = getComputedStyle(document.getElementById(id));
      return `${style.outlineStyle} ${style.outlineWidth} ${style.outlineColor} ${style.outlineOffset}`;
    };
    return { inside: outlineOf('inside'), pick: outlineOf('pick'), outside: outlineOf('outside') };
  });
  const ring = 'solid 2px rgb(3, 105, 161) 1px';
  check(outlines.inside === ring && outlines.pick === ring && outlines.outside.startsWith('none'),
    'style sheet: focus outlines only inside the scene preview', JSON.stringify(outlines));
  const css = await tab.evaluate(async () => (await fetch(document.querySelector('link[rel=stylesheet]').href)).text());
  const keyframes = css.match(/@keyframes/g)?.length ?? 0;
  check(keyframes === 1 && !css.includes('@media'), 'style sheet: one keyframes rule and no media query', `${keyframes} keyframes`);
  await context.close();
}

// The scene rehearsal mounted alone on its test page, laid out by the one sheet.
async function checkPreviewPage(browser, origin, check) {
  const context = await browser.newContext();
  const tab = await context.newPage();
  const problems = [];
  tab.on('pageerror', (e) => problems.push(String(e)));
  await tab.goto(`${origin}/stage/preview.html`, { waitUntil: 'networkidle' });
  const shown = await tab.waitForSelector('.pemo-preview-line', { timeout: 10_000 }).then(() => true, () => false);
  const look = await tab.evaluate(() => {
    const figure = document.querySelector('.pemo-preview-figure');
    const ledge = getComputedStyle(figure, '::after');
    return {
      state: figure.dataset.previewState,
      height: figure.getBoundingClientRect().height,
      ledge: `${ledge.content} ${ledge.height} ${ledge.backgroundColor}`,
      scaled: getComputedStyle(document.querySelector('.pemo-preview-scale')).transform,
      canvas: document.querySelector('.pemo-preview-scale canvas') !== null,
    };
  });
  check(shown && problems.length === 0 && look.canvas && look.state === 'ready' && look.height === 114,
    'scene rehearsal: mounts alone and opens perched on its 114 px figure', JSON.stringify({ shown, problems, look }));
  check(look.ledge === '"" 4px rgb(214, 226, 228)' && look.scaled.startsWith('matrix(0.7, 0, 0, 0.7'),
    'scene rehearsal: a perched take sits on the ledge at 0.7', JSON.stringify(look));
  await tab.selectOption('.pemo-preview-controls select >> nth=0', 'leave');
  const offWall = await tab.evaluate(() => ({
    state: document.querySelector('.pemo-preview-figure').dataset.previewState,
    ledge: getComputedStyle(document.querySelector('.pemo-preview-figure'), '::after').content,
    scaled: getComputedStyle(document.querySelector('.pemo-preview-scale')).transform,
  }));
  check(offWall.state === 'offWall' && offWall.ledge === 'none' && offWall.scaled.startsWith('matrix(0.59, 0, 0, 0.59'),
    'scene rehearsal: an off-wall take has no ledge and is scaled 0.59', JSON.stringify(offWall));
  await context.close();
}

export async function checkWorkbench(browser, origin, check, framework) {
  const context = await browser.newContext();
  const problems = [];
  const requests = [];
  const tab = await openWorkbench(context, origin, problems, requests);
  await checkMotions(tab, check);
  await checkWheel(tab, check);
  await checkIgnoredTyping(tab, check);
  await checkHitbox(tab, check);
  const early = [...requests];
  await checkSkinChip(context, tab, origin, requests, check);
  const seen = [...early, ...requests].filter((p) => framework.test(p));
  check(seen.length === 0, 'workbench: no framework module is requested', seen.join(','));
  check(problems.length === 0, 'workbench: no console error', problems.join(' | '));
  await context.close();
  await checkStyles(browser, origin, check);
  await checkPreviewPage(browser, origin, check);
}
