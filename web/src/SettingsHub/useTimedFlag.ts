// A label shown for a while after an action ("Saved", "Copied ✓"); a new action restarts it.
import { useCallback, useEffect, useRef, useState } from 'react';

export function useTimedFlag(durationMs: number): [boolean, () => void] {
  const [shown, setShown] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout>>();
  const show = useCallback(() => {
    clearTimeout(timer.current);
    setShown(true);
    timer.current = setTimeout(() => setShown(false), durationMs);
  }, [durationMs]);
  useEffect(() => () => clearTimeout(timer.current), []);
  return [shown, show];
}
