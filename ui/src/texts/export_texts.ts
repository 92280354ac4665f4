// The texts of the Export… box in both languages, kept apart from the main tables so the two
// grow without treading on each other; ui_texts.ts spreads them into its own.

export const exportTextsEn = {
  exportOpen: 'Export…',
  exportHeading: 'Export a sound file',
  exportWhat: 'What',
  exportCurrentScene: 'Current scene',
  exportLength: 'Length',
  exportWhole: 'whole',
  exportOpenBars: 'bars for each open part',
  exportFormat: 'Format',
  exportRate: 'Sample rate',
  exportStart: 'Export',
  exportCancel: 'Cancel',
  exportTimeLeft: 'Time left',
  exportDone: 'Exported:',
  exportCancelled: 'Export cancelled; no file was made.',
  exportFailed: 'Export failed:',
  exportDiskFull: 'The disk is full; no file was made.',
  exportDenied: 'That folder cannot be written to; no file was made.',
  exportGone: 'What was chosen is no longer stored; no file was made.',
  exportWavTooLong:
    'Too long for a WAV file (at most 4 GiB); at this sample rate and bit depth it holds at most',
  exportTrackLasts: 'and this track lasts',
  exportShorter: 'Choose a shorter length, a lower rate or 16 bit; no file was made.',
};

export const exportTextsEs: Record<keyof typeof exportTextsEn, string> = {
  exportOpen: 'Exportar…',
  exportHeading: 'Exportar un archivo de sonido',
  exportWhat: 'Qué',
  exportCurrentScene: 'Escena actual',
  exportLength: 'Duración',
  exportWhole: 'entera',
  exportOpenBars: 'compases por cada parte abierta',
  exportFormat: 'Formato',
  exportRate: 'Frecuencia de muestreo',
  exportStart: 'Exportar',
  exportCancel: 'Cancelar',
  exportTimeLeft: 'Tiempo restante',
  exportDone: 'Exportado:',
  exportCancelled: 'Exportación cancelada; no se creó ningún archivo.',
  exportFailed: 'La exportación falló:',
  exportDiskFull: 'El disco está lleno; no se creó ningún archivo.',
  exportDenied: 'No se puede escribir en esa carpeta; no se creó ningún archivo.',
  exportGone: 'Lo elegido ya no está guardado; no se creó ningún archivo.',
  exportWavTooLong:
    'Demasiado larga para un archivo WAV (4 GiB como máximo); con esta frecuencia y profundidad admite como mucho',
  exportTrackLasts: 'y esta pista dura',
  exportShorter: 'Elija una duración menor, una frecuencia más baja o 16 bits; no se creó ningún archivo.',
};
