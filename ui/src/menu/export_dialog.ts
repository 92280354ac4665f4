// The Export… box of the Schemes tab: what to render (the scene on the stage, a saved scheme, a
// stored routine), the length (seconds or bars; a routine whole, its open parts for the bars
// given), the format and the rate; then the file's place (the host's save dialog, or a download),
// a progress bar with the time left, and Cancel. The render runs in short chunks with the page's
// turn between them, so the stage goes on swinging and sounding while it runs. Every outcome is
// one line under the box. The box reads the stage and the store when it is drawn and again when
// an export starts, and knows a choice by what it is, so a list changed meanwhile cannot swap it.

import type { ExportLength } from '../export/export_request.ts';
import { planSource } from '../export/export_plan.ts';
import { runExport, type ExportProgress } from '../export/export_run.ts';
import { uiText } from '../texts/localisation.ts';
import { exportChoices, type ExportChoice } from './export_sources.ts';
import { soundFileName, TargetFailed, type ExportFormat, type TargetError } from './export_targets.ts';
import { byId, type MenuSheet } from './menu_state.ts';

interface ExportBox {
  choices: ExportChoice[];
  running: boolean;
  cancelled: boolean;
}

const boxes = new WeakMap<MenuSheet, ExportBox>();

function boxOf(sheet: MenuSheet): ExportBox {
  let box = boxes.get(sheet);
  if (!box) boxes.set(sheet, (box = { choices: [], running: false, cancelled: false }));
  return box;
}

const input = (sheet: MenuSheet, id: string) => byId(sheet, id) as HTMLInputElement | null;
const select = (sheet: MenuSheet, id: string) => byId(sheet, id) as HTMLSelectElement | null;

function say(sheet: MenuSheet, text: string): void {
  const status = byId(sheet, 'export-status');
  if (status) status.textContent = text;
}

/** m:ss, or h:mm:ss past an hour. */
export function clockText(seconds: number): string {
  const s = Math.max(0, Math.round(seconds));
  const mm = String(Math.floor(s / 60) % 60).padStart(s >= 3600 ? 2 : 1, '0');
  const ss = String(s % 60).padStart(2, '0');
  return s >= 3600 ? `${Math.floor(s / 3600)}:${mm}:${ss}` : `${mm}:${ss}`;
}

function errorText(error: TargetError): string {
  if (error.code === 'full') return uiText('exportDiskFull');
  if (error.code === 'denied') return uiText('exportDenied');
  return `${uiText('exportFailed')} ${error.detail}`.trim();
}

/** Why a track of `frames` frames at `rate` cannot be a file of at most `limit` frames: the most
 *  the format holds at this rate and depth, and the track's own length. */
export function tooLongText(limit: number, frames: number, rate: number): string {
  const most = clockText(Math.floor(limit / rate));
  const length = clockText(Math.ceil(frames / rate));
  return `${uiText('exportWavTooLong')} ${most}, ${uiText('exportTrackLasts')} ${length}. ${uiText('exportShorter')}`;
}

/** Any failure as the status line says it. */
function failureText(error: unknown): string {
  if (error instanceof TargetFailed) return errorText(error.error);
  return `${uiText('exportFailed')} ${error instanceof Error ? error.message : String(error)}`.trim();
}

function chosen(sheet: MenuSheet): ExportChoice | undefined {
  const value = select(sheet, 'export-what')?.value;
  return boxOf(sheet).choices.find((choice) => choice.value === value);
}

/** The choice made, found again in the lists as the stage and the store hold them now (the
 *  box redrawn to match); undefined when it is no longer there. */
function chosenNow(sheet: MenuSheet): ExportChoice | undefined {
  const value = select(sheet, 'export-what')?.value;
  renderExportBox(sheet);
  return boxOf(sheet).choices.find((choice) => choice.value === value);
}

/** A routine renders whole; a scene or scheme takes seconds or bars. */
function fitLength(sheet: MenuSheet): void {
  const choice = chosen(sheet);
  const unit = select(sheet, 'export-unit');
  const amount = input(sheet, 'export-amount');
  const hint = byId(sheet, 'export-open-bars');
  if (!unit || !amount || !hint) return;
  const routine = choice?.kind === 'routine';
  for (const option of unit.options) option.hidden = routine !== (option.value === 'whole');
  if (routine) unit.value = 'whole';
  else if (unit.value === 'whole') unit.value = 'seconds';
  amount.hidden = routine && !choice?.openParts;
  hint.hidden = !(routine && choice?.openParts);
}

/** Fills the choices from the stage and the store, keeping the one chosen where it still is. */
export function renderExportBox(sheet: MenuSheet): void {
  const port = sheet.exports;
  const what = select(sheet, 'export-what');
  if (!what) return;
  const box = boxOf(sheet);
  const before = what.value;
  box.choices = exportChoices(sheet.controls, sheet.storage);
  what.replaceChildren(
    ...box.choices.map((choice) => {
      const option = sheet.doc.createElement('option');
      option.value = choice.value;
      const kind = choice.kind === 'routine' ? uiText('routineDefault') : uiText('schemeDefault');
      option.textContent = choice.kind === 'scene' ? uiText('exportCurrentScene') : `${kind}: ${choice.name}`;
      return option;
    }),
  );
  if (box.choices.some((choice) => choice.value === before)) what.value = before;
  const flac = byId(sheet, 'export-flac') as HTMLOptionElement | null;
  if (flac) flac.hidden = !port.formats.includes('flac');
  const format = select(sheet, 'export-format');
  if (format && !port.formats.includes(format.value as ExportFormat)) format.value = 'wav24';
  fitLength(sheet);
}

