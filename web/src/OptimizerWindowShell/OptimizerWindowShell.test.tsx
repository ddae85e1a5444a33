// @vitest-environment jsdom
// The window shell as the back end drives it, over the fake IPC object: the commands it sends
// (exact names and keys), the events it follows, and the plain-browser preview.
import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeIpc, type FakeIpcControl, type FakeIpcOptions } from '../testing/fakeIpc';
import { removeWindowHost } from '../testing/fakeHost';
import { BUS_CHANNEL } from '../bus';
import { UiDictionary } from '../i18n';
import { OptimizerWindowShell } from './OptimizerWindowShell';

const zh = UiDictionary['zh-CN'];
const settle = () => act(() => new Promise((done) => setTimeout(done, 0)));

// jsdom lays nothing out: the panel's height is what the test says, and the size observer fires
// when the test says.
let panelHeight = 0;
const observers: Array<() => void> = [];
class TestResizeObserver {
  constructor(private readonly callback: () => void) {}
  observe() {
    observers.push(this.callback);
  }
  disconnect() {
    const at = observers.indexOf(this.callback);
    if (at >= 0) observers.splice(at, 1);
  }
}
async function contentResizes(height: number) {
  panelHeight = height;
  await act(async () => observers.forEach((notify) => notify()));
}

let host: FakeIpcControl | null = null;
function installHost(options: FakeIpcOptions = {}) {
  host = installFakeIpc(window as unknown as Record<string, unknown>, { label: 'optimizer', ...options });
  return host;
}
const callsOf = (command: string) => host!.calls.filter((c) => c.command === command).map((c) => c.args);
const busMessages = () => callsOf('plugin:event|emit').map((a) => (a.payload as { type: string }).type);
async function deliver(event: string, payload: unknown) {
  await act(async () => host!.deliver(event, payload));
  await settle();
}

function renderShell() {
  const view = render(<OptimizerWindowShell />);
  const find = <T extends Element>(selector: string) => view.container.querySelector<T>(selector)!;
  return {
    view,
    viewport: () => find<HTMLDivElement>('.pemo-optimizer-viewport'),
    grip: (modifier: string) => find<HTMLDivElement>(`.pemo-resize-zone.${modifier}`),
    pointer: () => view.container.querySelector('.pemo-panel-pointer')?.className ?? 'none',
    header: () => find<HTMLElement>('.pemo-header'),
  };
}

// jsdom has no pointer events: a mouse event with a pointer id stands in.
class TestPointerEvent extends MouseEvent {
  readonly pointerId: number;
  constructor(type: string, init: PointerEventInit = {}) {
    super(type, init);
    this.pointerId = init.pointerId ?? 0;
  }
}

beforeAll(async () => {
  Object.assign(window, { PointerEvent: TestPointerEvent });
  await import('../host/core');
  await import('../host/event');
  await import('../host/window');
});

beforeEach(() => {
  localStorage.clear();
  panelHeight = 0;
  observers.length = 0;
  vi.stubGlobal('ResizeObserver', TestResizeObserver);
  vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
    const height = this.classList.contains('pemo-glass-panel') ? panelHeight : 0;
    return { x: 0, y: 0, top: 0, left: 0, bottom: height, right: 0, width: 0, height, toJSON: () => ({}) } as DOMRect;
  });
  vi.spyOn(window, 'getComputedStyle').mockImplementation(() => ({ paddingTop: '6px', paddingBottom: '6px' }) as CSSStyleDeclaration);
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  removeWindowHost();
  host = null;
});

