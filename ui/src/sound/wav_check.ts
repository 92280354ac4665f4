// A recording is decoded only when it is a whole WAV file: the platform's decoder would
// happily play what is left of a truncated download, which should instead leave its material
// on the partials voice. Integer PCM and IEEE float, any channel count, unknown chunks skipped.

const PCM = 1;
const FLOAT = 3;
const EXTENSIBLE = 0xfffe;

function tag(view: DataView, at: number): string {
  return String.fromCharCode(
    view.getUint8(at),
    view.getUint8(at + 1),
    view.getUint8(at + 2),
    view.getUint8(at + 3),
  );
}

function formatIsPlayable(view: DataView, at: number, size: number): boolean {
  if (size < 16) return false;
  const format = view.getUint16(at, true);
  const channels = view.getUint16(at + 2, true);
  const rate = view.getUint32(at + 4, true);
  const bits = view.getUint16(at + 14, true);
  if (channels < 1 || rate < 1) return false;
  if (format === PCM || format === EXTENSIBLE) return [8, 16, 24, 32].includes(bits);
  if (format === FLOAT) return bits === 32 || bits === 64;
  return false;
}

/** True when `bytes` hold a RIFF/WAVE file with a playable format chunk and all of its data. */
export function isWholeWav(bytes: ArrayBuffer): boolean {
  const view = new DataView(bytes);
  if (view.byteLength < 12 || tag(view, 0) !== 'RIFF' || tag(view, 8) !== 'WAVE') return false;
  let format = false;
  for (let at = 12; at + 8 <= view.byteLength;) {
    const id = tag(view, at);
    const size = view.getUint32(at + 4, true);
    const body = at + 8;
    if (body + size > view.byteLength) return false;
    if (id === 'fmt ') {
      if (!formatIsPlayable(view, body, size)) return false;
      format = true;
    } else if (id === 'data') {
      return format && size > 0;
    }
    at = body + size + (size & 1);
  }
  return false;
}
