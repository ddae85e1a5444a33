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
    const header = await tab.evaluate(() => document.querySelector('.pemo-panel-header h1')?.textContent?.trim() ?? '');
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

export async function checkGuideInBrowser(browser, origin, check) {
  await checkFirstRunGuide(browser, origin, check);
}
