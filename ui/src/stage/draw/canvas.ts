// The canvas's backing store follows the window at up to twice its layout pixels, and every
// drawing call works in layout pixels through the context's transform.

export function devicePixelScale(ratio: number | undefined): number {
  const d = typeof ratio === 'number' && Number.isFinite(ratio) && ratio > 0 ? ratio : 1;
  return Math.min(d, 2);
}

export function sizeCanvas(
  canvas: HTMLCanvasElement,
  ctx: CanvasRenderingContext2D,
  width: number,
  height: number,
  ratio: number | undefined,
): void {
  const d = devicePixelScale(ratio);
  canvas.width = Math.floor(width * d);
  canvas.height = Math.floor(height * d);
  ctx.setTransform(d, 0, 0, d, 0, 0);
}
