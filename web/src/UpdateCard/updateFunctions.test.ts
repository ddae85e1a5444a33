import { afterEach, describe, expect, it } from 'vitest';
import { installMemoryStorage, removeStorage } from '../testing/memoryStorage';
import { normaliseAppVersion } from '../host/commands';
import { UiDictionary } from '../i18n';
import { type UpdateProgress } from '../host';
import {
  checkMessageText,
  DISMISSED_UPDATE_KEY,
  dismissUpdateVersion,
  footerUpdateLinkText,
  isUpdateDismissed,
  keptUpdateMirror,
  manualCheckOutcome,
  readInstallResult,
  readUpdateOffer,
  readUpdateProgress,
  updateBarWidth,
  updateProgressText,
} from './updateFunctions';

const zh = UiDictionary['zh-CN'];
const en = UiDictionary.en;
const offer = { version: '2.2.0', notes: 'Faster start', mandatory: false, fallbackBrowserUrl: 'https://example.org/r', downloadUrl: 'https://example.org/p' };

afterEach(removeStorage);

describe('progress bar and text', () => {
  const at = (phase: UpdateProgress['phase'], percent?: number): UpdateProgress =>
    percent === undefined ? { phase, downloadedBytes: 0, totalBytes: 0 } : { phase, percent, downloadedBytes: 0, totalBytes: 0 };

  it.each([
    ['2 % draws a sliver of 4', at('downloading', 2), true, 4],
    ['a known percent as it is', at('downloading', 57), true, 57],
    ['no percent while installing: 35', at('verifying'), true, 35],
    ['no progress yet while installing: 35', null, true, 35],
    ['nothing while idle', null, false, 0],
    ['a percent is drawn even when idle', at('done', 100), false, 100],
  ])('%s', (_name, progress, installing, width) => {
    expect(updateBarWidth(progress, installing)).toBe(width);
  });

  it.each([
    [null, '正在准备更新…', 'Preparing…'],
    [at('downloading', 42), '正在下载更新包 42%…', 'Downloading 42%…'],
    [at('downloading'), '正在下载更新包…', 'Downloading…'],
    [at('verifying'), '正在校验 Ed25519 数字签名…', 'Verifying Ed25519 signature…'],
    [at('done', 100), '更新已完成！重启应用即可生效。', 'Update installed! Restart to apply.'],
    [at('error'), '更新未完成', 'Update failed'],
  ])('%j reads %j / %j', (progress, zhText, enText) => {
    expect(updateProgressText(progress, zh)).toBe(zhText);
    expect(updateProgressText(progress, en)).toBe(enText);
  });
});

describe('dismissed versions', () => {
  it('one optional version is remembered, trimmed; a mandatory update is never dismissed', () => {
    installMemoryStorage();
    dismissUpdateVersion(' 2.2.0 ');
    expect(localStorage.getItem(DISMISSED_UPDATE_KEY)).toBe('2.2.0');
    expect(isUpdateDismissed('2.2.0', false)).toBe(true);
    expect(isUpdateDismissed(' 2.2.0', false)).toBe(true);
    expect(isUpdateDismissed('2.2.0', true)).toBe(false);
    expect(isUpdateDismissed('2.2.1', false)).toBe(false);
    dismissUpdateVersion('2.2.1');
    expect(isUpdateDismissed('2.2.0', false)).toBe(false);
  });

  it('without browser storage nothing counts as dismissed and dismissing does not throw', () => {
    removeStorage();
    expect(() => dismissUpdateVersion('2.2.0')).not.toThrow();
    expect(isUpdateDismissed('2.2.0', false)).toBe(false);
  });
});

