// Short labels that must read in one piece at the window's width, in both languages: the volume
// slider's label beside a long card title and the accessibility badge beside a long note, in the
// first-run guide and in the settings, and the role bar's label beside a long matched role; the
// input toolbar, which must stay inside its card; the prompt box, which grows with its lines; and
// the pack manager, which opens at its top. On the optimizer page under the fake host.

const LINE_SLACK_PX = 4;

// Whether every element matching `selector` is one line high (its text is not broken).
function onOneLine(tab, selector) {
  return tab.evaluate(
    ([sel, slack]) =>
      [...document.querySelectorAll(sel)].map((e) => {
        const height = e.getBoundingClientRect().height;
        const line = parseFloat(getComputedStyle(e).lineHeight) || parseFloat(getComputedStyle(e).fontSize) * 1.6;
        return { text: e.textContent.trim(), oneLine: height > 0 && height <= line + slack, height: Math.round(height) };
      }),
    [selector, LINE_SLACK_PX],
  );
}

function checkOneLine(check, found, name) {
  check(found.length > 0 && found.every((f) => f.oneLine), name, JSON.stringify(found));
}

export async function checkLabelsOnOneLine(browser, origin, check, fakeHostScript) {
  const perch = { autoPerchEnabled: true, accessibilityTrusted: true, currentlyPerched: false };
  for (const locale of ['zh-CN', 'en']) {
    const context = await browser.newContext({ viewport: { width: 412, height: 700 } });
    const tab = await context.newPage();
    try {
      // A first start without a key: the guide opens.
      const preferences = { existsOnDisk: true, preferences: { onboarding: { status: 'pending' } } };
      await tab.addInitScript({
        content: fakeHostScript({ label: 'optimizer', answers: { get_user_preferences: { resolve: preferences }, get_perch_settings: { resolve: perch } } }),
      });
      await tab.goto(`${origin}/optimizer.html`, { waitUntil: 'networkidle' });
      await tab.waitForSelector('.pemo-onboarding-shell');
      if (locale === 'en') await tab.click('.pemo-header .pemo-lang-btn');
      await tab.locator('.pemo-onboarding-dot').nth(1).click();
      checkOneLine(check, await onOneLine(tab, '[data-step="2"] .pemo-header-volume > .pemo-sub-heading'), `${locale}: the guide's volume label stays on one line`);
      await tab.locator('.pemo-onboarding-dot').nth(2).click();
      await tab.waitForSelector('[data-step="3"] .pemo-ax-ok-badge');
      checkOneLine(check, await onOneLine(tab, '[data-step="3"] .pemo-ax-ok-badge'), `${locale}: the guide's accessibility badges stay on one line`);
      await tab.click('.pemo-onboarding-skip');
      await tab.waitForSelector('.pemo-input-card');
      checkOneLine(check, await onOneLine(tab, '.pemo-role-meta-row > .pemo-section-label'), `${locale}: the role bar's label stays on one line`);
      const toolbar = await tab.evaluate(() => {
        const card = document.querySelector('.pemo-input-card').getBoundingClientRect();
        const right = Math.max(...[...document.querySelectorAll('.pemo-input-toolbar *')].map((e) => e.getBoundingClientRect().right));
        return { card: Math.round(card.right), right: Math.round(right) };
      });
      check(toolbar.right <= toolbar.card, `${locale}: the input toolbar stays inside its card`, JSON.stringify(toolbar));
      // The prompt box grows with its text: three lines show as three lines, none hidden.
      await tab.fill('.pemo-input-card textarea', 'one\ntwo\nthree');
      const box = await tab.evaluate(() => {
        const area = document.querySelector('.pemo-input-card textarea');
        return { height: area.clientHeight, needed: area.scrollHeight, line: parseFloat(getComputedStyle(area).lineHeight) };
      });
      check(box.height >= 3 * box.line - 1 && box.needed <= box.height, `${locale}: the prompt box grows to show three lines`, JSON.stringify(box));
      await tab.click('.pemo-header-actions > button:nth-last-child(3)');
      await tab.click('.pemo-settings-nav-pill[data-tab="sound"]');
      checkOneLine(check, await onOneLine(tab, '.pemo-header-volume > .pemo-sub-heading'), `${locale}: the settings' volume label stays on one line`);
      await tab.click('.pemo-settings-nav-pill[data-tab="pet"]');
      await tab.locator('.pemo-pack-entry-bar').scrollIntoViewIfNeeded();
      await tab.click('.pemo-pack-entry-bar');
      const manager = await tab.evaluate(() => {
        const top = document.querySelector('.pemo-pack-manager').getBoundingClientRect().top;
        const view = document.querySelector('.pemo-settings-scroll').getBoundingClientRect();
        return { top: Math.round(top), viewTop: Math.round(view.top), viewBottom: Math.round(view.bottom) };
      });
      check(manager.top >= manager.viewTop && manager.top < manager.viewBottom, `${locale}: the pack manager opens at its top`, JSON.stringify(manager));
      await tab.click('.pemo-settings-nav-pill[data-tab="system"]');
      await tab.waitForSelector('.pemo-ax-ok-badge');
      checkOneLine(check, await onOneLine(tab, '.pemo-ax-ok-badge'), `${locale}: the settings' accessibility badge stays on one line`);
    } finally {
      await context.close();
    }
  }
}
