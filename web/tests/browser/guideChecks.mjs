// The first-run guide, the update rules and the pack manager in a plain browser, on the optimizer
// page as a new user meets them.
const MIRROR_KEY = 'pemo_user_prefs_mirror_v1';

const mirror = (tab) => tab.evaluate((key) => JSON.parse(localStorage.getItem(key) ?? 'null'), MIRROR_KEY);

// A fresh profile opens the guide; skipping on step 3 stores "skipped" with the page version and
// a reload leaves it closed.
async function checkFirstRunGuide(browser, origin, check) {
  const context = await browser.newContext();
  const tab = await context.newPage();
  try {
    await tab.goto(`${origin}/optimizer.html`, { waitUntil: 'networkidle' });
    const opened = await tab.waitForSelector('.pemo-onboarding-shell', { timeout: 5000 }).then(() => true, () => false);
    const header = await tab.evaluate(() => document.querySelector('.pemo-header h1')?.textContent?.trim() ?? '');
    check(opened && header === '欢迎遇见汀禾 · 首次快速设置', 'a fresh profile opens the first-run guide', `${opened} ${header}`);
    const note = await tab.evaluate(() => document.querySelector('.pemo-onboarding-security-note')?.textContent ?? '');
    check(note.includes('浏览器') && !/macOS|钥匙串/.test(note), 'the guide says where a browser keeps the key', note);
    await tab.locator('.pemo-onboarding-dot').nth(2).click();
    const tip = await tab.evaluate(() => document.querySelector('[data-step="3"] .pemo-onboarding-tip-box')?.textContent ?? '');
    check(tip.includes('Alt + S'), 'step 3 names the panel shortcut', tip);
    await tab.click('.pemo-onboarding-skip');
    const stored = (await mirror(tab))?.onboarding ?? null;
    check(stored?.status === 'skipped' && stored?.completedVersion === '1.8.0' && stored?.updatedAtMs > 0,
      'skipping on step 3 stores "skipped" and "1.8.0" in the preferences mirror', JSON.stringify(stored));
    check(await tab.isVisible('.pemo-input-card'), 'after skipping the panel shows its main view');
    await tab.reload({ waitUntil: 'networkidle' });
    await tab.waitForSelector('.pemo-input-card');
    await tab.waitForTimeout(300);
    check(!(await tab.isVisible('.pemo-onboarding-shell')), 'after a reload the guide stays closed');
  } finally {
    await context.close();
  }
}

const PAST_GUIDE = { onboarding: { status: 'completed', completedVersion: '1.8.0', updatedAtMs: 1 } };

// A page of a user past the first-run guide, with the settings open on one tab.
async function openSettingsTab(browser, origin, tab) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.addInitScript(([key, value]) => localStorage.getItem(key) ?? localStorage.setItem(key, value), [MIRROR_KEY, JSON.stringify(PAST_GUIDE)]);
  await page.goto(`${origin}/optimizer.html`, { waitUntil: 'networkidle' });
  await page.click('.pemo-header button[title="设置"]');
  await page.click(`.pemo-settings-nav-pill[data-tab="${tab}"]`);
  return { context, page };
}

// A plain browser has nothing to check against: the check says so and never claims the latest
// version; the mirror keeps only an HTTPS prefix.
async function checkUpdateRules(browser, origin, check) {
  const { context, page } = await openSettingsTab(browser, origin, 'system');
  try {
    await page.click('[data-block="updater"] > button.pemo-mini-btn');
    const message = await page.waitForSelector('[data-check-message]', { timeout: 5000 }).then((e) => e.textContent(), () => null);
    const footer = await page.textContent('.pemo-settings-footer-link');
    const body = await page.textContent('body');
    check(message === '浏览器预览无法安装更新，更新随桌面版提供。' && footer === message && !body.includes('当前已是最新版本'),
      'a check in a plain browser says updates come with the desktop app and never claims the latest version', `${message} / ${footer}`);
    const field = page.locator('[data-block="updater"] input.pemo-text-input');
    const apply = page.locator('[data-block="updater"] .pemo-shortcut-controls button');
    for (const [typed, kept] of [['http://mirror.example/pemo', ''], [' HTTPS://X ', 'HTTPS://X']]) {
      await field.fill(typed);
      await apply.click();
      const stored = (await mirror(page))?.customUpdateEndpoint;
      check((await field.inputValue()) === kept && stored === kept, `the update mirror ${JSON.stringify(typed)} is kept as ${JSON.stringify(kept)}`,
        `${await field.inputValue()} / ${stored}`);
    }
  } finally {
    await context.close();
  }
}

