// The store and the texts seen through the stage's ports: every stage read and write goes to the
// page's Web Storage through the store's guarded accessors.

import { loadCurrentSet, storeCurrentSet } from './store/current_set.ts';
import { loadLanguage } from './store/language_store.ts';
import { currentLanguage, materialName, noteName, uiText, voicingName } from './texts/localisation.ts';
import { loadPractice, storePractice } from './store/practice_store.ts';
import { loadPresets, storePresets } from './store/presets_store.ts';
import { loadStoredScene, storeScene } from './store/scene_store.ts';
import {
  loadAccent,
  loadFlag,
  loadNumberSetting,
  storeAccent,
  storeFlag,
  storeNumberSetting,
} from './store/settings_store.ts';
import { starterSets } from './music/starter_sets.ts';
import type { MaybeStorage } from './store/storage_access.ts';
import type { UiTextKey } from './texts/ui_texts.ts';
import type { StartupReads } from './stage/page_parts.ts';
import type { StagePersistence, StageTexts } from './stage/scene/services.ts';

export function storeReads(storage: MaybeStorage): StartupReads {
  return {
    presets: () => loadPresets(storage),
    material: () => loadNumberSetting(storage, 'material'),
    showTempo: () => loadFlag(storage, 'showTempo'),
    haptics: () => loadFlag(storage, 'haptics'),
    musical: () => loadFlag(storage, 'musical'),
    measure: () => loadNumberSetting(storage, 'measure'),
    accent: () => loadAccent(storage),
    soundOffset: () => loadNumberSetting(storage, 'soundOffset'),
    practice: () => loadPractice(storage),
    voicing: () => loadNumberSetting(storage, 'voicing'),
    language: () => {
      loadLanguage(storage);
    },
    currentSet: () => loadCurrentSet(storage),
    scene: () => loadStoredScene(storage),
    paused: () => loadFlag(storage, 'paused'),
    materialsOpen: () => loadFlag(storage, 'materialsOpen'),
  };
}

export function storeWrites(storage: MaybeStorage): StagePersistence {
  return {
    storeScene: (entries) => storeScene(storage, entries),
    storePaused: (flag) => storeFlag(storage, 'paused', flag),
    storeMaterial: (material) => storeNumberSetting(storage, 'material', material),
    storeVoicing: (voicing) => storeNumberSetting(storage, 'voicing', voicing),
    storeCurrentSet: (set) => storeCurrentSet(storage, set),
    storeMaterialsOpen: (flag) => storeFlag(storage, 'materialsOpen', flag),
    storeShowTempo: (flag) => storeFlag(storage, 'showTempo', flag),
    storeHaptics: (flag) => storeFlag(storage, 'haptics', flag),
    storeMusical: (flag) => storeFlag(storage, 'musical', flag),
    storeMeasure: (measure) => storeNumberSetting(storage, 'measure', measure),
    storeAccent: (style) => storeAccent(storage, style),
    storeSoundOffset: (ms) => storeNumberSetting(storage, 'soundOffset', ms),
    storePractice: (settings) => storePractice(storage, settings),
    storePresets: (presets) => storePresets(storage, presets),
  };
}

export const pageTexts: StageTexts = {
  language: currentLanguage,
  ui: (key) => uiText(key as UiTextKey),
  material: materialName,
  voicing: voicingName,
  note: noteName,
  setName(id) {
    const set = starterSets.find((s) => s.id === id);
    return set ? uiText(set.nameKey) : undefined;
  },
};
