// Balls mirror their neighbours: each ball shows a soft reflection of every ball above or level
// with it within reach. The strength of each reflection is smoothed between frames, rising fast
// when balls swing towards each other and fading slowly when they part.

import type { BallView } from './ball_view.ts';
import { renderSprite, stamp, type Sprite, type SpriteCache } from './sprite_cache.ts';

/** Smoothed strengths by ordered pair (this ball's seq, neighbour's seq); missing means 0. */
export type GlintLevels = Map<number, number>;

export function glintKey(seq: number, neighbourSeq: number): number {
  return seq * 2 ** 26 + neighbourSeq;
}

function clamp01(v: number): number {
  return v < 0 ? 0 : v > 1 ? 1 : v;
}

function finiteOr0(v: number): number {
  return Number.isFinite(v) ? v : 0;
}

/** The reflection of `n` that ball `b` aims for: neighbours lower than b are not reflected. */
export function glintTarget(b: BallView, n: BallView): number {
  const s = Math.hypot(n.x - b.x, n.y - b.y);
  const reach = b.radius + n.radius + 0.6 * Math.max(b.radius, n.radius);
  const hf = clamp01((b.y - n.y + 0.15 * b.radius) / b.radius);
  return hf * clamp01(1 - s / reach);
}

/** Closer than a thousandth, a reflection differs by under a tenth of a colour level (0.26 × 255 × 0.001). */
export const GLINT_SETTLED = 0.001;

/** Moves the pair's level one frame towards its target and returns it. */
export function stepGlint(levels: GlintLevels, b: BallView, n: BallView, dt: number): number {
  const dx = n.x - b.x;
  const dy = n.y - b.y;
  const s = Math.hypot(dx, dy);
  const target = glintTarget(b, n);
  const u = s < 0.001 ? 0 : Math.max(0, finiteOr0(((b.vx - n.vx) * dx + (b.vy - n.vy) * dy) / s));
  const key = glintKey(b.seq, n.seq);
  let level = levels.get(key) ?? 0;
  const rate = target > level ? 3 + u / 140 : 1.7;
  level += (target - level) * (1 - Math.exp(-rate * dt));
  // The approach never ends by itself; this close it draws the same pixels, and a level that
  // stops changing lets a still scene stop drawing.
  if (Math.abs(target - level) < GLINT_SETTLED) level = target;
  if (level < 0.004 && target === 0) levels.delete(key);
  else levels.set(key, level);
  return level;
}

function fillRadial(ctx: CanvasRenderingContext2D, g: CanvasGradient, x: number, y: number, r: number): void {
  ctx.beginPath();
  ctx.arc(x, y, r, 0, 2 * Math.PI);
  ctx.fillStyle = g;
  ctx.fill();
}

function paintContactShadow(ctx: CanvasRenderingContext2D, x: number, y: number, r: number, a: number): void {
  const g = ctx.createRadialGradient(x, y, 0, x, y, r);
  g.addColorStop(0, `rgba(0, 0, 0, ${0.22 * a})`);
  g.addColorStop(0.5, `rgba(0, 0, 0, ${0.11 * a})`);
  g.addColorStop(1, 'rgba(0, 0, 0, 0)');
  fillRadial(ctx, g, x, y, r);
}

/** The neighbour's image, brightest towards it: direction (ux, uy) from the ball to the neighbour. */
function paintReflection(
  ctx: CanvasRenderingContext2D,
  cx: number,
  cy: number,
  ux: number,
  uy: number,
  rho: number,
  a: number,
): void {
  const g = ctx.createRadialGradient(cx - 0.45 * rho * ux, cy - 0.45 * rho * uy, 0.25 * rho, cx, cy, rho);
  g.addColorStop(0, `rgba(246, 249, 254, ${0.26 * a})`);
  g.addColorStop(0.45, `rgba(178, 190, 210, ${0.13 * a})`);
  g.addColorStop(1, 'rgba(120, 132, 152, 0)');
  fillRadial(ctx, g, cx, cy, rho);
}

function paintCore(ctx: CanvasRenderingContext2D, x: number, y: number, r: number): void {
  const g = ctx.createRadialGradient(x, y, 0, x, y, r);
  g.addColorStop(0, 'rgba(0, 0, 0, 0.12)');
  g.addColorStop(1, 'rgba(0, 0, 0, 0)');
  fillRadial(ctx, g, x, y, r);
}

