// The optimizer window's shell as a page: the plain-browser preview (sized panel, eight grips,
// close heard by another tab) and host mode under the fake IPC in a window of the minimum height.
const panelHeight = (tab) => tab.evaluate(() => document.querySelector('.pemo-glass-panel').getBoundingClientRect().height);

export async function checkOptimizerShell(browser, origin, check, fakeHostScript) {
  const context = await browser.newContext({ viewport: { width: 412, height: 480 } });
  const [shell, other] = [await context.newPage(), await context.newPage()];
  await shell.goto(`${origin}/optimizer.html`, { waitUntil: 'networkidle' });
  await other.goto(`${origin}/`, { waitUntil: 'networkidle' });
  await other.evaluate(() => {
    window.__heard = [];
    new BroadcastChannel('pemo-desk-buddy-bus').onmessage = (e) => window.__heard.push(e.data);
  });
  const page = await shell.evaluate(() => ({
    viewport: document.querySelector('#root > .pemo-optimizer-viewport')?.className,
    grips: [...document.querySelectorAll('.pemo-resize-zone')].map((z) => {
      const box = z.getBoundingClientRect();
      return `${z.className.split(' ')[1]}:${box.width}x${box.height}:${getComputedStyle(z).cursor}`;
    }),
  }));
  check(page.viewport === 'pemo-optimizer-viewport is-preview', 'optimizer.html in a plain browser is a preview viewport', String(page.viewport));
  check(
    JSON.stringify(page.grips) ===
      JSON.stringify(['is-n:388x6:ns-resize', 'is-s:388x6:ns-resize', 'is-w:7x456:ew-resize', 'is-e:7x456:ew-resize',
        'is-nw:12x12:nwse-resize', 'is-ne:12x12:nesw-resize', 'is-sw:12x12:nesw-resize', 'is-se:16x16:nwse-resize']),
    'optimizer.html has eight grips on its edges and corners', page.grips.join(' '));
  const previewHeight = await panelHeight(shell);
  check(previewHeight > 0 && previewHeight <= 468, 'the preview panel is at most 468 px high', String(previewHeight));
  await shell.click('.pemo-header button[title="设置"]');
  const hubHeight = await panelHeight(shell);
  check(hubHeight <= 468, 'the preview panel with the settings open is at most 468 px high', String(hubHeight));
  await shell.click('.pemo-header button[title="收起窗口"]');
  const heard = await other.waitForFunction(() => window.__heard.some((m) => m.type === 'OPTIMIZER_CLOSED'), null, { timeout: 3000 }).then(() => true, () => false);
  check(heard, 'closing the preview is heard as OPTIMIZER_CLOSED in a second tab');
  await context.close();

  // Host mode at the window's minimum height, sized there by hand: the panel fills 280 − 12 px.
  const hostContext = await browser.newContext({ viewport: { width: 412, height: 280 } });
  const hostTab = await hostContext.newPage();
  // A user past the first-run guide: its opening would change the content height once more.
  const pastGuide = { existsOnDisk: true, preferences: { onboarding: { status: 'completed' } } };
  await hostTab.addInitScript({ content: fakeHostScript({ label: 'optimizer', answers: { get_user_preferences: { resolve: pastGuide } } }) });
  await hostTab.goto(`${origin}/optimizer.html`, { waitUntil: 'networkidle' });
  const hostPage = await hostTab.evaluate(() => ({
    viewport: document.querySelector('.pemo-optimizer-viewport')?.className,
    fits: window.__PEMO_FAKE__.calls.filter((c) => c.command === 'fit_optimizer_height').map((c) => c.args.height),
  }));
  check(hostPage.viewport === 'pemo-optimizer-viewport', 'host optimizer page has no preview class', String(hostPage.viewport));
  await hostTab.evaluate(() => window.__PEMO_FAKE__.deliver('pemo://optimizer-manual-height', true));
  await hostTab.waitForSelector('.pemo-optimizer-viewport.is-manually-sized');
  const hostHeight = await panelHeight(hostTab);
  check(hostHeight === 268, 'host panel in a window sized by hand to 280 px is 268 px high', String(hostHeight));
  check(hostPage.fits.length === 1 && hostPage.fits[0] >= 280, 'host optimizer page asks once for its content height', hostPage.fits.join(','));
  await hostContext.close();
}
