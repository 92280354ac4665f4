// One ball on the stage: its floor shadow, and the ball itself with red glow while it is being
// deleted, the beat-pulse ring, the material's body and texture, and the deletion tint.

import type { BallView } from './ball_view.ts';
import { materialLook, materialLooks, type MaterialLook } from './materials.ts';
import { renderSprite, stamp, type SpriteCache } from './sprite_cache.ts';

/** Sprite slots: one per material, then the floor shadow. */
const SHADOW_SLOT = 12;

const TAU = 2 * Math.PI;

function circle(ctx: CanvasRenderingContext2D, x: number, y: number, r: number): void {
  ctx.beginPath();
  ctx.arc(x, y, r, 0, TAU);
}

function paintFloorShadow(ctx: CanvasRenderingContext2D, x: number, y: number, r: number): void {
  // A circular gradient squashed with the ellipse: drawn as a circle in a scaled frame.
  ctx.save();
  ctx.translate(x, y + 1.25 * r);
  ctx.scale(1, 0.32 / 0.9);
  const g = ctx.createRadialGradient(0, 0, 0, 0, 0, 0.9 * r);
  g.addColorStop(0, 'rgba(0, 0, 0, 0.45)');
  g.addColorStop(1, 'rgba(0, 0, 0, 0)');
  circle(ctx, 0, 0, 0.9 * r);
  ctx.fillStyle = g;
  ctx.fill();
  ctx.restore();
}

/** The picture never changes with the ball's state, so it is stamped from a cached sprite. */
export function drawFloorShadow(
  ctx: CanvasRenderingContext2D,
  v: BallView,
  sprites?: SpriteCache,
  scale = 1,
): void {
  const r = v.radius;
  const sprite = sprites?.get(SHADOW_SLOT, r, scale, () =>
    renderSprite(1.8 * r + 2, 0.64 * r + 2, 0.9 * r + 1, -0.93 * r + 1, scale, (c) =>
      paintFloorShadow(c, 0, 0, r),
    ),
  );
  if (sprite) stamp(ctx, sprite, v.x, v.y);
  else paintFloorShadow(ctx, v.x, v.y, r);
}

/** How strongly the ball shows it is being deleted: its tear, at least 0.7 once armed. */
export function deletionStrength(v: BallView): number {
  return Math.max(v.tear, v.deleting ? 0.7 : 0);
}

function drawTexture(
  ctx: CanvasRenderingContext2D,
  look: MaterialLook,
  x: number,
  y: number,
  r: number,
): void {
  switch (look.texture) {
    case 'wood': {
      ctx.beginPath();
      for (let i = 0; i <= 5; i++) {
        const rr = r * (0.16 + 0.16 * i);
        const a0 = 0.12 * Math.PI;
        ctx.moveTo(x + rr * Math.cos(a0), y + 0.4 * r + rr * Math.sin(a0));
        ctx.arc(x, y + 0.4 * r, rr, a0, 0.88 * Math.PI);
      }
      ctx.strokeStyle = 'rgba(70, 40, 15, 0.16)';
      ctx.lineWidth = 1;
      ctx.stroke();
      ctx.beginPath();
      ctx.ellipse(x + 0.24 * r, y + 0.06 * r, 0.13 * r, 0.07 * r, 0.5, 0, TAU);
      ctx.fillStyle = 'rgba(60, 32, 12, 0.3)';
      ctx.fill();
      return;
    }
    case 'glass': {
      const g = ctx.createLinearGradient(x - r, y - r, x + 0.4 * r, y + r);
      g.addColorStop(0, 'rgba(255, 255, 255, 0.45)');
      g.addColorStop(0.4, 'rgba(255, 255, 255, 0.06)');
      g.addColorStop(1, 'rgba(255, 255, 255, 0)');
      circle(ctx, x, y, r);
      ctx.fillStyle = g;
      ctx.fill();
      circle(ctx, x, y, 0.72 * r);
      ctx.strokeStyle = 'rgba(255, 255, 255, 0.16)';
      ctx.lineWidth = Math.max(1, 0.05 * r);
      ctx.stroke();
      ctx.beginPath();
      ctx.ellipse(x, y + 0.6 * r, 0.5 * r, 0.14 * r, 0, 0, TAU);
      ctx.fillStyle = 'rgba(255, 255, 255, 0.22)';
      ctx.fill();
      return;
    }
    case 'steel': {
      ctx.beginPath();
      for (let i = -8; i <= 8; i++) {
        ctx.moveTo(x - r, y + 0.12 * i * r);
        ctx.lineTo(x + r, y + 0.12 * i * r - 0.06 * r);
      }
      ctx.strokeStyle = 'rgba(255, 255, 255, 0.1)';
      ctx.lineWidth = 1;
      ctx.stroke();
      const g = ctx.createLinearGradient(x - 0.7 * r, y - r, x + 0.2 * r, y + 0.5 * r);
      g.addColorStop(0, 'rgba(255, 255, 255, 0.35)');
      g.addColorStop(0.5, 'rgba(255, 255, 255, 0)');
      g.addColorStop(1, 'rgba(0, 0, 0, 0.12)');
      ctx.beginPath();
      ctx.ellipse(x - 0.25 * r, y - 0.28 * r, 0.16 * r, 0.55 * r, 0.5, 0, TAU);
      ctx.fillStyle = g;
      ctx.fill();
      return;
    }
    case 'sheen': {
      const g = ctx.createRadialGradient(
        x - 0.3 * r,
        y - 0.45 * r,
        0.05 * r,
        x - 0.05 * r,
        y - 0.1 * r,
        1.15 * r,
      );
      g.addColorStop(0, 'rgba(255, 250, 220, 0.5)');
      g.addColorStop(0.5, 'rgba(255, 236, 170, 0.1)');
      g.addColorStop(1, 'rgba(80, 55, 10, 0.28)');
      circle(ctx, x, y, r);
      ctx.fillStyle = g;
      ctx.fill();
      ctx.beginPath();
      ctx.ellipse(x, y + 0.42 * r, 0.72 * r, 0.2 * r, 0, 0, TAU);
      ctx.fillStyle = 'rgba(90, 60, 10, 0.12)';
      ctx.fill();
    }
  }
}

