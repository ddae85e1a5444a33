// The panel's own labels read whole: no toolbar button, chip or pill label breaks onto a second
// line or is cut off, at the window's default size and at its smallest, in both languages. On
// the optimizer page under the fake host, with text in the prompt box so every button shows.

// The optimizer window's default and smallest sizes (the window definitions of the program).
const SIZES = [
  { name: 'default size', width: 412, height: 480 },
  { name: 'smallest size', width: 340, height: 280 },
];
const LABELS = [
  '.pemo-input-toolbar button',
  '.pemo-input-toolbar .pemo-model-tag',
  '.pemo-role-pill',
  '.pemo-header button',
  '.pemo-version-pill',
].join(', ');

// Each visible label: whether its text spans more than one line box, and whether it is cut (its
// content wider or taller than its box, or its text reaching past the box's edges).
function measureLabels(selector) {
  return [...document.querySelectorAll(selector)]
    .filter((e) => e.getClientRects().length > 0 && e.textContent.trim() !== '')
    .map((e) => {
      const box = e.getBoundingClientRect();
      const range = document.createRange();
      range.selectNodeContents(e);
      const lines = new Set([...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top + r.height / 2)));
      const text = range.getBoundingClientRect();
      const cut = e.scrollWidth > e.clientWidth + 1 || e.scrollHeight > e.clientHeight + 1 || text.left < box.left - 1 || text.right > box.right + 1;
      return { text: e.textContent.trim(), lines: lines.size, cut, width: Math.round(box.width) };
    });
}

export async function checkPanelLabelsFit(browser, origin, check, fakeHostScript) {
  const preferences = { existsOnDisk: true, preferences: { onboarding: { status: 'completed', completedVersion: '2.1.7', updatedAtMs: 1 } } };
  for (const locale of ['zh-CN', 'en']) {
    for (const size of SIZES) {
      const context = await browser.newContext({ viewport: { width: size.width, height: size.height } });
      const tab = await context.newPage();
      try {
        await tab.addInitScript({ content: fakeHostScript({ label: 'optimizer', answers: { get_user_preferences: { resolve: preferences } } }) });
        await tab.goto(`${origin}/optimizer.html`, { waitUntil: 'networkidle' });
        await tab.waitForSelector('.pemo-input-card');
        if (locale === 'en') await tab.click('.pemo-header .pemo-lang-btn');
        await tab.fill('.pemo-input-card textarea', 'plan a 3 day trip');
        const labels = await tab.evaluate(measureLabels, LABELS);
        const broken = labels.filter((l) => l.lines !== 1 || l.cut);
        check(labels.length >= 8 && broken.length === 0, `${locale}, ${size.name}: the panel's toolbar, chip and pill labels read whole`,
          JSON.stringify(broken.length > 0 ? broken : labels));
      } finally {
        await context.close();
      }
    }
  }
}
