// Fails on any import between the pages' folders that points up the layer order or closes a cycle
// within one layer. Usage: node tests/layers/checkLayers.mjs [ROOT [LAYERS]] (defaults: src,
// src/layers.txt). Each file belongs to the top folder of ROOT holding it (`.` for ROOT's own files).
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, normalize, relative, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const IMPORT = /(?:\bfrom\s*|\bimport\s*\(?\s*)['"](\.{1,2}\/[^'"]*)['"]/g;
const SOURCE = /\.(ts|tsx|js|jsx|mjs)$/;

export function readLayers(text) {
  const layerOf = new Map();
  text.split('\n').forEach((raw) => {
    const folders = raw.replace(/#.*/, '').trim().split(/\s+/).filter(Boolean);
    if (folders.length > 0) {
      const index = new Set(layerOf.values()).size;
      folders.forEach((folder) => layerOf.set(folder, index));
    }
  });
  return layerOf;
}

function* sourceFiles(directory) {
  for (const name of readdirSync(directory).sort()) {
    const path = join(directory, name);
    if (statSync(path).isDirectory()) yield* sourceFiles(path);
    else if (SOURCE.test(name) && !name.includes('.test.')) yield path;
  }
}

// `path` may name a folder (an import of its index) or a file with or without its extension.
const folderOf = (root, path) => {
  const parts = relative(root, path).split(sep);
  if (parts.length > 1) return parts[0];
  return existsSync(path) && statSync(path).isDirectory() ? parts[0] : '.';
};

// Every import from one folder to another: { from, to, where }.
export function importEdges(root) {
  const edges = [];
  for (const path of sourceFiles(root)) {
    const text = readFileSync(path, 'utf8');
    for (const match of text.matchAll(IMPORT)) {
      const target = normalize(join(dirname(path), match[1]));
      if (relative(root, target).startsWith('..')) continue;
      const from = folderOf(root, path);
      const to = folderOf(root, target);
      const line = text.slice(0, match.index).split('\n').length;
      if (from !== to) edges.push({ from, to, where: `${path}:${line}` });
    }
  }
  return edges;
}

// The problems as lines: folders in no layer, upward imports, cycles within a layer.
export function layerProblems(root, layerOf) {
  const problems = [];
  const edges = importEdges(root);
  const unplaced = new Set([...sourceFiles(root)].map((path) => folderOf(root, path)).filter((folder) => !layerOf.has(folder)));
  unplaced.forEach((folder) => problems.push(`${join(root, folder)}: a folder in no layer; add it to the layer file`));
  const sideways = new Map();
  for (const { from, to, where } of edges) {
    if (!layerOf.has(from) || !layerOf.has(to)) continue;
    if (layerOf.get(to) > layerOf.get(from)) problems.push(`${where}: ${from} imports ${to}, a higher layer`);
    else if (layerOf.get(to) === layerOf.get(from)) sideways.set(from, new Set([...(sideways.get(from) ?? []), to]));
  }
  const reaches = (start, goal, seen = new Set()) =>
    [...(sideways.get(start) ?? [])].some((next) => next === goal || (!seen.has(next) && (seen.add(next), reaches(next, goal, seen))));
  for (const [from, tos] of sideways) {
    for (const to of tos) if (from < to && reaches(to, from)) problems.push(`${root}: ${from} and ${to} import each other (a cycle)`);
  }
  return problems;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const root = process.argv[2] ?? 'src';
  const layers = process.argv[3] ?? join(root, 'layers.txt');
  const problems = layerProblems(root, readLayers(readFileSync(layers, 'utf8')));
  problems.forEach((problem) => console.error(problem));
  if (problems.length > 0) process.exit(1);
  console.log(`layers: the imports between ${root}'s folders point down`);
}