const OVERLAY_KEY = 'pemo.companion.overlay.v2';
const PACKS_KEY = 'pemo.companion.packs.v2';

// The pack manager from the Pet tab: pinned lines go first into the stored overlay, the export
// imports as a switched-on pack, and broken or oversize files get their texts.
async function checkPackManager(browser, origin, check) {
  const { context, page } = await openSettingsTab(browser, origin, 'pet');
  try {
    await page.click('.pemo-pack-entry-bar');
    await page.waitForSelector('.pemo-pack-manager');
    const stored = (key) => page.evaluate((k) => JSON.parse(localStorage.getItem(k) ?? 'null'), key);
    for (const line of ['先喝口水', '伸个懒腰再继续']) {
      await page.fill('.pemo-line-input', line);
      await page.press('.pemo-line-input', 'Enter');
      await page.waitForFunction((text) => document.querySelector('.pemo-line-input')?.value === '' && localStorage.getItem('pemo.companion.overlay.v2')?.includes(text), line);
    }
    const pinned = ((await stored(OVERLAY_KEY))?.pinnedLines ?? []).map((l) => l.text['zh-CN'] ?? l.text);
    check(JSON.stringify(pinned) === JSON.stringify(['伸个懒腰再继续', '先喝口水']), `the newest pinned line comes first in ${OVERLAY_KEY}`, JSON.stringify(pinned));

    const [download] = await Promise.all([page.waitForEvent('download'), page.click('.pemo-pack-export')]);
    check(download.suggestedFilename() === 'my_pemo_lines.pemopack.json', 'the export downloads my_pemo_lines.pemopack.json', download.suggestedFilename());
    const feedback = () => page.waitForSelector('.pemo-pack-feedback-text', { timeout: 5000 }).then((e) => e.textContent(), () => null);
    await page.setInputFiles('.pemo-pack-manager input[type="file"]', await download.path());
    const imported = await feedback();
    const files = ((await stored(PACKS_KEY)) ?? []).map((f) => f.filename);
    const active = (await stored(OVERLAY_KEY))?.activePackIds ?? [];
    check(imported === '已导入并启用「我的汀禾专属词包」（2 句）' && JSON.stringify(files) === '["pack.my_pemo_lines.pemopack.json"]' && JSON.stringify(active) === '["pack.my_pemo_lines"]',
      'importing the export stores pack.my_pemo_lines.pemopack.json and switches the pack on', `${imported} / ${files} / ${active}`);
    const card = await page.waitForSelector('[data-pack-id="pack.my_pemo_lines"].is-external.is-active', { timeout: 5000 }).then(() => true, () => false);
    check(card, 'the imported pack shows as an active imported card');

    for (const [name, buffer, text] of [
      ['broken.json', Buffer.from('{ nope'), '词包格式校验未通过：invalid JSON syntax'],
      ['huge.pemopack.json', Buffer.alloc(70_000, 0x20), '词包格式校验未通过：exceeds 64 KiB pack limit'],
    ]) {
      await page.click('.pemo-pack-feedback-clear');
      await page.setInputFiles('.pemo-pack-manager input[type="file"]', { name, mimeType: 'application/json', buffer });
      const shown = await feedback();
      check(shown === text, `importing ${name} says ${JSON.stringify(text)}`, String(shown));
    }
  } finally {
    await context.close();
  }
}

export async function checkGuideInBrowser(browser, origin, check) {
  await checkFirstRunGuide(browser, origin, check);
  await checkUpdateRules(browser, origin, check);
  await checkPackManager(browser, origin, check);
}
