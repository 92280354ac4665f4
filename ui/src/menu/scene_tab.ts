// The Scene tab: one card per ball on the stage to set its tempo, tone, instrument, chord,
// entry offset, subdivision and accent pattern. Cards are not rebuilt after an edit: the ball
// may move or restart, but the card keeps what was chosen until the sheet is opened or
// refreshed again.

import { clamp, roundHalfUp } from '../shared/numbers.ts';
import { pitchGrid } from '../sound/pitch_grid.ts';
import { voicings } from '../sound/voicings.ts';
import type { BallSummary } from '../stage/scene/scene.ts';
import { materialName, noteName, uiText, voicingName } from '../texts/localisation.ts';
import { materialNames } from '../texts/material_names.ts';
import { card, choice, emptyText, fieldNumber, fieldRow, numberField } from './menu_dom.ts';
import { byId, type MenuSheet } from './menu_state.ts';
import { clampPresetTempo } from '../music/tempo_marks.ts';
import { SUBDIVISION_MAX, SUBDIVISION_MIN } from '../music/rhythm.ts';
import { accentRow } from './accent_row.ts';
import { renderOwnSounds } from './own_sounds_section.ts';
import { TEMPO_MAX, TEMPO_MIN } from '../shared/ranges.ts';

/** The Tone choice's value for "no fixed note": the tone follows the thread. */
const AUTO_TONE = -1;
const MAX_ENTRY = 0.9;
/** An own sound's option in the instrument list: past every built-in. */
const OWN_OPTION = 1000;

const indexes = (count: number) => Array.from({ length: count }, (_, i) => i);

function ballCard(sheet: MenuSheet, ball: BallSummary, index: number): HTMLElement {
  const { doc, controls } = sheet;
  // The scene may have changed under the open sheet (a ball deleted on the stage): edit the
  // ball this card was made for wherever it now is, and nothing when it is gone.
  const edit = (changes: Parameters<typeof controls.onEditBall>[1]) => {
    const now = controls.getSceneBalls().findIndex((b) => b.seq === ball.seq);
    if (now >= 0) controls.onEditBall(now, changes);
  };
  const el = card(doc, `${uiText('ballLabel')} ${index + 1}`);

  const tempo = numberField(doc, {
    min: TEMPO_MIN,
    max: TEMPO_MAX,
    step: 1,
    value: roundHalfUp(ball.bpm),
    numeric: true,
  });
  tempo.addEventListener('change', () => {
    const t = clampPresetTempo(fieldNumber(tempo));
    tempo.value = String(t);
    edit({ bpm: t });
  });

  const toneOptions: [number, string][] = [
    [AUTO_TONE, uiText('toneAuto')],
    ...indexes(pitchGrid.length).map((i): [number, string] => [i, noteName(i)]),
  ];
  const tone = choice(doc, toneOptions, ball.note ?? AUTO_TONE);
  tone.addEventListener('change', () => {
    const v = Number(tone.value);
    edit({ note: v < 0 ? null : v });
  });

  // The player's own sounds follow the built-ins, as in the picker.
  const own = sheet.ownSounds?.list() ?? [];
  const held = own.findIndex((s) => s.id === ball.sound);
  const instrument = choice(
    doc,
    [
      ...indexes(materialNames.length).map((i): [number, string] => [i, materialName(i)]),
      ...own.map((s, i): [number, string] => [OWN_OPTION + i, s.name]),
    ],
    held >= 0 ? OWN_OPTION + held : ball.material,
  );
  instrument.addEventListener('change', () => {
    const v = Number(instrument.value);
    edit(v >= OWN_OPTION ? { sound: own[v - OWN_OPTION]!.id } : { material: v });
  });

  const chord = choice(
    doc,
    indexes(voicings.length).map((i) => [i, voicingName(i)]),
    ball.voicing,
  );
  chord.addEventListener('change', () => edit({ voicing: Number(chord.value) }));

  const entry = numberField(doc, { min: 0, max: MAX_ENTRY, step: 0.05, value: ball.offset });
  entry.addEventListener('change', () => {
    const v = fieldNumber(entry);
    edit({ offset: Number.isFinite(v) ? clamp(v, 0, MAX_ENTRY) : 0 });
  });

  const subdivisionOptions = indexes(SUBDIVISION_MAX - SUBDIVISION_MIN + 1).map((i): [number, string] => {
    const n = SUBDIVISION_MIN + i;
    return [n, n === 1 ? uiText('subdivisionNone') : `${n} ${uiText('subdivisionPer')}`];
  });
  const subdivision = choice(doc, subdivisionOptions, ball.subdivision);
  subdivision.addEventListener('change', () => edit({ subdivision: Number(subdivision.value) }));

  const accents = accentRow(doc, { accents: ball.accents, own: ball.ownAccents }, (changed) => {
    edit({ accents: changed });
    const now = controls.getSceneBalls().find((b) => b.seq === ball.seq);
    return now ? { accents: now.accents, own: now.ownAccents } : null;
  });

  el.append(
    fieldRow(doc, uiText('fieldTempo'), tempo),
    fieldRow(doc, uiText('fieldTone'), tone),
    fieldRow(doc, uiText('fieldInstrument'), instrument),
    fieldRow(doc, uiText('fieldChord'), chord),
    fieldRow(doc, uiText('fieldEntry'), entry),
    fieldRow(doc, uiText('fieldSubdivision'), subdivision),
    accents,
  );
  return el;
}

export function renderSceneTab(sheet: MenuSheet): void {
  const grid = byId(sheet, 'scene-grid');
  if (!grid) return;
  renderOwnSounds(sheet, () => renderBalls(sheet, grid));
  renderBalls(sheet, grid);
}

function renderBalls(sheet: MenuSheet, grid: HTMLElement): void {
  const balls = sheet.controls.getSceneBalls();
  if (balls.length === 0) {
    grid.replaceChildren(emptyText(sheet.doc, uiText('noSchemes')));
    return;
  }
  grid.replaceChildren(...balls.map((ball, i) => ballCard(sheet, ball, i)));
}

/** Clearing empties the stage and shows the empty tab; the sheet stays open. */
export function wireSceneTab(sheet: MenuSheet): void {
  byId(sheet, 'scene-clear')?.addEventListener('click', () => {
    sheet.controls.onClearScene();
    renderSceneTab(sheet);
  });
}
