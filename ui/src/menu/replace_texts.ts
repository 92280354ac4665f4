// The question the host asks before a save replaces a file the save dialog did not ask about
// (the name typed there, completed with its extension, names a file that exists). The host has
// no texts of its own in the player's language, so each save and export hands it these, in the
// language the page speaks now. The host puts the file's name where the question says "{name}".

import { uiText } from '../texts/localisation.ts';

export interface ReplaceTexts {
  readonly replaceQuestion: string;
  readonly replaceDetail: string;
  readonly replaceCancel: string;
  readonly replaceConfirm: string;
}

export function replaceTexts(): ReplaceTexts {
  return {
    replaceQuestion: `${uiText('fileReplaceBefore')}{name}${uiText('fileReplaceAfter')}`,
    replaceDetail: uiText('fileReplaceDetail'),
    replaceCancel: uiText('fileReplaceCancel'),
    replaceConfirm: uiText('fileReplaceConfirm'),
  };
}
