// The update state of the optimizer panel: the offer the card shows, the manual check, the
// installation with its progress, and the program version the settings show. In the desktop
// program it follows the back end's announcements; a plain browser only ever checks in vain.
import { useCallback, useEffect, useRef, useState } from 'react';
import {
  checkAppUpdate,
  downloadAndInstallUpdate,
  getAppUpdateConfig,
  normaliseAppVersion,
  openExternalUpdateUrl,
  PAGE_APP_VERSION,
} from '../host/commands';
import {
  isDesktopHost,
  useHostEvents,
  type AppUpdateInfo,
  type UpdateInstallResult,
  type UpdateProgress,
} from '../host';
import {
  dismissUpdateVersion,
  isUpdateDismissed,
  manualCheckOutcome,
  offerOfCheck,
  readInstallResult,
  readUpdateProgress,
  type CheckMessage,
} from './updateFunctions';

export interface UpdateState {
  appVersion: string;
  pendingUpdate: AppUpdateInfo | null;
  checkRunning: boolean;
  checkMessage: CheckMessage | null;
  installing: boolean;
  progress: UpdateProgress | null;
  installResult: UpdateInstallResult | null;
  runManualCheck: () => Promise<void>;
  install: () => Promise<void>;
  dismiss: () => void;
  openManualDownload: () => void;
  // Settles once the back-end listeners are registered (at once in a plain browser), so the page
  // can tell the host it is ready without missing an announcement.
  whenSubscribed: () => Promise<void>;
}

export function useUpdateState(): UpdateState {
  const desktop = isDesktopHost();
  const [appVersion, setAppVersion] = useState(() => normaliseAppVersion(PAGE_APP_VERSION));
  const [pendingUpdate, setPendingUpdate] = useState<AppUpdateInfo | null>(null);
  const [checkRunning, setCheckRunning] = useState(false);
  const [checkMessage, setCheckMessage] = useState<CheckMessage | null>(null);
  const [installing, setInstalling] = useState(false);
  const [progress, setProgress] = useState<UpdateProgress | null>(null);
  const [installResult, setInstallResult] = useState<UpdateInstallResult | null>(null);

  const mounted = useRef(true);
  const latest = useRef({ pendingUpdate, installResult, installing });
  latest.current = { pendingUpdate, installResult, installing };

  const whenSubscribed = useHostEvents({
    'pemo://update-available': (payload) => {
      const offer = offerOfCheck(payload);
      if (offer && !isUpdateDismissed(offer.version, offer.mandatory)) setPendingUpdate(offer);
    },
    'pemo://update-progress': (payload) => {
      const next = readUpdateProgress(payload);
      if (next) setProgress(next);
    },
  });

  useEffect(() => {
    mounted.current = true;
    if (desktop) {
      void getAppUpdateConfig().then((settings) => {
        if (mounted.current && settings) setAppVersion(normaliseAppVersion(settings.currentVersion));
      });
    }
    return () => {
      mounted.current = false;
    };
  }, [desktop]);

  const runManualCheck = useCallback(async () => {
    setCheckRunning(true);
    setCheckMessage(null);
    try {
      const outcome = manualCheckOutcome(desktop ? await checkAppUpdate(false) : null, desktop);
      if (!mounted.current) return;
      if ('offer' in outcome) {
        setPendingUpdate(outcome.offer);
        setInstallResult(null);
      } else {
        setCheckMessage(outcome.message);
      }
    } finally {
      if (mounted.current) setCheckRunning(false);
    }
  }, [desktop]);

  const install = useCallback(async () => {
    const { pendingUpdate: update, installing: busy } = latest.current;
    if (!update || busy) return;
    latest.current.installing = true;
    setInstalling(true);
    setInstallResult(null);
    try {
      const result = readInstallResult(await downloadAndInstallUpdate(update));
      if (mounted.current) setInstallResult(result);
    } catch {
      // A failed request leaves no result: the install button is offered again.
    } finally {
      latest.current.installing = false;
      if (mounted.current) setInstalling(false);
    }
  }, []);

  // A mandatory update cannot be put off.
  const dismiss = useCallback(() => {
    const update = latest.current.pendingUpdate;
    if (update?.mandatory) return;
    if (update) dismissUpdateVersion(update.version);
    setPendingUpdate(null);
    setInstallResult(null);
  }, []);

  const openManualDownload = useCallback(() => {
    const address = latest.current.installResult?.fallbackBrowserUrl;
    if (address) openExternalUpdateUrl(address);
  }, []);

  return {
    appVersion,
    pendingUpdate,
    checkRunning,
    checkMessage,
    installing,
    progress,
    installResult,
    runManualCheck,
    install,
    dismiss,
    openManualDownload,
    whenSubscribed,
  };
}
