// The companion card's live data: the on/off switch, the companion files' folder, and the
// assembled configuration the loader keeps current (with its fallbacks when loading fails).
import { useCallback, useEffect, useRef, useState } from 'react';
import {
  assembleCompanionConfig,
  getCompanionBundleOrDefault,
  getCompanionEnabled,
  getLastCompanionBundle,
  loadCompanionConfig,
  readBrowserCompanionEnabled,
  setCompanionEnabled,
  subscribeCompanionEnabled,
  type CompanionBundle,
} from '../companionData';
import { companionConfigPath } from '../host/commands';
import { isDesktopHost, subscribeHostEvents } from '../host';

export type BundleError = 'last-valid' | 'built-in' | null;

// What the card shows until its loader delivers: the defaults for the classic skin, assembled once
// per page (each opening of the settings would otherwise assemble them again, only to replace them
// a moment later).
let defaultsForClassic: CompanionBundle | null = null;
function classicDefaults(): CompanionBundle {
  defaultsForClassic ??= assembleCompanionConfig({ activeSkin: 'classic' });
  return defaultsForClassic;
}

export function useCompanionCard() {
  const [companionEnabled, setEnabled] = useState<boolean | null>(null);
  const [switching, setSwitching] = useState(false);
  const [settingError, setSettingError] = useState(false);
  const [configDir, setConfigDir] = useState('');
  const [bundle, setBundle] = useState<CompanionBundle>(classicDefaults);
  const [bundleError, setBundleError] = useState<BundleError>(null);
  const alive = useRef(true);

  useEffect(() => {
    alive.current = true;
    const desktop = isDesktopHost();
    getCompanionEnabled().then(
      (enabled) => alive.current && setEnabled(enabled),
      () => alive.current && setSettingError(true),
    );
    let stopNotices: () => void;
    if (desktop) {
      void companionConfigPath().then((path) => {
        if (alive.current && typeof path === 'string') setConfigDir(path);
      });
      const subscription = subscribeHostEvents({ 'pemo://companion-enabled-changed': (enabled) => typeof enabled === 'boolean' && setEnabled(enabled) });
      stopNotices = () => subscription.release();
    } else {
      stopNotices = subscribeCompanionEnabled(() => setEnabled(readBrowserCompanionEnabled()));
    }
    const stopLoader = loadCompanionConfig(
      (loaded) => {
        if (!alive.current) return;
        setBundle(loaded);
        setBundleError(null);
      },
      () => {
        if (!alive.current) return;
        const last = getLastCompanionBundle();
        setBundle(last ?? getCompanionBundleOrDefault());
        setBundleError(last ? 'last-valid' : 'built-in');
      },
    );
    return () => {
      alive.current = false;
      stopLoader();
      stopNotices();
    };
  }, []);

  const toggleEnabled = useCallback(async (enabled: boolean) => {
    setSwitching(true);
    setSettingError(false);
    try {
      const answer = await setCompanionEnabled(enabled);
      if (alive.current) setEnabled(answer);
    } catch {
      const fresh = await getCompanionEnabled().catch(() => null);
      if (alive.current) {
        setEnabled(fresh);
        setSettingError(true);
      }
    } finally {
      if (alive.current) setSwitching(false);
    }
  }, []);

  return { companionEnabled, switching, settingError, configDir, bundle, bundleError, toggleEnabled, alive };
}
