// Nothing in the program's windows scrolls sideways: every view of the optimizer page (the panel,
// each settings tab, each step of the first-run guide) and the pet page fits its window at the
// sizes the program gives them, in both languages, and a sideways wheel turn over them shifts
// nothing. On the pages under the fake host, as inside the program.

// The optimizer window at its default size, its smallest, and the two mixed corners (the height
// follows the content between them, the user may size it down to the smallest).
const OPTIMIZER_SIZES = [
  { width: 412, height: 480 },
  { width: 340, height: 280 },
  { width: 340, height: 480 },
  { width: 412, height: 280 },
];
// The pet window is never resized: its logical size at every display scale.
const PET_SIZE = { width: 180, height: 220 };
const SETTINGS_TABS = ['all', 'sound', 'model', 'pet', 'system'];
const GUIDE_STEPS = [1, 2, 3];

// Every box that is wider inside than it shows: the page's own scroller and any element that
// clips or scrolls its overflow. A text cut with an ellipsis on purpose is not one of them.
function sidewaysOverflow() {
  const boxes = [document.scrollingElement, ...document.querySelectorAll('body, body *')];
  return boxes
    .filter((e) => {
      if (e === document.scrollingElement) return true;
      const style = getComputedStyle(e);
      return style.overflowX !== 'visible' && style.textOverflow !== 'ellipsis' && e.getClientRects().length > 0;
    })
    .filter((e) => e.scrollWidth > e.clientWidth)
    .map((e) => ({ box: e === document.scrollingElement ? 'document' : `${e.tagName.toLowerCase()}.${[...e.classList].join('.')}`, scrollWidth: e.scrollWidth, clientWidth: e.clientWidth }));
}

// Every element scrolled sideways at all (by the wheel, or by a focus that brought a child into view).
function shiftedSideways() {
  return [document.scrollingElement, ...document.querySelectorAll('body *')]
    .filter((e) => e.scrollLeft !== 0)
    .map((e) => `${e.tagName.toLowerCase()}.${[...e.classList].join('.')}: ${e.scrollLeft}`);
}

// One sideways wheel turn each way over the middle of the window, as a mouse's tilt wheel sends it.
async function wheelSideways(tab, size) {
  await tab.mouse.move(size.width / 2, size.height / 2);
  for (const deltaX of [120, -120, 120]) await tab.mouse.wheel(deltaX, 0);
  await tab.waitForTimeout(100);
}

async function expectFits(tab, check, size, name) {
  const wide = await tab.evaluate(sidewaysOverflow);
  check(wide.length === 0, `${name} at ${size.width} x ${size.height}: nothing is wider than its box`, JSON.stringify(wide));
  await wheelSideways(tab, size);
  const shifted = await tab.evaluate(shiftedSideways);
  check(shifted.length === 0, `${name} at ${size.width} x ${size.height}: a sideways wheel shifts nothing`, shifted.join(', '));
}

async function openOptimizer(browser, origin, fakeHostScript, size, locale, onboardingStatus) {
  const context = await browser.newContext({ viewport: size });
  const tab = await context.newPage();
  const preferences = { existsOnDisk: true, preferences: { onboarding: { status: onboardingStatus, completedVersion: null, updatedAtMs: 1 } } };
  const perch = { autoPerchEnabled: true, accessibilityTrusted: false, currentlyPerched: false };
  await tab.addInitScript({
    content: fakeHostScript({ label: 'optimizer', answers: { get_user_preferences: { resolve: preferences }, get_perch_settings: { resolve: perch } } }),
  });
  await tab.goto(`${origin}/optimizer.html`, { waitUntil: 'networkidle' });
  await tab.waitForSelector(onboardingStatus === 'pending' ? '.pemo-onboarding-shell' : '.pemo-input-card');
  if (locale === 'en') await tab.click('.pemo-header .pemo-lang-btn');
  return { context, tab };
}

async function checkPanelViews(browser, origin, check, fakeHostScript, size, locale) {
  const { context, tab } = await openOptimizer(browser, origin, fakeHostScript, size, locale, 'completed');
  try {
    // Text in the box shows every toolbar button; the custom-role drawer is the widest form.
    await tab.fill('.pemo-input-card textarea', 'plan a 3 day trip to the coast with a long unbroken word: Donaudampfschifffahrtsgesellschaft');
    await expectFits(tab, check, size, `${locale}, the panel`);
    await tab.click('.pemo-role-pill.is-add');
    await expectFits(tab, check, size, `${locale}, the custom-role drawer`);
    await tab.click('.pemo-header-actions > button:nth-last-child(3)');
    for (const name of SETTINGS_TABS) {
      await tab.click(`.pemo-settings-nav-pill[data-tab="${name}"]`);
      await expectFits(tab, check, size, `${locale}, the settings' ${name} tab`);
    }
  } finally {
    await context.close();
  }
}

async function checkGuideSteps(browser, origin, check, fakeHostScript, size, locale) {
  const { context, tab } = await openOptimizer(browser, origin, fakeHostScript, size, locale, 'pending');
  try {
    for (const step of GUIDE_STEPS) {
      await tab.locator('.pemo-onboarding-dot').nth(step - 1).click();
      await tab.waitForSelector(`[data-step="${step}"]`);
      await expectFits(tab, check, size, `${locale}, the guide's step ${step}`);
    }
  } finally {
    await context.close();
  }
}

async function checkPetPage(browser, origin, check, fakeHostScript, locale) {
  const context = await browser.newContext({ viewport: PET_SIZE });
  const tab = await context.newPage();
  try {
    await tab.addInitScript((l) => localStorage.setItem('pemo_locale_v1', l), locale);
    await tab.addInitScript({ content: fakeHostScript({ label: 'pet', answers: { get_magic_state: { resolve: null } } }) });
    await tab.goto(`${origin}/pet.html`, { waitUntil: 'networkidle' });
    await tab.waitForSelector('.pemo-pet-stage canvas');
    await expectFits(tab, check, PET_SIZE, `${locale}, the pet page`);
  } finally {
    await context.close();
  }
}

export async function checkNothingScrollsSideways(browser, origin, check, fakeHostScript) {
  for (const locale of ['zh-CN', 'en']) {
    for (const size of OPTIMIZER_SIZES) {
      await checkPanelViews(browser, origin, check, fakeHostScript, size, locale);
      await checkGuideSteps(browser, origin, check, fakeHostScript, size, locale);
    }
    await checkPetPage(browser, origin, check, fakeHostScript, locale);
  }
}
