// The page's folders form layers: a module imports only from its own folder or from folders
// below it, and no module reaches itself again through its imports. The stage's own rooms are
// layered the same way inside it.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

const src = path.resolve(import.meta.dirname, '../src');

/** Lowest first. A folder may import from itself and from any folder before it. */
const layers = ['shared', 'core', 'sound', 'texts', 'music', 'journal', 'store', 'stage', 'export', 'menu'];
/** Files at the top of src wire the page together and may import anything. */
const top = '.';

function modules(dir: string): string[] {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) return modules(full);
    return entry.name.endsWith('.ts') ? [full] : [];
  });
}

function importsOf(file: string): string[] {
  const text = fs.readFileSync(file, 'utf8');
  const found = [...text.matchAll(/(?:^|\n)\s*(?:import|export)\b[^;]*?from\s+'(\.[^']+)'/g)];
  return found.map((m) => path.resolve(path.dirname(file), m[1]!));
}

const folderOf = (file: string) => path.relative(src, path.dirname(file)).split(path.sep)[0] || top;

/** The stage's rooms, lowest first. Files at the top of stage/ boot it and may import any room. */
const stageRooms = ['scene', 'session', 'draw', 'loop', 'controls', 'input'];
const stage = path.join(src, 'stage');
const roomOf = (file: string) => path.relative(stage, path.dirname(file)).split(path.sep)[0] || top;
const inStage = (file: string) => !path.relative(stage, file).startsWith('..');

const graph = new Map(modules(src).map((file) => [file, importsOf(file)]));

test('every folder of the page is a known layer', () => {
  for (const file of graph.keys()) {
    const folder = folderOf(file);
    assert.ok(folder === top || layers.includes(folder), `${path.relative(src, file)} is in no layer`);
  }
});

test('no module imports from a folder above its own', () => {
  const wrong: string[] = [];
  for (const [file, imports] of graph) {
    const from = folderOf(file);
    if (from === top) continue;
    for (const target of imports) {
      const to = folderOf(target);
      if (to === top || layers.indexOf(to) > layers.indexOf(from)) {
        wrong.push(`${path.relative(src, file)} -> ${path.relative(src, target)}`);
      }
    }
  }
  assert.deepEqual(wrong, []);
});

test('no module reaches itself through its imports', () => {
  const state = new Map<string, 'open' | 'done'>();
  const circles: string[] = [];
  const visit = (file: string, trail: string[]) => {
    if (state.get(file) === 'done') return;
    if (state.get(file) === 'open') {
      circles.push(
        [...trail.slice(trail.indexOf(file)), file].map((f) => path.relative(src, f)).join(' -> '),
      );
      return;
    }
    state.set(file, 'open');
    for (const next of graph.get(file) ?? []) visit(next, [...trail, file]);
    state.set(file, 'done');
  };
  for (const file of graph.keys()) visit(file, []);
  assert.deepEqual(circles, []);
});

test('every module of the stage is in a known room or boots it', () => {
  for (const file of graph.keys()) {
    if (!inStage(file)) continue;
    const room = roomOf(file);
    assert.ok(room === top || stageRooms.includes(room), `${path.relative(src, file)} is in no room`);
  }
});

test('no stage module imports from a room above its own', () => {
  const wrong: string[] = [];
  for (const [file, imports] of graph) {
    if (!inStage(file) || roomOf(file) === top) continue;
    const from = stageRooms.indexOf(roomOf(file));
    for (const target of imports) {
      if (!inStage(target)) continue;
      const to = roomOf(target);
      if (to === top || stageRooms.indexOf(to) > from) {
        wrong.push(`${path.relative(src, file)} -> ${path.relative(src, target)}`);
      }
    }
  }
  assert.deepEqual(wrong, []);
});
