// Stand-in content of the pages until their real components arrive: shows the mode and every
// back-end event and bus message this page has received, and signals the host once subscribed.
import { useEffect, useState } from 'react';
import { frontendBus } from './bus';
import { BUS_EVENT } from './frontendBus';
import { isDesktopHost, markBridgeReady, subscribeHostEvents } from './hostBridge';
import type { HostEventName } from './hostEvents';

export function BridgeProbe({ events, hidden = false }: { events: readonly HostEventName[]; hidden?: boolean }) {
  const [counts, setCounts] = useState<Record<string, number>>({});

  useEffect(() => {
    const count = (name: string) => setCounts((c) => ({ ...c, [name]: (c[name] ?? 0) + 1 }));
    const unsubscribeBus = frontendBus.subscribe(() => count(BUS_EVENT));
    if (!isDesktopHost()) return unsubscribeBus;
    const subscription = subscribeHostEvents(Object.fromEntries(events.map((name) => [name, () => count(name)])));
    subscription.settled.then(markBridgeReady);
    return () => {
      unsubscribeBus();
      subscription.release();
    };
  }, [events]);

  return (
    <section className="bridge-probe" hidden={hidden} data-mode={isDesktopHost() ? 'host' : 'browser'}>
      <p>{isDesktopHost() ? '桌面宿主 · desktop host' : '浏览器预览 · plain browser'}</p>
      <ul>
        {Object.entries(counts).map(([name, n]) => (
          <li key={name} data-event={name} data-count={n}>
            {name} × {n}
          </li>
        ))}
      </ul>
    </section>
  );
}