describe('fit to content', () => {
  it('sends the rounded-up content height once per new height, afresh at each opening', async () => {
    installHost();
    panelHeight = 300.2;
    renderShell();
    await settle();
    expect(callsOf('fit_optimizer_height')).toEqual([{ height: 313 }]);
    await contentResizes(300.9);
    await contentResizes(350);
    await contentResizes(0);
    await contentResizes(350);
    expect(callsOf('fit_optimizer_height')).toEqual([{ height: 313 }, { height: 362 }]);
    await deliver('pemo://optimizer-opened', { visible: true, pointerSide: 'left', x: 0, y: 0 });
    expect(callsOf('fit_optimizer_height')).toEqual([{ height: 313 }, { height: 362 }, { height: 362 }]);
  });

  it('stops while the height is sized by hand, until the next opening', async () => {
    installHost();
    panelHeight = 300;
    const ui = renderShell();
    await settle();
    await deliver('pemo://optimizer-manual-height', true);
    expect(ui.viewport().className).toBe('pemo-optimizer-viewport is-manually-sized');
    expect(ui.pointer()).toBe('none');
    await contentResizes(400);
    expect(callsOf('fit_optimizer_height')).toEqual([{ height: 312 }]);
    await deliver('pemo://optimizer-opened', { visible: true, pointerSide: 'right', x: 0, y: 0 });
    expect(ui.viewport().className).toBe('pemo-optimizer-viewport');
    expect(callsOf('fit_optimizer_height')).toEqual([{ height: 312 }, { height: 412 }]);
  });
});

describe('events', () => {
  it.each([
    ['left', 'pemo-panel-pointer is-left'],
    ['none', 'none'],
    ['right', 'pemo-panel-pointer is-right'],
    ['sideways', 'pemo-panel-pointer is-right'],
  ])('a placement with pointerSide %j draws %s', async (side, drawn) => {
    installHost();
    const ui = renderShell();
    await settle();
    await deliver('pemo://popup-placement', { visible: true, pointerSide: side, x: 0, y: 0 });
    expect(ui.pointer()).toBe(drawn);
  });
});

describe('grips', () => {
  it('draws eight grips; a West drag sends absolute geometry, finished on release', async () => {
    installHost({ answers: { 'plugin:window|outer_position': { resolve: { x: 900, y: 500 } } } });
    vi.stubGlobal('innerWidth', 412);
    vi.stubGlobal('innerHeight', 480);
    vi.stubGlobal('devicePixelRatio', 1.5);
    const ui = renderShell();
    await settle();
    expect([...ui.view.container.querySelectorAll('.pemo-resize-zone')].map((z) => z.className.split(' ')[1])).toEqual(['is-n', 'is-s', 'is-w', 'is-e', 'is-nw', 'is-ne', 'is-sw', 'is-se']);
    const west = ui.grip('is-w');
    fireEvent.pointerDown(west, { button: 0, pointerId: 3, screenX: 100, screenY: 100 });
    fireEvent.pointerMove(west, { pointerId: 3, screenX: 600, screenY: 140 });
    await settle();
    fireEvent.pointerUp(west, { pointerId: 3, screenX: 120, screenY: 140 });
    await settle();
    expect(callsOf('plugin:window|outer_position')).toHaveLength(1);
    expect(callsOf('resize_optimizer_from_grip')).toEqual([
      { x: 1008, y: 500, width: 340, height: null, finished: false },
      { x: 930, y: 500, width: 392, height: null, finished: true },
    ]);
    fireEvent.pointerMove(west, { pointerId: 3, screenX: 0, screenY: 0 });
    await settle();
    expect(callsOf('resize_optimizer_from_grip')).toHaveLength(2);
  });

  it('the panel corner grip drags as the south-east grip; other buttons do nothing', async () => {
    installHost({ answers: { 'plugin:window|outer_position': { resolve: { x: 0, y: 0 } } } });
    vi.stubGlobal('innerWidth', 412);
    vi.stubGlobal('innerHeight', 480);
    vi.stubGlobal('devicePixelRatio', 1);
    const ui = renderShell();
    await settle();
    const corner = ui.view.container.querySelector('.pemo-resize-grip')!;
    fireEvent.pointerDown(corner, { button: 2, pointerId: 1, screenX: 0, screenY: 0 });
    fireEvent.pointerUp(corner, { pointerId: 1, screenX: 50, screenY: 50 });
    await settle();
    expect(callsOf('resize_optimizer_from_grip')).toEqual([]);
    fireEvent.pointerDown(corner, { button: 0, pointerId: 2, screenX: 0, screenY: 0 });
    fireEvent.pointerUp(corner, { pointerId: 2, screenX: 20, screenY: -10 });
    await settle();
    expect(callsOf('resize_optimizer_from_grip')).toEqual([{ x: 0, y: 0, width: 432, height: 470, finished: true }]);
  });
});

