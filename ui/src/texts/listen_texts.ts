// The words of listening: the Listen button, the microphone's indicator and what a screen
// reader hears as the microphone opens and closes.

export const listenTextsEn = {
  listen: 'Listen',
  listenLabel: 'Listen to my playing',
  micOn: 'Microphone on',
  micCalibrating: 'Microphone on: calibrating',
  saidListening: 'Listening: microphone on',
  saidCalibrating: 'Microphone on: calibrating, clicks play, keep quiet',
  saidMicOff: 'Microphone off',
  saidRoundTrip: 'Latency measured, ms:',
  saidSpread: 'spread, ms:',
  saidMicDenied: 'The microphone was refused',
  saidMicUnavailable: 'No microphone found',
  saidMicFailed: 'The microphone could not be opened',
  saidNotHeard: 'The clicks were not heard: turn the sound up or hold the headphones to the microphone',
};

export const listenTextsEs: Record<keyof typeof listenTextsEn, string> = {
  listen: 'Escuchar',
  listenLabel: 'Escuchar cómo toco',
  micOn: 'Micrófono abierto',
  micCalibrating: 'Micrófono abierto: calibrando',
  saidListening: 'Escuchando: micrófono abierto',
  saidCalibrating: 'Micrófono abierto: calibrando, suenan clics, silencio',
  saidMicOff: 'Micrófono cerrado',
  saidRoundTrip: 'Latencia medida, ms:',
  saidSpread: 'dispersión, ms:',
  saidMicDenied: 'Se denegó el micrófono',
  saidMicUnavailable: 'No hay micrófono',
  saidMicFailed: 'No se pudo abrir el micrófono',
  saidNotHeard: 'No se oyeron los clics: sube el volumen o acerca los auriculares al micrófono',
};
