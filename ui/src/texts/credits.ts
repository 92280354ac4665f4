// The credits body in both languages: the program in one line, then where its recordings come
// from and under which licence. Keep the second line true to samples/PROVENANCE.md whenever a
// recording changes. The line break shows as a space in the menu's flowing paragraph.

export const credits = {
  en:
    'Pendalo: a metronome instrument, a ball on a string that swings and strikes in time.\n' +
    'Woodblock, bell, triangle, marimba, cowbell and timpani sounds derived from the ' +
    'Fluid (R3) GM SoundFont (© 2000–2002, 2008 Frank Wen, © 2008 Toby Smithe; MIT licence); ' +
    'deep bell and gong synthesized for Pendalo.',
  es:
    'Pendalo: un instrumento metrónomo, una bola en un hilo que oscila y suena a tempo.\n' +
    'Sonidos de caja china, campana, triángulo, marimba, cencerro y timbal derivados de la ' +
    'SoundFont Fluid (R3) GM (© 2000–2002, 2008 Frank Wen, © 2008 Toby Smithe; licencia MIT); ' +
    'campana grave y gong sintetizados para Pendalo.',
} as const;