function lengthAsked(sheet: MenuSheet): ExportLength | null {
  const amount = Number(input(sheet, 'export-amount')?.value);
  const unit = select(sheet, 'export-unit')?.value;
  if (unit === 'seconds') return { seconds: amount };
  if (unit === 'bars' || chosen(sheet)?.openParts) return { bars: amount };
  return null;
}

function showRunning(sheet: MenuSheet, running: boolean): void {
  const start = byId(sheet, 'export-start') as HTMLButtonElement | null;
  const cancel = byId(sheet, 'export-cancel');
  const bar = byId(sheet, 'export-progress') as HTMLProgressElement | null;
  if (start) start.disabled = running;
  if (cancel) cancel.hidden = !running;
  if (bar) {
    bar.hidden = !running;
    bar.value = 0;
  }
}

function showProgress(sheet: MenuSheet, progress: ExportProgress): void {
  const bar = byId(sheet, 'export-progress') as HTMLProgressElement | null;
  if (bar) bar.value = progress.frames > 0 ? progress.done / progress.frames : 0;
  if (progress.secondsLeft !== null)
    say(sheet, `${uiText('exportTimeLeft')} ${clockText(progress.secondsLeft)}`);
}

const nextTurn = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/** While an export runs, live beats are handed out this far ahead, this often: its steps (a
 *  chunk mixed, a batch of strikes rendered) hold the page up to a tenth of a second or so, as
 *  long as the scheduler's usual look-ahead, and a beat due then would come late. */
const LIVE_REACH = 0.5;
const LIVE_REACH_EVERY_MS = 50;

export async function startExport(sheet: MenuSheet): Promise<void> {
  const port = sheet.exports;
  const box = boxOf(sheet);
  if (box.running) return;
  const choice = chosenNow(sheet);
  if (!choice) return say(sheet, uiText('exportGone'));
  box.running = true;
  box.cancelled = false;
  showRunning(sheet, true);
  say(sheet, '');
  sheet.controls.handOutAhead(LIVE_REACH);
  const ahead = setInterval(() => sheet.controls.handOutAhead(LIVE_REACH), LIVE_REACH_EVERY_MS);
  try {
    const rate = Number(select(sheet, 'export-rate')?.value);
    const format = (select(sheet, 'export-format')?.value ?? 'wav24') as ExportFormat;
    // Each export is a run of its own: the gap trainer rests other beats, as a new run live does.
    const source = { ...choice.source(), own: sheet.ownSounds?.slots() ?? [] };
    const planned = await planSource(source, lengthAsked(sheet), rate, sheet.controls.newSeed());
    if (!planned.ok) return say(sheet, `${uiText('exportFailed')} ${planned.message}`);
    const limit = port.frameLimit(format);
    if (limit !== null && planned.plan.frames > limit)
      return say(sheet, tooLongText(limit, planned.plan.frames, rate));
    const begun = await port.begin(soundFileName(choice.name, format), format, rate);
    if (!begun.ok) return say(sheet, begun.cancelled ? '' : errorText(begun.error));
    const target = begun.target;
    const hooks = {
      now: () => sheet.now(),
      pause: nextTurn,
      progress: (progress: ExportProgress) => showProgress(sheet, progress),
      cancelled: () => box.cancelled,
    };
    let outcome;
    try {
      outcome = await runExport(planned.plan, target, hooks);
    } catch (error) {
      await target.abandon();
      throw error;
    }
    if (outcome === 'cancelled') {
      await target.abandon();
      return say(sheet, uiText('exportCancelled'));
    }
    const finished = await target.finish();
    say(sheet, finished.ok ? `${uiText('exportDone')} ${finished.name}` : errorText(finished.error));
  } catch (error) {
    // Planning, the save dialog or the render: whatever fails is said, never left unseen.
    say(sheet, failureText(error));
  } finally {
    clearInterval(ahead);
    box.running = false;
    showRunning(sheet, false);
  }
}

export function wireExportBox(sheet: MenuSheet): void {
  const opener = byId(sheet, 'export-open');
  const box = byId(sheet, 'export-box');
  opener?.addEventListener('click', () => {
    if (!box) return;
    box.hidden = !box.hidden;
    opener.setAttribute('aria-expanded', String(!box.hidden));
    if (!box.hidden) renderExportBox(sheet);
  });
  select(sheet, 'export-what')?.addEventListener('change', () => fitLength(sheet));
  byId(sheet, 'export-start')?.addEventListener('click', () => void startExport(sheet));
  byId(sheet, 'export-cancel')?.addEventListener('click', () => {
    boxOf(sheet).cancelled = true;
  });
}