describe('manual check outcome', () => {
  it.each([
    ['an offer', { available: true, update: offer, errorMessage: null }, true, { offer }],
    ['an offer even with an error text', { available: true, update: offer, errorMessage: 'x' }, true, { offer }],
    ['up to date', { available: false, update: null, errorMessage: null }, true, { message: { kind: 'upToDate' } }],
    ['the back end error unchanged', { available: false, update: null, errorMessage: ' manifest signature invalid ' }, true, { message: { kind: 'backEnd', text: ' manifest signature invalid ' } }],
    ['a blank error text is no error', { available: false, update: null, errorMessage: '  ' }, true, { message: { kind: 'upToDate' } }],
    ['no answer (failure)', null, true, { message: { kind: 'failed' } }],
    ['an answer that is no record', 'oops', true, { message: { kind: 'failed' } }],
    ['available without a readable offer', { available: true, update: { version: '' } }, true, { message: { kind: 'failed' } }],
    ['a plain browser never asks', { available: false }, false, { message: { kind: 'browserOnly' } }],
  ])('%s', (_name, answer, desktop, outcome) => {
    expect(manualCheckOutcome(answer, desktop)).toEqual(outcome);
  });

  it('only a real "not available" answer reads as the latest version', () => {
    expect(checkMessageText({ kind: 'upToDate' }, en)).toBe('You are on the latest version');
    for (const kind of ['failed', 'browserOnly'] as const) {
      expect(checkMessageText({ kind }, en)).not.toBe(en.updaterUpToDateText);
      expect(checkMessageText({ kind }, zh)).not.toBe(zh.updaterUpToDateText);
    }
    expect(checkMessageText({ kind: 'failed' }, en)).toBe(en.updaterCheckFailedText);
    expect(checkMessageText({ kind: 'browserOnly' }, zh)).toBe(zh.updaterBrowserOnlyText);
  });

  it('the footer link names the offer, then a running check, then the last outcome', () => {
    const base = { pendingUpdate: null, checkRunning: false, checkMessage: null };
    expect(footerUpdateLinkText(en, base)).toBe('Check for Updates');
    expect(footerUpdateLinkText(en, { ...base, checkRunning: true })).toBe('Checking…');
    expect(footerUpdateLinkText(en, { ...base, checkMessage: { kind: 'backEnd', text: 'E' } })).toBe('E');
    expect(footerUpdateLinkText(zh, { ...base, checkRunning: true, pendingUpdate: readUpdateOffer(offer) })).toBe('发现新版本 v2.2.0');
  });
});

describe('update mirror', () => {
  it.each([
    ['http://mirror.example', ''],
    [' HTTPS://X ', 'HTTPS://X'],
    ['https://cdn.example/pemo', 'https://cdn.example/pemo'],
    ['   ', ''],
    ['ftp://x', ''],
    ['javascript:https://x', ''],
  ])('%j is kept as %j', (draft, kept) => {
    expect(keptUpdateMirror(draft)).toBe(kept);
  });
});

describe('reading what the back end sends', () => {
  it('an offer keeps every member for the installer and makes the shown ones safe', () => {
    expect(readUpdateOffer({ ...offer, version: ' 2.2.0 ', signature: 'sig' })).toEqual({ ...offer, signature: 'sig' });
    expect(readUpdateOffer({ version: '3.0.0', notes: 7, mandatory: 'yes' })).toEqual({ version: '3.0.0', notes: '', mandatory: false, fallbackBrowserUrl: '' });
    expect(readUpdateOffer({ version: '  ' })).toBeNull();
    expect(readUpdateOffer([offer])).toBeNull();
  });

  it('progress keeps a known percent within 0..100 and leaves an unknown one out', () => {
    expect(readUpdateProgress({ phase: 'downloading', percent: 140, downloadedBytes: 5, totalBytes: 9 })).toEqual({ phase: 'downloading', percent: 100, downloadedBytes: 5, totalBytes: 9 });
    expect(readUpdateProgress({ phase: 'verifying', percent: null })).toEqual({ phase: 'verifying', downloadedBytes: 0, totalBytes: 0 });
    expect(readUpdateProgress({ phase: 'unpacking', percent: 5 })).toBeNull();
  });

  it('an install answer is read member by member; no record is no answer', () => {
    expect(readInstallResult({ ok: true, message: 'Installed' })).toMatchObject({ ok: true, requiresManualDownload: false, message: 'Installed' });
    expect(readInstallResult({ ok: 'true', requiresManualDownload: true, fallbackBrowserUrl: 5 })).toMatchObject({ ok: false, requiresManualDownload: true, fallbackBrowserUrl: null, message: '' });
    expect(readInstallResult(null)).toBeNull();
  });

  it('the program version drops a leading v or V and falls back when nothing is left', () => {
    expect(normaliseAppVersion(' V2.3.0 ')).toBe('2.3.0');
    expect(normaliseAppVersion('v')).toBe('2.1.7');
    expect(normaliseAppVersion(42)).toBe('2.1.7');
  });
});
