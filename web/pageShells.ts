// Build step that writes the head of each page shell in its fixed form: the entry module, the
// modules it preloads in their fixed order, then the one style sheet last; every link and the entry
// script carry `crossorigin`, and each shell gets the production content-security policy.
import type { Plugin } from 'vite';
import type { OutputBundle, OutputChunk } from 'rollup';

export const CONTENT_SECURITY_POLICY = [
  "default-src 'self'",
  "script-src 'self'",
  "style-src 'self' 'unsafe-inline'",
  "img-src 'self' data: blob:",
  "font-src 'self' data:",
  "connect-src 'self' https: http://127.0.0.1:* http://localhost:*",
  "object-src 'none'",
  "frame-src 'none'",
  "base-uri 'none'",
  "form-action 'none'",
].join('; ');

export interface ShellSpec {
  entry: string;
  preloads: string[];
}

function chunkByName(bundle: OutputBundle, name: string): OutputChunk {
  const chunk = Object.values(bundle).find((c): c is OutputChunk => c.type === 'chunk' && c.name === name);
  if (!chunk) throw new Error(`page shell: no module named ${name} in the build`);
  return chunk;
}

function styleSheets(bundle: OutputBundle): string[] {
  return Object.values(bundle)
    .filter((a) => a.type === 'asset' && a.fileName.endsWith('.css'))
    .map((a) => a.fileName);
}

export function pageShells(shells: Record<string, ShellSpec>): Plugin {
  return {
    name: 'pemo-page-shells',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      handler(html, ctx) {
        const page = ctx.path.replace(/^\//, '');
        const spec = shells[page];
        if (!spec || !ctx.bundle) throw new Error(`page shell: no shell for ${page}`);
        const bundle = ctx.bundle;
        const sheets = styleSheets(bundle);
        if (sheets.length !== 1) throw new Error(`page shell: expected one style sheet, found ${sheets.length}`);
        const tags = [
          `<meta http-equiv="Content-Security-Policy" content="${CONTENT_SECURITY_POLICY}" />`,
          `<script type="module" crossorigin src="/${chunkByName(bundle, spec.entry).fileName}"></script>`,
          ...spec.preloads.map((name) => `<link rel="modulepreload" crossorigin href="/${chunkByName(bundle, name).fileName}">`),
          `<link rel="stylesheet" crossorigin href="/${sheets[0]}">`,
        ];
        const stripped = html
          .replace(/\s*<script type="module"[^>]*><\/script>/g, '')
          .replace(/\s*<link rel="(modulepreload|stylesheet)"[^>]*>/g, '');
        const titleEnd = stripped.indexOf('</title>') + '</title>'.length;
        const [head, rest] = [stripped.slice(0, titleEnd), stripped.slice(titleEnd)];
        const [beforeTitle, title] = [head.slice(0, head.indexOf('<title>')), head.slice(head.indexOf('<title>'))];
        return `${beforeTitle}${tags[0]}\n    ${title}\n    ${tags.slice(1).join('\n    ')}${rest}`;
      },
    },
  };
}
