// The texts of scheme files and of stepping through schemes, in both languages, kept apart from the main tables so
// the two grow without treading on each other; ui_texts.ts spreads them into its own.

export const fileTextsEn = {
  fileOpen: 'Open file…',
  fileSave: 'File',
  labelSaveSchemeFile: 'Save the scheme to a file',
  labelSaveRoutineFile: 'Save the routine to a file',
  fileSaved: 'Saved:',
  fileOpened: 'Opened:',
  fileTooLarge: 'This file is larger than 1 MB; nothing was opened.',
  fileNotJson: 'This file is damaged or is not a Pendalo file; nothing was opened.',
  fileNotPendalo: 'This is not a Pendalo file; nothing was opened.',
  fileNewer: 'This file comes from a newer Pendalo; update Pendalo to open it.',
  fileEmpty: 'This file holds nothing Pendalo can play; nothing was opened.',
  fileUnreadable: 'The file could not be read; nothing was opened.',
  fileDiskFull: 'The disk is full; the file was not saved.',
  fileDenied: 'That folder cannot be written to; the file was not saved.',
  fileWriteFailed: 'The file could not be saved.',
  keyPages: 'Page Down, Page Up',
  doStepScheme: 'Next or previous saved scheme',
};

export const fileTextsEs: Record<keyof typeof fileTextsEn, string> = {
  fileOpen: 'Abrir archivo…',
  fileSave: 'Archivo',
  labelSaveSchemeFile: 'Guardar el esquema en un archivo',
  labelSaveRoutineFile: 'Guardar la rutina en un archivo',
  fileSaved: 'Guardado:',
  fileOpened: 'Abierto:',
  fileTooLarge: 'Este archivo pasa de 1 MB; no se abrió nada.',
  fileNotJson: 'Este archivo está dañado o no es de Pendalo; no se abrió nada.',
  fileNotPendalo: 'No es un archivo de Pendalo; no se abrió nada.',
  fileNewer: 'Este archivo viene de un Pendalo más nuevo; actualice Pendalo para abrirlo.',
  fileEmpty: 'Este archivo no contiene nada que Pendalo pueda tocar; no se abrió nada.',
  fileUnreadable: 'No se pudo leer el archivo; no se abrió nada.',
  fileDiskFull: 'El disco está lleno; el archivo no se guardó.',
  fileDenied: 'No se puede escribir en esa carpeta; el archivo no se guardó.',
  fileWriteFailed: 'No se pudo guardar el archivo.',
  keyPages: 'Av Pág, Re Pág',
  doStepScheme: 'Esquema guardado siguiente o anterior',
};
