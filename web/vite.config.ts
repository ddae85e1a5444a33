import { resolve } from 'node:path';
import react from '@vitejs/plugin-react';
import { defineConfig } from 'vitest/config';
import { devArt } from './devArt';
import { pageShells } from './pageShells';
import { promptTexts } from './promptTexts';

// The character art is build output (sprite strips and the face layout module): the page build
// and the test command name its folder; from web/ it defaults to the usual build tree's.
const generatedArt = process.env.PEMO_GENERATED_ART || resolve(__dirname, '../build/generated/art');

// One module per front-end part; the UI library rides in the shared module.
const CHUNKS: Array<[RegExp, string]> = [
  [/\/node_modules\//, 'userPreferences'],
  [/vite\/preload-helper|commonjsHelpers/, 'userPreferences'],
  // The shared module: the preferences record, the host bridge and its commands, the page bus, both
  // languages, the catalogues, the companion data and the one style sheet; the framework's own
  // modules apart.
  [/\/src\/(userPreferences|bus|i18n|catalogues|companionData)\/|\/src\/pages\.css$/, 'userPreferences'],
  [/\/src\/host\/(?!(core|ipc|window|event|frame|commandVocabulary)\.ts$)/, 'userPreferences'],
  [/\/src\/useCompanion\//, 'useCompanion'],
  [/\/src\/PemoCharacter\//, 'PemoCharacter'],
  [/\/src\/(PromptOptimizerPanel|OptimizerWindow)\//, 'PromptOptimizerPanel'],
  [/\/src\/CompanionPreview\//, 'CompanionPreview'],
  [/\/src\/host\/(core|ipc|window)\.ts$/, 'core'],
  [/\/src\/host\/event\.ts$/, 'event'],
];

export default defineConfig({
  resolve: { alias: { '@pemo-art': generatedArt } },
  // `npm run dev`: the workbench (and the two windows' pages) from their sources, on loopback only.
  server: { host: '127.0.0.1', port: 5173, strictPort: true },
  plugins: [
    react(),
    devArt(generatedArt),
    promptTexts(),
    pageShells({
      'index.html': { entry: 'main', preloads: ['userPreferences', 'PromptOptimizerPanel', 'PemoCharacter', 'useCompanion'] },
      'pet.html': { entry: 'pet', preloads: ['userPreferences', 'useCompanion', 'PemoCharacter'] },
      'optimizer.html': { entry: 'optimizer', preloads: ['userPreferences', 'core', 'event', 'PromptOptimizerPanel'] },
    }),
  ],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    modulePreload: { polyfill: false },
    rollupOptions: {
      input: {
        main: resolve(__dirname, 'index.html'),
        pet: resolve(__dirname, 'pet.html'),
        optimizer: resolve(__dirname, 'optimizer.html'),
      },
      output: {
        entryFileNames: 'assets/[name]-[hash].js',
        chunkFileNames: 'assets/[name]-[hash].js',
        assetFileNames: 'assets/[name]-[hash][extname]',
        manualChunks(id) {
          return CHUNKS.find(([pattern]) => pattern.test(id))?.[1];
        },
      },
    },
  },
  test: {
    include: ['src/**/*.test.ts', 'src/**/*.test.tsx', 'tests/unit/**/*.test.ts', 'tests/unit/**/*.test.tsx'],
    environment: 'node',
  },
});
