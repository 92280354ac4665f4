// One complete frame of the stage, layer by layer: each layer is finished for every ball
// before the next begins, so cards lie over every ball and every ball over every thread.
// Reads the views and never changes the scene; its own state is the wobble clock and the
// smoothed reflections.

import type { BallView } from './ball_view.ts';
import { drawBackdrop, drawDeleteZone } from './draw_backdrop.ts';
import { drawBall, drawFloorShadow } from './draw_ball.ts';
import { drawCard } from './draw_card.ts';
import { drawFocusRing } from './draw_focus.ts';
import { drawHits, liveHits, type HitMark } from './draw_hits.ts';
import { drawReflections, stepReflections, type GlintLevels } from './draw_reflections.ts';
import { drawThread, drawTornThread } from './draw_thread.ts';
import { drawToneArcs } from './draw_tones.ts';
import { drawNotches } from './draw_notches.ts';
import type { StageLayout } from '../scene/layout.ts';
import { ballBox, emptyMemory, redrawRegion, type Box, type PictureMemory } from './redraw_region.ts';
import { SpriteCache } from './sprite_cache.ts';

export interface RendererState {
  animTime: number;
  glintLevels: GlintLevels;
  /** Bodies and the floor shadow, rendered once per radius and device scale. */
  sprites: SpriteCache;
  /** What the last frame showed; absent, every frame repaints the whole stage. */
  picture?: PictureMemory;
  /** The last frame showed hit marks: the next repaints the whole stage, so none is left. */
  hitsShown?: boolean;
}

/** `partial` false repaints the whole stage every frame (the reference the partial one matches). */
export function createRenderer(partial = true): RendererState {
  const renderer: RendererState = { animTime: 0, glintLevels: new Map(), sprites: new SpriteCache() };
  if (partial) renderer.picture = emptyMemory();
  return renderer;
}

/** Device pixels per layout pixel, from the canvas's transform. */
function deviceScale(ctx: CanvasRenderingContext2D): number {
  const a = typeof ctx.getTransform === 'function' ? ctx.getTransform()?.a : undefined;
  return typeof a === 'number' && Number.isFinite(a) && a > 0 ? a : 1;
}

export interface FrameInput {
  layout: StageLayout;
  views: readonly BallView[];
  someDragged: boolean;
  someArmed: boolean;
  dt: number;
  /** The delete zone's label in the current language. */
  trashLabel: string;
  /** The ball that has the keyboard focus gets a ring. */
  focusedSeq?: number | null;
  /** Where the player played, and the picture's time to fade the marks by. */
  hits?: { readonly marks: readonly HitMark[]; readonly time: number };
}

/** A view with a damaged position cannot be drawn; canvas gradients throw on non-finite input. */
function drawable(v: BallView): boolean {
  return (
    Number.isFinite(v.x) &&
    Number.isFinite(v.y) &&
    Number.isFinite(v.radius) &&
    v.radius > 0 &&
    Number.isFinite(v.pivotX) &&
    Number.isFinite(v.pivotY) &&
    Number.isFinite(v.thread)
  );
}

/** The region of this frame: the whole stage (null), a box, or nothing at all ('empty'). */
function regionOf(
  ctx: CanvasRenderingContext2D,
  renderer: RendererState,
  input: FrameInput,
  views: BallView[],
) {
  if (!renderer.picture) return null;
  return redrawRegion(
    renderer.picture,
    {
      layout: input.layout,
      someDragged: input.someDragged,
      someArmed: input.someArmed,
      trashLabel: input.trashLabel,
      focusedSeq: input.focusedSeq ?? null,
      canvasWidth: ctx.canvas?.width ?? 0,
      canvasHeight: ctx.canvas?.height ?? 0,
      scale: deviceScale(ctx),
    },
    views,
    renderer.glintLevels,
  );
}

function meets(a: Box, b: Box): boolean {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

export function drawStage(ctx: CanvasRenderingContext2D, renderer: RendererState, input: FrameInput): void {
  const { layout, dt } = input;
  if (Number.isFinite(dt)) renderer.animTime += dt;
  const views = input.views.filter(drawable).sort((a, b) => a.seq - b.seq);
  const hits = input.hits ? liveHits(input.hits.marks, input.hits.time) : [];
  // Marks lie anywhere on the arcs and fade by themselves: while any shows (and once more after
  // the last, to clear it) the whole stage is painted. The memory still learns this frame.
  const changed = regionOf(ctx, renderer, input, views);
  const region = hits.length > 0 || renderer.hitsShown ? null : changed;
  renderer.hitsShown = hits.length > 0;
  if (region === 'empty') {
    // Nothing on the stage changed; the reflections are settled, so stepping them keeps them.
    for (const v of views) stepReflections(renderer.glintLevels, v, views, dt);
    return;
  }
  // Inside the region every layer is painted as a whole frame paints it; a ball that lies
  // wholly outside is left out, which changes no pixel the clip lets through.
  const shown = region ? views.filter((v) => meets(ballBox(layout, v), region)) : views;
  if (region) {
    ctx.save();
    ctx.beginPath();
    ctx.rect(region.left, region.top, region.right - region.left, region.bottom - region.top);
    ctx.clip();
  }
  drawBackdrop(ctx, layout, region ?? undefined);
  if (input.someDragged) drawDeleteZone(ctx, layout, input.someArmed, input.trashLabel);
  for (const v of views) {
    drawToneArcs(ctx, layout, v);
    drawNotches(ctx, v);
  }
  for (const v of shown) {
    if (v.tear > 0.01) drawTornThread(ctx, v, renderer.animTime);
    else drawThread(ctx, v);
  }
  const scale = deviceScale(ctx);
  for (const v of shown) drawFloorShadow(ctx, v, renderer.sprites, scale);
  for (const v of views) {
    if (!shown.includes(v)) {
      stepReflections(renderer.glintLevels, v, views, dt);
      continue;
    }
    drawBall(ctx, v, renderer.sprites, scale);
    drawReflections(ctx, renderer.glintLevels, v, views, dt, renderer.sprites, scale);
  }
  if (input.hits) drawHits(ctx, views, hits, input.hits.time);
  const focused = shown.find((v) => v.seq === input.focusedSeq);
  drawFocusRing(ctx, focused);
  for (const v of shown) if (v.notation) drawCard(ctx, layout, v);
  if (region) ctx.restore();
}
