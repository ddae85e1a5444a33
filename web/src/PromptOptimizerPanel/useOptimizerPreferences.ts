// What the optimizer window keeps: the language, the model settings, the custom roles, the
// thinking-depth map and the preferences record. Each change is shown at once and kept in browser
// storage; the record is saved with a client profile that carries the other four, so the back end
// always holds the window's whole profile.
import { useCallback, useMemo, useRef, useState } from 'react';
import { frontendBus } from '../bus';
import { loadCustomRoles, saveCustomRoles, type CustomExpertRole } from '../catalogues';
import { loadLocale, saveLocale } from '../i18n';
import {
  loadUserPreferences,
  readPreferencesMirror,
  type ClientProfile,
  type StoredUserPreferences,
} from '../userPreferences';
import { type Locale } from '../host';
import {
  adoptHostModelSettings,
  loadModelSettings,
  savePreferencesReleasingLegacyRecords,
  saveModelSettings,
  type ModelSettings,
} from '../shared/modelSettings';
import { loadDepthMap, normaliseDepthMap, saveDepthMap, type DepthMap } from './thinkingDepth';

export interface KeptValues {
  locale: Locale;
  modelSettings: ModelSettings;
  customRoles: CustomExpertRole[];
  depthMap: DepthMap;
  prefs: StoredUserPreferences;
}

export type OptimizerPreferences = ReturnType<typeof useOptimizerPreferences>;

function clientProfile({ locale, modelSettings, customRoles, depthMap, prefs }: KeptValues) {
  return { locale, modelSettings, customPersonas: customRoles, thinkingDepthMap: depthMap, triageMode: prefs.magicOptimize?.triageMode ?? 'auto' };
}

export function useOptimizerPreferences(desktop: boolean) {
  const initialModel = useMemo(() => loadModelSettings(desktop), [desktop]);
  const [locale, setLocale] = useState<Locale>(loadLocale);
  const [customRoles, setCustomRoles] = useState<CustomExpertRole[]>(loadCustomRoles);
  const [depthMap, setDepthMap] = useState<DepthMap>(loadDepthMap);
  const [prefs, setPrefs] = useState<StoredUserPreferences>(readPreferencesMirror);
  const [modelSettings, setModelSettings] = useState<ModelSettings>(initialModel.settings);
  const pendingLegacy = useRef(initialModel.pendingLegacyKeys);

  // Long-lived callbacks read the values from here; a new record is in it before the next render.
  const kept = useRef<KeptValues>({ locale, modelSettings, customRoles, depthMap, prefs });
  kept.current = { locale, modelSettings, customRoles, depthMap, prefs };

  const showPrefs = useCallback((record: StoredUserPreferences) => {
    kept.current.prefs = record;
    setPrefs(record);
  }, []);

  const save = useCallback(
    (part: Partial<KeptValues>) => {
      const now = { ...kept.current, ...part };
      const record = { ...now.prefs, clientProfile: { ...(now.prefs.clientProfile ?? {}), ...clientProfile(now) } };
      showPrefs(record);
      void savePreferencesReleasingLegacyRecords(record, pendingLegacy.current).then((waiting) => {
        pendingLegacy.current = waiting;
      });
    },
    [showPrefs],
  );

  // The change over the current copy, shown at once, then saved.
  const write = useCallback((change: Partial<StoredUserPreferences>) => save({ prefs: { ...kept.current.prefs, ...change } }), [save]);
  // Changes the copy only (the back end keeps those values itself).
  const adopt = useCallback((change: Partial<StoredUserPreferences>) => showPrefs({ ...kept.current.prefs, ...change }), [showPrefs]);

  const updateModelSettings = useCallback(
    (part: Partial<ModelSettings>) => {
      const settings = { ...kept.current.modelSettings, ...part };
      setModelSettings(settings);
      saveModelSettings(settings, desktop);
      save({ modelSettings: settings });
    },
    [desktop, save],
  );

  const switchLocale = useCallback(() => {
    const next: Locale = kept.current.locale === 'zh-CN' ? 'en' : 'zh-CN';
    setLocale(next);
    saveLocale(next);
    save({ locale: next });
    frontendBus.emit({ type: 'LOCALE_CHANGED', locale: next });
  }, [save]);

  const keepRoles = useCallback(
    (roles: CustomExpertRole[]) => {
      saveCustomRoles(roles);
      setCustomRoles(roles);
      save({ customRoles: roles });
    },
    [save],
  );
  const reloadRoles = useCallback(() => setCustomRoles(loadCustomRoles()), []);

  const keepDepthMap = useCallback(
    (map: DepthMap) => {
      setDepthMap(map);
      saveDepthMap(map);
      save({ depthMap: map });
    },
    [save],
  );

  // The profile the back end kept on disk wins over the page's own.
  const adoptStoredProfile = useCallback(
    (profile: ClientProfile, preferences: StoredUserPreferences) => {
      if (profile.locale === 'en' || profile.locale === 'zh-CN') {
        setLocale(profile.locale);
        saveLocale(profile.locale);
      }
      if (profile.modelSettings) {
        const settings = adoptHostModelSettings(profile.modelSettings, initialModel);
        setModelSettings(settings);
        saveModelSettings(settings, desktop);
        if (initialModel.pendingLegacyKeys.length > 0) save({ modelSettings: settings, prefs: preferences });
      }
      if (Array.isArray(profile.customPersonas)) {
        saveCustomRoles(profile.customPersonas as CustomExpertRole[]);
        setCustomRoles(loadCustomRoles());
      }
      if (profile.thinkingDepthMap && typeof profile.thinkingDepthMap === 'object') {
        const map = normaliseDepthMap(profile.thinkingDepthMap);
        setDepthMap(map);
        saveDepthMap(map);
      }
    },
    [desktop, initialModel, save],
  );

  // Loads the stored preferences once; `onLoaded` sees them before the stored profile is adopted.
  const loadStored = useCallback(
    (onLoaded: (preferences: StoredUserPreferences, pageProfile: ClientProfile) => void) => {
      const pageProfile = clientProfile(kept.current);
      loadUserPreferences(pageProfile)
        .then(({ existsOnDisk, preferences }) => {
          showPrefs(preferences);
          onLoaded(preferences, pageProfile);
          if (existsOnDisk && preferences.clientProfile) adoptStoredProfile(preferences.clientProfile, preferences);
        })
        .catch(() => undefined);
    },
    [showPrefs, adoptStoredProfile],
  );

  const current = useCallback(() => kept.current, []);

  return {
    locale,
    modelSettings,
    customRoles,
    depthMap,
    prefs,
    current,
    write,
    adopt,
    updateModelSettings,
    switchLocale,
    followLocale: setLocale,
    keepRoles,
    reloadRoles,
    keepDepthMap,
    loadStored,
  };
}
