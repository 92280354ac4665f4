// What kind of sound file a file's first bytes say it is. The page's decoder takes more than the
// four kinds a player may import (video containers, for one) and says little when it fails, so a
// file that is none of them is refused by its signature before it is decoded.

export type AudioKind = 'wav' | 'flac' | 'ogg' | 'mp3';

function ascii(bytes: Uint8Array, at: number, text: string): boolean {
  for (let i = 0; i < text.length; i++) if (bytes[at + i] !== text.charCodeAt(i)) return false;
  return true;
}

/** An MPEG audio frame header: eleven set sync bits, a known version and layer III. */
function mpegFrame(bytes: Uint8Array, at: number): boolean {
  const [a, b] = [bytes[at], bytes[at + 1]];
  if (a !== 0xff || b === undefined || (b & 0xe0) !== 0xe0) return false;
  return (b & 0x18) !== 0x08 && (b & 0x06) === 0x02;
}

/** The kind of sound file these bytes begin, or null for anything else. */
export function audioKind(head: Uint8Array): AudioKind | null {
  if (ascii(head, 0, 'RIFF') && ascii(head, 8, 'WAVE')) return 'wav';
  if (ascii(head, 0, 'fLaC')) return 'flac';
  if (ascii(head, 0, 'OggS')) return 'ogg';
  if (ascii(head, 0, 'ID3') || mpegFrame(head, 0)) return 'mp3';
  return null;
}
