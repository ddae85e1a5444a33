// `npm run dev` serves the pages from their sources; the character's art is build output, served
// here under the paths the desktop host serves it at: the sprite strips under /sprites/, each
// skin's first idle frame under /first-frames/, her icon under /icons/ (from the folder the usual
// build tree draws), and that icon as the tab's /favicon.ico.
import { createReadStream, statSync } from 'node:fs';
import { extname, join, normalize, sep } from 'node:path';
import type { Plugin } from 'vite';

const FOLDERS: Array<[string, string]> = [
  ['/sprites/', 'sprites'],
  ['/first-frames/', 'first_frames'],
  ['/icons/', 'icons'],
];
const TYPES: Record<string, string> = { '.webp': 'image/webp', '.png': 'image/png', '.ico': 'image/x-icon' };

// The file a request names inside its art folder; none outside it, for anything but a picture,
// or for an address that does not decode.
function artFile(artFolder: string, url: string): string | null | undefined {
  let path: string;
  try {
    path = decodeURIComponent(new URL(url, 'http://dev').pathname).replace(/^\/favicon\.ico$/, '/icons/icon.ico');
  } catch {
    return null;
  }
  const folder = FOLDERS.find(([prefix]) => path.startsWith(prefix));
  if (!folder) return undefined;
  const root = join(artFolder, folder[1]);
  const file = normalize(join(root, path.slice(folder[0].length)));
  if (!file.startsWith(root + sep) || !TYPES[extname(file)]) return null;
  try {
    return statSync(file).isFile() ? file : null;
  } catch {
    return null;
  }
}

export function devArt(artFolder: string): Plugin {
  return {
    name: 'pemo-dev-art',
    apply: 'serve',
    configureServer(server) {
      server.middlewares.use((req, res, next) => {
        const file = artFile(artFolder, req.url ?? '/');
        if (file === undefined) {
          next();
          return;
        }
        if (file === null) {
          res.statusCode = 404;
          res.end();
          return;
        }
        res.setHeader('Content-Type', TYPES[extname(file)]);
        createReadStream(file).pipe(res);
      });
    },
  };
}