describe('window services', () => {
  it('pin toggles the page state and tells the back end each new value', async () => {
    installHost();
    const ui = renderShell();
    await settle();
    fireEvent.click(ui.view.getByTitle(zh.pinTip));
    fireEvent.click(ui.view.getByTitle(zh.unpinTip));
    fireEvent.click(ui.view.getByTitle(zh.pinTip));
    await settle();
    expect(callsOf('set_pinned_state')).toEqual([{ pinned: true }, { pinned: false }, { pinned: true }]);
    expect(ui.view.getByTitle(zh.unpinTip).className).toBe('pemo-icon-btn is-active');
  });

  it('close tells the pet page, lets go of the focus and hides the window when the dismissal fails', async () => {
    // A user past the first-run guide, so the panel shows its text box.
    const pastGuide = { existsOnDisk: true, preferences: { onboarding: { status: 'completed' } } };
    installHost({ answers: { dismiss_optimizer_and_restore_focus: { reject: 'gone' }, get_user_preferences: { resolve: pastGuide } } });
    const ui = renderShell();
    await settle();
    const input = ui.view.container.querySelector('textarea')!;
    input.focus();
    fireEvent.click(ui.view.getByTitle(zh.closeTip));
    await settle();
    expect(document.activeElement).not.toBe(input);
    expect(busMessages()).toContain('OPTIMIZER_CLOSED');
    const order = host!.calls.map((c) => c.command).filter((c) => c === 'dismiss_optimizer_and_restore_focus' || c === 'plugin:window|hide');
    expect(order).toEqual(['dismiss_optimizer_and_restore_focus', 'plugin:window|hide']);
  });

  it('a panel hidden by the back end (shortcut, character, tray) tells the pet page it closed; a shown one does not', async () => {
    installHost();
    renderShell();
    await settle();
    const pageHidden = async (hidden: boolean) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
      await act(async () => document.dispatchEvent(new Event('visibilitychange')));
      await settle();
    };
    await pageHidden(false);
    expect(busMessages()).not.toContain('OPTIMIZER_CLOSED');
    await pageHidden(true);
    expect(busMessages()).toEqual(['OPTIMIZER_CLOSED']);
    delete (document as unknown as Record<string, unknown>).hidden;
  });

  it('a header press outside its buttons starts the window drag and hides the pointer arrow', async () => {
    installHost();
    const ui = renderShell();
    await settle();
    expect(ui.pointer()).toBe('pemo-panel-pointer is-right');
    fireEvent.mouseDown(ui.view.getByTitle(zh.pinTip), { button: 0 });
    fireEvent.mouseDown(ui.header(), { button: 1 });
    expect(callsOf('plugin:window|start_dragging')).toHaveLength(0);
    fireEvent.mouseDown(ui.header(), { button: 0 });
    await settle();
    expect(callsOf('plugin:window|start_dragging')).toHaveLength(1);
    expect(ui.pointer()).toBe('none');
  });
});

describe('in a plain browser', () => {
  it('is a preview: grips, header drag and pin stay in the page; close only sends the bus message', async () => {
    const channel = new BroadcastChannel(BUS_CHANNEL);
    const heard: unknown[] = [];
    channel.onmessage = (event) => heard.push(event.data);
    const ui = renderShell();
    await settle();
    expect(ui.viewport().className).toBe('pemo-optimizer-viewport is-preview');
    expect(ui.view.container.querySelectorAll('.pemo-resize-zone')).toHaveLength(8);
    fireEvent.pointerDown(ui.grip('is-se'), { button: 0, pointerId: 1, screenX: 0, screenY: 0 });
    fireEvent.click(ui.view.getByTitle(zh.pinTip));
    expect(ui.view.getByTitle(zh.unpinTip)).toBeTruthy();
    fireEvent.click(ui.view.getByTitle(zh.closeTip));
    await act(() => new Promise((done) => setTimeout(done, 20)));
    channel.close();
    expect(heard).toContainEqual({ type: 'OPTIMIZER_CLOSED' });
  });
});
