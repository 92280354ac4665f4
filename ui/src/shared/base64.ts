// Bytes as base64 text, for engines without Uint8Array.prototype.toBase64. A table of every
// pair of digits (12 bits) writes two characters per look-up into a byte buffer, decoded to a
// string once: no string is built piece by piece, and no character is passed as an argument.

const DIGITS = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
const PAD = 61; // '='

let pairs: Uint16Array | null = null;

/** Two digits' character codes for each 12-bit value, in the buffer's byte order. */
function digitPairs(): Uint16Array {
  if (pairs) return pairs;
  const table = new Uint16Array(4096);
  const view = new Uint8Array(table.buffer);
  for (let i = 0; i < 4096; i++) {
    view[2 * i] = DIGITS.charCodeAt(i >> 6);
    view[2 * i + 1] = DIGITS.charCodeAt(i & 63);
  }
  pairs = table;
  return table;
}

const ascii = new TextDecoder('ascii');

export function base64(bytes: Uint8Array): string {
  const table = digitPairs();
  const whole = bytes.length - (bytes.length % 3);
  const text = new Uint8Array(Math.ceil(bytes.length / 3) * 4);
  // Two characters at a time where the output lies on an even byte (it always starts there).
  const out = new Uint16Array(text.buffer, 0, text.length >> 1);
  let o = 0;
  for (let i = 0; i < whole; i += 3) {
    const group = (bytes[i]! << 16) | (bytes[i + 1]! << 8) | bytes[i + 2]!;
    out[o++] = table[group >> 12]!;
    out[o++] = table[group & 0xfff]!;
  }
  const left = bytes.length - whole;
  if (left > 0) {
    const group = (bytes[whole]! << 16) | (left === 2 ? bytes[whole + 1]! << 8 : 0);
    const at = o * 2;
    text[at] = DIGITS.charCodeAt(group >> 18);
    text[at + 1] = DIGITS.charCodeAt((group >> 12) & 63);
    text[at + 2] = left === 2 ? DIGITS.charCodeAt((group >> 6) & 63) : PAD;
    text[at + 3] = PAD;
  }
  return ascii.decode(text);
}

let values: Int8Array | null = null;

/** Each character code's 6-bit value, -1 for a character that is no digit. */
function digitValues(): Int8Array {
  if (values) return values;
  const table = new Int8Array(128).fill(-1);
  for (let i = 0; i < 64; i++) table[DIGITS.charCodeAt(i)] = i;
  values = table;
  return table;
}

/** The bytes of base64 text with its padding, or null when it is not such text. */
export function bytesFromBase64(text: string): Uint8Array<ArrayBuffer> | null {
  if (text.length % 4 !== 0) return null;
  const pad = text.endsWith('==') ? 2 : text.endsWith('=') ? 1 : 0;
  const table = digitValues();
  const bytes = new Uint8Array((text.length / 4) * 3 - pad);
  let o = 0;
  for (let i = 0; i < text.length; i += 4) {
    let group = 0;
    for (let k = 0; k < 4; k++) {
      const code = text.charCodeAt(i + k);
      const padded = code === PAD && i + k >= text.length - pad;
      const value = padded ? 0 : code < 128 ? table[code]! : -1;
      if (value < 0) return null;
      group = (group << 6) | value;
    }
    bytes[o++] = group >> 16;
    if (o < bytes.length) bytes[o++] = (group >> 8) & 0xff;
    if (o < bytes.length) bytes[o++] = group & 0xff;
  }
  return bytes;
}
