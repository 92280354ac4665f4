// The page's elements that the stage drives, found once by id. A missing element is replaced
// by a detached one, so a damaged page still animates instead of failing on a null.

export interface PageElements {
  body: HTMLElement;
  hint: HTMLElement;
  muteBtn: HTMLElement;
  pauseBtn: HTMLElement;
  lockBtn: HTMLElement;
  voicingBtn: HTMLElement;
  listenBtn: HTMLElement;
  listenIndicator: HTMLElement;
  ballCount: HTMLElement;
  setName: HTMLElement;
  ballInfo: HTMLElement;
  materialsToggle: HTMLElement;
  materialsMenu: HTMLElement;
  countInNumber: HTMLElement;
  practiceReadout: HTMLElement;
  routineBar: HTMLElement;
  routineReadout: HTMLElement;
  routinePrev: HTMLElement;
  routineNext: HTMLElement;
  announcer: HTMLElement;
}

export function findPageElements(doc: Document): PageElements {
  const el = (id: string, tag = 'div'): HTMLElement => doc.getElementById(id) ?? doc.createElement(tag);
  return {
    body: doc.body,
    hint: el('hint'),
    muteBtn: el('mute-btn', 'button'),
    pauseBtn: el('pause-btn', 'button'),
    lockBtn: el('lock-btn', 'button'),
    voicingBtn: el('voicing-btn', 'button'),
    listenBtn: el('listen-btn', 'button'),
    listenIndicator: el('listen-indicator'),
    ballCount: el('ball-count'),
    setName: el('set-name'),
    ballInfo: el('ball-info'),
    materialsToggle: el('materials-toggle', 'button'),
    materialsMenu: el('materials-menu'),
    countInNumber: el('count-in-number'),
    practiceReadout: el('practice-readout'),
    routineBar: el('routine-bar'),
    routineReadout: el('routine-readout'),
    routinePrev: el('routine-prev', 'button'),
    routineNext: el('routine-next', 'button'),
    announcer: el('announcer'),
  };
}