/** The ball's body in the look of its material: gradient, texture clipped to it, specular dot. */
export function drawMaterialBall(
  ctx: CanvasRenderingContext2D,
  material: number,
  x: number,
  y: number,
  r: number,
): void {
  const look = materialLook(material);
  const g = ctx.createRadialGradient(x - 0.35 * r, y - 0.45 * r, 0.1 * r, x, y, r);
  g.addColorStop(0, look.light);
  g.addColorStop(0.55, look.mid);
  g.addColorStop(1, look.dark);
  circle(ctx, x, y, r);
  ctx.fillStyle = g;
  ctx.fill();
  ctx.save();
  circle(ctx, x, y, r);
  ctx.clip();
  drawTexture(ctx, look, x, y, r);
  ctx.restore();
  circle(ctx, x - 0.3 * r, y - 0.38 * r, 0.22 * r);
  ctx.fillStyle = look.highlight;
  ctx.fill();
}

/** A material's body is the same picture on every frame; it is stamped from a cached sprite. */
function drawBody(
  ctx: CanvasRenderingContext2D,
  v: BallView,
  sprites: SpriteCache | undefined,
  scale: number,
): void {
  const r = v.radius;
  const look =
    Number.isInteger(v.material) && v.material >= 0 && v.material < materialLooks.length ? v.material : 0;
  const sprite = sprites?.get(look, r, scale, () =>
    renderSprite(2 * r + 2, 2 * r + 2, r + 1, r + 1, scale, (c) => drawMaterialBall(c, look, 0, 0, r)),
  );
  if (sprite) stamp(ctx, sprite, v.x, v.y);
  else drawMaterialBall(ctx, look, v.x, v.y, r);
}

/** How strongly a resting ball is drawn. */
const RESTING_ALPHA = 0.35;

/** Glow, pulse ring, body and deletion tint; reflections are drawn after, by their own module. */
export function drawBall(ctx: CanvasRenderingContext2D, v: BallView, sprites?: SpriteCache, scale = 1): void {
  const r = v.radius;
  const d = deletionStrength(v);
  if (d > 0.01) {
    const g = ctx.createRadialGradient(v.x, v.y, 0.6 * r, v.x, v.y, 2.1 * r);
    g.addColorStop(0, `rgba(239, 91, 91, ${0.6 * d})`);
    g.addColorStop(1, 'rgba(239, 91, 91, 0)');
    circle(ctx, v.x, v.y, 2.1 * r);
    ctx.fillStyle = g;
    ctx.fill();
  }
  // A resting beat (gap trainer) is drawn dimmed, without its ring: it is not heard.
  const alpha = ctx.globalAlpha;
  if (v.resting) ctx.globalAlpha = alpha * RESTING_ALPHA;
  if (v.glow > 0.02 && !v.resting) {
    const g = ctx.createRadialGradient(v.x, v.y, 0.8 * r, v.x, v.y, 1.6 * r);
    g.addColorStop(0, `rgba(220, 230, 250, ${0.3 * v.glow})`);
    g.addColorStop(1, 'rgba(220, 230, 250, 0)');
    circle(ctx, v.x, v.y, 1.6 * r);
    ctx.fillStyle = g;
    ctx.fill();
  }
  if (v.pulse > 0.02 && !v.resting) {
    circle(ctx, v.x, v.y, r * (1.05 + 0.5 * v.pulse));
    // A medium accent takes the accent colour at a lighter strength than a strong one.
    ctx.strokeStyle =
      v.accent > 0
        ? `rgba(90, 209, 164, ${(0.3 + 0.25 * v.accent) * v.pulse})`
        : `rgba(200, 215, 240, ${0.35 * v.pulse})`;
    ctx.lineWidth = 2;
    ctx.stroke();
  }
  drawBody(ctx, v, sprites, scale);
  ctx.globalAlpha = alpha;
  if (d > 0.01) {
    circle(ctx, v.x, v.y, r);
    ctx.fillStyle = `rgba(239, 91, 91, ${0.7 * d})`;
    ctx.fill();
  }
}
