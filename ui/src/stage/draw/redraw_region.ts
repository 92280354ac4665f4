// Which part of the stage the next frame has to paint again. The web view copies and shows the
// canvas's changed rectangle, so a frame that repaints only the box around what moved costs a
// fraction of one that repaints the whole window. Inside that box the frame is painted in full,
// layer by layer, so its pixels are those of a whole redraw; outside it they are the last
// frame's, which a whole redraw would also have given because nothing there changed.
// Pure functions over the views and a small memory of the last frame.

import type { BallView } from './ball_view.ts';
import { CARD_H, CARD_W, cardPosition } from './draw_card.ts';
import { FOCUS_RING_GAP } from './draw_focus.ts';
import { glintKey, glintTarget, type GlintLevels } from './draw_reflections.ts';
import type { StageLayout } from '../scene/layout.ts';

/** A rectangle in layout pixels. */
export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** What the last frame showed of each ball, and of the stage around them. */
export interface PictureMemory {
  /** Everything but the balls that a frame's picture depends on; a change repaints everything. */
  stageKey: string;
  balls: Map<number, { key: string; box: Box }>;
}

export interface StageFacts {
  layout: StageLayout;
  someDragged: boolean;
  someArmed: boolean;
  trashLabel: string;
  focusedSeq: number | null;
  /** Canvas size in device pixels and device pixels per layout pixel. */
  canvasWidth: number;
  canvasHeight: number;
  scale: number;
}

/** Above this share of the stage a whole redraw costs the same and needs no clip. */
export const WHOLE_SHARE = 0.85;

/** Lines and antialiasing spill up to this far outside the shapes' geometry. */
const PAD = 3;

function union(a: Box, b: Box): Box {
  return {
    left: Math.min(a.left, b.left),
    top: Math.min(a.top, b.top),
    right: Math.max(a.right, b.right),
    bottom: Math.max(a.bottom, b.bottom),
  };
}

/**
 * Everything drawn for one ball except its tone arcs: thread and pivot dot, glow, pulse ring,
 * body, reflections, floor shadow, focus ring and card.
 */
export function ballBox(layout: StageLayout, v: BallView): Box {
  // The glow (2.1 r) is the widest of the ball's own layers: ring 1.55 r, shadow 1.57 r below,
  // focus ring r + 7 plus its halo.
  const reach = Math.max(2.1 * v.radius, v.radius + FOCUS_RING_GAP + 3) + PAD;
  const midX = (v.pivotX + v.x) / 2 + 0.06 * (v.x - v.pivotX);
  const midY = (v.pivotY + v.y) / 2 + 2.2;
  let box: Box = {
    left: Math.min(v.x - reach, v.pivotX - PAD, midX - PAD),
    top: Math.min(v.y - reach, v.pivotY - PAD, midY - PAD),
    right: Math.max(v.x + reach, v.pivotX + PAD, midX + PAD),
    bottom: Math.max(v.y + reach, v.pivotY + PAD, midY + PAD),
  };
  if (v.notation) {
    const { left, top } = cardPosition(layout, v);
    box = union(box, {
      left: left - PAD,
      top: top - PAD,
      right: left + CARD_W + PAD,
      bottom: top + CARD_H + PAD,
    });
  }
  return box;
}

/** The fields that change a ball's own picture (tone arcs aside). */
function ballKey(v: BallView, focused: boolean): string {
  return [
    v.x,
    v.y,
    v.radius,
    v.pivotX,
    v.pivotY,
    v.pulse,
    v.accent,
    v.glow,
    v.deleting,
    v.tear,
    v.material,
    v.notation,
    v.notation ? Math.round(v.bpm) : 0,
    v.notation ? v.materialName : '',
    v.note,
    focused,
  ].join('|');
}

/** The fields of the tone arcs and the subdivision notches, which reach far across the stage
 *  and seldom change. */
