// Pictures that stay the same from frame to frame (a material's body, the floor shadow) are
// drawn once per size into a small canvas and then stamped, which costs a fraction of filling
// their gradients again on every frame.

type Surface = OffscreenCanvas | HTMLCanvasElement;

function makeSurface(width: number, height: number): Surface | null {
  if (typeof OffscreenCanvas === 'function') return new OffscreenCanvas(width, height);
  if (typeof document !== 'undefined') {
    const c = document.createElement('canvas');
    c.width = width;
    c.height = height;
    return c;
  }
  return null;
}

export interface Sprite {
  surface: Surface;
  /** Layout pixels from the sprite's top-left corner to the point it is drawn about. */
  originX: number;
  originY: number;
  /** Size in layout pixels. */
  width: number;
  height: number;
}

/**
 * A picture of `width` × `height` layout pixels about an origin, rendered at `scale` device
 * pixels per layout pixel by `paint`, which draws about (0, 0). Null where no canvas can be made.
 */
export function renderSprite(
  width: number,
  height: number,
  originX: number,
  originY: number,
  scale: number,
  paint: (ctx: CanvasRenderingContext2D) => void,
): Sprite | null {
  const surface = makeSurface(Math.ceil(width * scale), Math.ceil(height * scale));
  const ctx = surface?.getContext('2d') as CanvasRenderingContext2D | null | undefined;
  if (!surface || !ctx) return null;
  ctx.setTransform(scale, 0, 0, scale, originX * scale, originY * scale);
  paint(ctx);
  return { surface, originX, originY, width: surface.width / scale, height: surface.height / scale };
}

export function stamp(ctx: CanvasRenderingContext2D, sprite: Sprite, x: number, y: number): void {
  ctx.drawImage(sprite.surface, x - sprite.originX, y - sprite.originY, sprite.width, sprite.height);
}

/** Sprites of one ball radius at one device scale; a change of either starts afresh. */
export class SpriteCache {
  private radius = Number.NaN;
  private scale = Number.NaN;
  private sprites: (Sprite | null | undefined)[] = [];

  /** The sprite in `slot` for this radius and scale, made by `make` the first time. */
  get(slot: number, radius: number, scale: number, make: () => Sprite | null): Sprite | null {
    if (radius !== this.radius || scale !== this.scale) {
      this.radius = radius;
      this.scale = scale;
      this.sprites = [];
    }
    let sprite = this.sprites[slot];
    if (sprite === undefined) {
      sprite = make();
      this.sprites[slot] = sprite;
    }
    return sprite;
  }
}
