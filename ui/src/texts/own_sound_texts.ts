// The texts of the player's own sounds, in both languages: the shelf in the Scene tab and the
// picker, and why a file did not become a sound. ui_texts.ts spreads them into its own.

export const ownSoundTextsEn = {
  ownSoundsHeading: 'Your sounds',
  ownSoundAdd: 'Add a sound…',
  ownSoundDefault: 'Sound',
  ownSoundAdded: 'Added:',
  ownSoundRename: 'Rename',
  ownSoundDelete: 'Delete',
  ownSoundPitched: 'pitched',
  ownSoundUnpitched: 'same on every note',
  ownSoundNotAudio: 'This is not a WAV, FLAC, OGG or MP3 file; no sound was added.',
  ownSoundTooLarge: 'This file is larger than 64 MB; no sound was added.',
  ownSoundTooLong: 'This recording is longer than 30 seconds; no sound was added.',
  ownSoundSilent: 'This recording is silent; no sound was added.',
  ownSoundDecoder: 'This sound file could not be decoded; no sound was added.',
  ownSoundFull: 'Twelve sounds are kept already; delete one to add another.',
  ownSoundNotStored: 'The sound could not be kept in this browser; no sound was added.',
};

export const ownSoundTextsEs: Record<keyof typeof ownSoundTextsEn, string> = {
  ownSoundsHeading: 'Tus sonidos',
  ownSoundAdd: 'Añadir un sonido…',
  ownSoundDefault: 'Sonido',
  ownSoundAdded: 'Añadido:',
  ownSoundRename: 'Renombrar',
  ownSoundDelete: 'Borrar',
  ownSoundPitched: 'afinado',
  ownSoundUnpitched: 'igual en cada nota',
  ownSoundNotAudio: 'No es un archivo WAV, FLAC, OGG ni MP3; no se añadió ningún sonido.',
  ownSoundTooLarge: 'El archivo pesa más de 64 MB; no se añadió ningún sonido.',
  ownSoundTooLong: 'La grabación dura más de 30 segundos; no se añadió ningún sonido.',
  ownSoundSilent: 'La grabación está en silencio; no se añadió ningún sonido.',
  ownSoundDecoder: 'No se pudo decodificar el archivo de sonido; no se añadió ningún sonido.',
  ownSoundFull: 'Ya hay doce sonidos guardados; borra uno para añadir otro.',
  ownSoundNotStored: 'Este navegador no pudo guardar el sonido; no se añadió ningún sonido.',
};

/** The text key saying why a file did not become a sound. */
export const ownSoundProblemText = {
  notAudio: 'ownSoundNotAudio',
  tooLarge: 'ownSoundTooLarge',
  tooLong: 'ownSoundTooLong',
  silent: 'ownSoundSilent',
  decoder: 'ownSoundDecoder',
  full: 'ownSoundFull',
  notStored: 'ownSoundNotStored',
} as const satisfies Record<string, keyof typeof ownSoundTextsEn>;