function arcsKey(v: BallView): string {
  const notches = v.subdivision > 1 ? `${v.subdivision}:${v.amplitude}:${v.thread}` : '';
  return [v.pivotX, v.pivotY, v.toneIndex, v.showTones, v.note, notches].join('|');
}

function stageKey(facts: StageFacts, views: readonly BallView[]): string {
  const { layout } = facts;
  return [
    facts.canvasWidth,
    facts.canvasHeight,
    facts.scale,
    layout.width,
    layout.height,
    layout.minLength,
    layout.maxLength,
    layout.deleteMargin,
    facts.someDragged,
    facts.someArmed,
    facts.trashLabel,
    views.map((v) => `${v.seq}:${arcsKey(v)}`).join(','),
  ].join('|');
}

/** True when the pair's reflection will be drawn differently next frame. */
function glintMoves(levels: GlintLevels, b: BallView, n: BallView): boolean {
  const level = levels.get(glintKey(b.seq, n.seq));
  const target = glintTarget(b, n);
  return level === undefined ? target !== 0 : level !== target;
}

function near(a: BallView, b: BallView): boolean {
  const reach = a.radius + b.radius + 0.6 * Math.max(a.radius, b.radius);
  return Math.hypot(a.x - b.x, a.y - b.y) <= reach;
}

/** The box snapped outwards to whole device pixels, so the clip has no soft edge. */
function snap(box: Box, scale: number): Box {
  return {
    left: Math.floor(box.left * scale) / scale,
    top: Math.floor(box.top * scale) / scale,
    right: Math.ceil(box.right * scale) / scale,
    bottom: Math.ceil(box.bottom * scale) / scale,
  };
}

/**
 * The box the next frame repaints, or null for the whole stage; `empty` when nothing changed.
 * Updates `memory` to this frame. `levels` are the reflections as the last frame left them.
 */
export function redrawRegion(
  memory: PictureMemory,
  facts: StageFacts,
  views: readonly BallView[],
  levels: GlintLevels,
): Box | null | 'empty' {
  const key = stageKey(facts, views);
  const whole = key !== memory.stageKey;
  memory.stageKey = key;
  const boxes = new Map<number, { key: string; box: Box }>();
  const changed: BallView[] = [];
  let region: Box | null = null;
  let torn = false;
  for (const v of views) {
    const entry = { key: ballKey(v, v.seq === facts.focusedSeq), box: ballBox(facts.layout, v) };
    boxes.set(v.seq, entry);
    // A torn thread sways with the renderer's own clock and hangs anywhere below its pivot.
    if (v.tear > 0.01) torn = true;
    const last = memory.balls.get(v.seq);
    if (last?.key !== entry.key) {
      changed.push(v);
      region = union(region ?? entry.box, last ? union(last.box, entry.box) : entry.box);
    }
  }
  // A ball that stands still still changes where a neighbour's reflection on it does.
  for (const b of views) {
    if (changed.includes(b)) continue;
    const touched = views.some(
      (n) => n !== b && (glintMoves(levels, b, n) || (changed.includes(n) && near(b, n))),
    );
    if (touched) region = union(region ?? boxes.get(b.seq)!.box, boxes.get(b.seq)!.box);
  }
  const previous = memory.balls;
  memory.balls = boxes;
  if (whole || torn || previous.size !== boxes.size) return null;
  if (!region) return 'empty';
  const { width, height } = facts.layout;
  const clipped = snap(
    {
      left: Math.max(0, region.left),
      top: Math.max(0, region.top),
      right: Math.min(width, region.right),
      bottom: Math.min(height, region.bottom),
    },
    facts.scale,
  );
  if (clipped.right <= clipped.left || clipped.bottom <= clipped.top) return 'empty';
  const share = ((clipped.right - clipped.left) * (clipped.bottom - clipped.top)) / (width * height);
  return share > WHOLE_SHARE ? null : clipped;
}

export function emptyMemory(): PictureMemory {
  return { stageKey: '', balls: new Map() };
}
