// Builds the character test page (tests/stage/) and the scene rehearsal's page on their own, apart from the product pages, into
// the given folder; it is served under /stage/ next to the sprites.
import { resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import react from '@vitejs/plugin-react';
import { build } from 'vite';

const web = fileURLToPath(new URL('../../', import.meta.url));

export async function buildStagePage(outDir, art) {
  await build({
    configFile: false,
    root: fileURLToPath(new URL('.', import.meta.url)),
    base: '/stage/',
    logLevel: 'warn',
    plugins: [react()],
    resolve: { alias: { '@pemo-art': resolve(art) } },
    build: { outDir, emptyOutDir: true, reportCompressedSize: false, rollupOptions: { input: [resolve(web, 'tests/stage/index.html'), resolve(web, 'tests/stage/preview.html')] } },
  });
  return outDir;
}