/** Sprite slots after the bodies and the floor shadow. */
const CONTACT_SLOT = 13;
const REFLECTION_SLOT = 14;
const CORE_SLOT = 15;

interface ReflectionSprites {
  contact: Sprite;
  reflection: Sprite;
  core: Sprite;
}

/**
 * The three pictures at full strength, towards +x, for a neighbour of radius r. Scaling every
 * stop's alpha by the level is the same as drawing at full strength with that global alpha,
 * so one sprite serves every level and a rotation serves every direction.
 */
function reflectionSprites(
  sprites: SpriteCache | undefined,
  r: number,
  scale: number,
): ReflectionSprites | null {
  if (!sprites) return null;
  const rho = 0.62 * r;
  const contactR = 1.05 * r;
  const contact = sprites.get(CONTACT_SLOT, r, scale, () =>
    renderSprite(2 * contactR + 2, 2 * contactR + 2, contactR + 1, contactR + 1, scale, (c) =>
      paintContactShadow(c, 0, 0, contactR, 1),
    ),
  );
  const reflection = sprites.get(REFLECTION_SLOT, r, scale, () =>
    renderSprite(2 * rho + 2, 2 * rho + 2, rho + 1, rho + 1, scale, (c) =>
      paintReflection(c, 0, 0, 1, 0, rho, 1),
    ),
  );
  const core = sprites.get(CORE_SLOT, r, scale, () =>
    renderSprite(1.5 * rho + 2, 1.5 * rho + 2, 0.75 * rho + 1, 0.75 * rho + 1, scale, (c) =>
      paintCore(c, 0, 0, 0.75 * rho),
    ),
  );
  return contact && reflection && core ? { contact, reflection, core } : null;
}

/** Updates every pair (b, other) without drawing, for a ball the frame does not repaint. */
export function stepReflections(
  levels: GlintLevels,
  b: BallView,
  views: readonly BallView[],
  dt: number,
): void {
  for (const n of views) if (n.seq !== b.seq) stepGlint(levels, b, n, dt);
}

/** Updates every pair (b, other) and draws the visible reflections clipped to b. */
export function drawReflections(
  ctx: CanvasRenderingContext2D,
  levels: GlintLevels,
  b: BallView,
  views: readonly BallView[],
  dt: number,
  sprites?: SpriteCache,
  scale = 1,
): void {
  let clipped = false;
  for (const n of views) {
    if (n.seq === b.seq) continue;
    const a = stepGlint(levels, b, n, dt);
    const dx = n.x - b.x;
    const dy = n.y - b.y;
    const s = Math.hypot(dx, dy);
    if (!(a > 0.012) || s < 0.001) continue;
    if (!clipped) {
      ctx.save();
      ctx.beginPath();
      ctx.arc(b.x, b.y, b.radius, 0, 2 * Math.PI);
      ctx.clip();
      clipped = true;
    }
    const ux = dx / s;
    const uy = dy / s;
    const sx = b.x + 0.62 * b.radius * ux;
    const sy = b.y + 0.62 * b.radius * uy;
    const cx = b.x + 0.6 * b.radius * ux;
    const cy = b.y + 0.6 * b.radius * uy;
    const rho = 0.62 * n.radius;
    const kx = cx + 0.5 * rho * ux;
    const ky = cy + 0.5 * rho * uy;
    const stamps = reflectionSprites(sprites, n.radius, scale);
    if (stamps) {
      ctx.globalAlpha = a;
      stamp(ctx, stamps.contact, sx, sy);
      ctx.save();
      ctx.translate(cx, cy);
      ctx.rotate(Math.atan2(uy, ux));
      stamp(ctx, stamps.reflection, 0, 0);
      ctx.restore();
      ctx.globalAlpha = 1;
      stamp(ctx, stamps.core, kx, ky);
    } else {
      paintContactShadow(ctx, sx, sy, 1.05 * n.radius, a);
      paintReflection(ctx, cx, cy, ux, uy, rho, a);
      paintCore(ctx, kx, ky, 0.75 * rho);
    }
  }
  if (clipped) ctx.restore();
}
