import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { layerProblems, readLayers } from '../layers/checkLayers.mjs';

const web = resolve(__dirname, '../..');
const problemsOf = (root: string): string[] => layerProblems(root, readLayers(readFileSync(join(root, 'layers.txt'), 'utf8')));

describe('the layer check of the pages', () => {
  it('finds every import between src/ folders pointing down', () => {
    expect(problemsOf(join(web, 'src'))).toEqual([]);
  });

  it('fails on an upward import and names its line, while a test file may import upward', () => {
    const root = join(web, 'tests/layers/fixtures/upward');
    expect(problemsOf(root)).toEqual([`${join(root, 'low/low.ts')}:2: low imports high, a higher layer`]);
  });

  it('fails on two folders of one layer importing each other through their index files', () => {
    const root = join(web, 'tests/layers/fixtures/cycle');
    expect(problemsOf(root)).toEqual([`${root}: left and right import each other (a cycle)`]);
  });

  it('names a folder the layer file does not place', () => {
    expect(layerProblems(join(web, 'tests/layers/fixtures/upward'), readLayers('low\n'))).toContain(
      `${join(web, 'tests/layers/fixtures/upward/high')}: a folder in no layer; add it to the layer file`,
    );
  });
});
