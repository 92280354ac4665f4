// The player's shelf of own sounds: at most twelve, each in a voice slot of its own, named,
// renamed and deleted, kept in the database and handed to the engine whenever it changes. A
// refused file changes nothing: nothing is stored and the sounds playing stay as they were.

import { MAX_OWN_SOUNDS, refused, type Prepared } from '../sound/own/own_sound_problem.ts';
import type { OwnSound } from '../sound/own/own_sounds.ts';
import type { OwnRecording } from '../sound/own/prepare_sound.ts';
import { soundId } from '../sound/own/sound_id.ts';
import { decodeSound } from '../sound/own/decode_sound.ts';
import type { OwnSoundsDb, StoredOwnSound } from './own_sounds_db.ts';
import { freeName } from './scheme_names.ts';

/** A name is at most this long, as a scheme's is shown. */
export const SOUND_NAME_MAX = 40;

/** What the menu and the picker show of a sound. */
export interface ShelvedSound {
  readonly id: string;
  readonly name: string;
  readonly pitched: boolean;
}

/** The name a file gives a sound: its own without the extension, trimmed to fit. */
export function nameFromFile(fileName: string, fallback: string): string {
  const base = fileName
    .replace(/^.*[\\/]/, '')
    .replace(/\.[^.]*$/, '')
    .trim();
  return (base === '' ? fallback : base).slice(0, SOUND_NAME_MAX);
}

export class OwnSoundShelf {
  private sounds: StoredOwnSound[] = [];
  /** The add under way: adds run one at a time, so two never take the same free slot. */
  private adding: Promise<unknown> = Promise.resolve();

  constructor(
    private readonly db: OwnSoundsDb,
    /** The engine's setOwnSounds: every slot, the empty ones null. */
    private readonly apply: (slots: readonly (OwnSound | null)[]) => void,
    /** The context that decodes a file: the engine's, once there is one. */
    private readonly context: () => BaseAudioContext | null,
  ) {}

  /** Reads what the database keeps and hands it to the engine. */
  async load(): Promise<void> {
    const stored = await this.db.all();
    const slots = new Set<number>();
    this.sounds = stored.filter(
      (s) => s.slot >= 0 && s.slot < MAX_OWN_SOUNDS && !slots.has(s.slot) && slots.add(s.slot),
    );
    this.handOver();
  }

  list(): ShelvedSound[] {
    return [...this.sounds]
      .sort((a, b) => a.slot - b.slot)
      .map((s) => ({ id: s.id, name: s.name, pitched: s.root !== null }));
  }

  /** The prepared audio of a sound on the shelf (a scheme file carries it). */
  recording(id: string): OwnRecording | null {
    const s = this.sounds.find((x) => x.id === id);
    return s ? { rate: s.rate, samples: s.samples, root: s.root } : null;
  }

  /**
   * Puts a prepared recording on the shelf under `name`, or a free form of it (" (2)"). The same
   * audio already there is that sound: nothing is added and its id is given.
   */
  add(recording: OwnRecording, name: string): Promise<Prepared<ShelvedSound>> {
    const added = this.adding.then(() => this.addNow(recording, name));
    this.adding = added.catch(() => undefined);
    return added;
  }

  private async addNow(recording: OwnRecording, name: string): Promise<Prepared<ShelvedSound>> {
    const id = soundId(recording.rate, recording.samples);
    const known = this.list().find((s) => s.id === id);
    if (known) return { ok: true, value: known };
    const used = new Set(this.sounds.map((s) => s.slot));
    const slot = Array.from({ length: MAX_OWN_SOUNDS }, (_, k) => k).find((k) => !used.has(k));
    if (slot === undefined) return refused('full');
    const sound: StoredOwnSound = {
      id,
      name: freeName(
        name.slice(0, SOUND_NAME_MAX),
        this.sounds.map((s) => s.name),
      ),
      slot,
      rate: recording.rate,
      samples: recording.samples,
      root: recording.root,
    };
    if (!(await this.db.put(sound))) return refused('notStored');
    this.sounds.push(sound);
    this.handOver();
    return { ok: true, value: { id, name: sound.name, pitched: sound.root !== null } };
  }

  /** A file's bytes decoded, prepared and put on the shelf under the file's name. */
  async addFile(bytes: ArrayBuffer, fileName: string, fallbackName: string): Promise<Prepared<ShelvedSound>> {
    if (this.sounds.length >= MAX_OWN_SOUNDS) return refused('full');
    const ctx = this.context();
    if (!ctx) return refused('decoder');
    const prepared = await decodeSound(ctx, bytes, 'estimate');
    if (!prepared.ok) return prepared;
    return this.add(prepared.value, nameFromFile(fileName, fallbackName));
  }

  /** Renames a sound; an empty name or one another sound has is refused (false). */
  async rename(id: string, typed: string): Promise<boolean> {
    const name = typed.trim().slice(0, SOUND_NAME_MAX);
    const sound = this.sounds.find((s) => s.id === id);
    if (!sound || name === '' || this.sounds.some((s) => s.id !== id && s.name === name)) return false;
    const renamed = { ...sound, name };
    if (!(await this.db.put(renamed))) return false;
    this.sounds = this.sounds.map((s) => (s.id === id ? renamed : s));
    // The stage names a ball by its sound.
    this.handOver();
    return true;
  }

  /** Deletes a sound; balls that named it sound their material again. */
  async remove(id: string): Promise<boolean> {
    if (!this.sounds.some((s) => s.id === id) || !(await this.db.remove(id))) return false;
    this.sounds = this.sounds.filter((s) => s.id !== id);
    this.handOver();
    return true;
  }

  /** Every slot as the engine takes it. */
  slots(): (OwnSound | null)[] {
    const slots = new Array<OwnSound | null>(MAX_OWN_SOUNDS).fill(null);
    for (const s of this.sounds) slots[s.slot] = { id: s.id, name: s.name, recording: this.recording(s.id)! };
    return slots;
  }

  private handOver(): void {
    this.apply(this.slots());
  }
}
