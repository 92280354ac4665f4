// The keyboard on the page: one listener that maps each key (`keys.ts`) to the same operation
// the dock, the menu or the pointer would run, then says what happened in the live region.

import type { Ball } from '../scene/ball.ts';
import {
  addRestingBall,
  cycleAccent,
  deleteBall,
  nudgeTempo,
  stepSubdivision,
  stepTone,
  toggleSwing,
} from './ball_edits.ts';
import { createBallFocus, type BallFocus } from './ball_focus.ts';
import { applyAccessibleTexts } from './accessible_texts.ts';
import { createAnnouncer, type Announcer } from './announcer.ts';
import { cycleVoicing, toggleLock, toggleMute } from '../controls/dock.ts';
import { classifyTarget, keyAction, type KeyAction, type KeyTarget } from './keys.ts';
import type { MenuHandle } from '../controls/menu_handle.ts';
import type { PageElements } from '../controls/page_elements.ts';
import { togglePause } from '../controls/pause.ts';
import type { Picker } from '../controls/picker.ts';
import { resumeAudio } from './pointer.ts';
import { practiceWords, togglePractice } from './practice_keys.ts';
import type { PracticeSettings } from '../../store/practice_store.ts';
import {
  ballName,
  ballSays,
  beatLevelWords,
  subdivisionWords,
  swingWords,
  tempoWords,
  toneWords,
} from './spoken.ts';
import type { SessionStage } from '../session/session_state.ts';
import { stepRoutine } from '../session/routine_player.ts';

export interface KeyControlDeps {
  stage: SessionStage;
  els: PageElements;
  doc: Document;
  /** The menu sheet and the picker exist once boot has wired them. */
  menu(): MenuHandle | undefined;
  picker(): Picker | undefined;
  /** Runs after the lock changes, as a press on the Lock button does. */
  afterLock(): void;
  /** The stage's picture changed (a ball, its ring or the focus moved). */
  requestFrame(): void;
  /** The practice settings, changed as the menu changes them (stored, and the menu shown anew). */
  practice: { get(): PracticeSettings; change(settings: PracticeSettings): void };
}

export interface KeyControl {
  /** Ball stops follow the scene; names and descriptions speak the current language. */
  refresh(): void;
}

export function targetKind(el: Element | null, focus: BallFocus): KeyTarget {
  if (!el || !(el instanceof HTMLElement)) return 'other';
  return classifyTarget({
    tag: el.tagName.toLowerCase(),
    type: el instanceof HTMLInputElement ? el.type.toLowerCase() : '',
    role: el.getAttribute('role') ?? '',
    editable: el.isContentEditable,
    ball: focus.ballOf(el) !== null,
  });
}

function element(doc: Document, id: string): HTMLElement {
  return doc.getElementById(id) ?? doc.createElement('div');
}

export function wireKeys(deps: KeyControlDeps): KeyControl {
  const { stage, els, doc } = deps;
  const focus = createBallFocus(stage, element(doc, 'ball-stops'), deps.requestFrame);
  const win = doc.defaultView;
  const announcer: Announcer = createAnnouncer(element(doc, 'announcer'), {
    setTimeout: (run, ms) => win?.setTimeout(run, ms),
  });
  const say = (key: string) => announcer.say(stage.texts.ui(key));

  const closeSomething = (): boolean => {
    const menu = deps.menu();
    if (menu?.isOpen()) {
      menu.closeMenu();
      return true;
    }
    const picker = deps.picker();
    // While locked the picker is not shown at all, whatever its open state.
    if (picker?.isOpen() && !stage.locked) {
      picker.close();
      return true;
    }
    return false;
  };

  const onBall = (action: KeyAction, ball: Ball): void => {
    switch (action.kind) {
      case 'tempo':
        nudgeTempo(stage, ball, action.step);
        announcer.say(ballSays(stage, ball, tempoWords(stage, ball.bpm)));
        break;
      case 'tone':
        stepTone(stage, ball, action.step);
        announcer.say(ballSays(stage, ball, toneWords(stage, ball)));
        break;
      case 'subdivision':
        stepSubdivision(stage, ball, action.step);
        announcer.say(ballSays(stage, ball, subdivisionWords(stage, ball.subdivision)));
        break;
      case 'accent': {
        const beat = cycleAccent(stage, ball);
        announcer.say(ballSays(stage, ball, beatLevelWords(stage, beat, ball.accents?.[beat] ?? 1)));
        break;
      }
      case 'swing':
        toggleSwing(stage, ball);
        announcer.say(ballSays(stage, ball, swingWords(stage, ball)));
        break;
      case 'remove': {
        const name = ballName(stage, ball);
        deleteBall(stage, ball);
        announcer.say(`${name}, ${stage.texts.ui('ballRemoved')}`);
        break;
      }
    }
  };

  /** Carries the action out; false when it had nothing to act on and the key should pass. */
  const perform = (action: KeyAction, ball: Ball | null): boolean => {
    switch (action.kind) {
      case 'close':
        return closeSomething();
      case 'pause':
        togglePause(stage);
        say(stage.paused ? 'saidPaused' : 'saidPlaying');
        return true;
      case 'mute':
        toggleMute(stage, els);
        say(stage.muted ? 'saidMuted' : 'saidUnmuted');
        return true;
      case 'lock':
        toggleLock(stage, els);
        deps.afterLock();
        say(stage.locked ? 'saidLocked' : 'saidUnlocked');
        return true;
      case 'voicing':
        cycleVoicing(stage, els);
        announcer.say(`${stage.texts.ui('newBallChord')}, ${stage.texts.voicing(stage.currentVoicing)}`);
        return true;
      case 'tap': {
        const bpm = deps.menu()?.tapTempo() ?? null;
        if (bpm !== null) {
          const applied = stage.scene[0]?.bpm ?? bpm;
          announcer.say(`${stage.texts.ui('allBalls')}, ${tempoWords(stage, applied)}`);
        }
        return true;
      }
      case 'practice': {
        deps.practice.change(togglePractice(deps.practice.get(), action.tool));
        const [tool, state] = practiceWords(deps.practice.get(), action.tool);
        announcer.say(`${stage.texts.ui(tool)}, ${stage.texts.ui(state)}`);
        return true;
      }
      default:
        break;
    }
    // Everything left changes the scene, which the lock protects as it does from presses.
    if (stage.locked) {
      say('saidLocked');
      return true;
    }
    if (action.kind === 'step') {
      // While a routine plays the pedal steps its parts; the read-out announces the new one.
      if (stage.session.routine) return stepRoutine(stage, action.direction) !== null;
      const name = deps.menu()?.stepScheme?.(action.direction) ?? null;
      if (name !== null) announcer.say(name);
      return name !== null;
    }
    if (action.kind === 'add') {
      const added = addRestingBall(stage);
      if (!added) {
        say('sceneFull');
        return true;
      }
      focus.sync();
      focus.focus(added);
      announcer.say(ballSays(stage, added, stage.texts.ui('ballAdded')));
      return true;
    }
    // A ball held by a pointer belongs to that pointer until it lets go.
    if (!ball || ball.dragging) return false;
    onBall(action, ball);
    focus.sync();
    return true;
  };

  // A screen reader in its reading mode presses a button by clicking it; the pointer never can.
  element(doc, 'ball-stops').addEventListener('click', (event) => {
    const ball = focus.ballOf(event.target as Element | null);
    if (!stage.booted || !ball || !perform({ kind: 'swing' }, ball)) return;
    deps.requestFrame();
  });

  doc.addEventListener('keydown', (event) => {
    if (event.defaultPrevented || !stage.booted) return;
    const target = event.target instanceof Element ? event.target : null;
    const action = keyAction(
      {
        key: event.key,
        shift: event.shiftKey,
        modified: event.ctrlKey || event.altKey || event.metaKey,
        repeat: event.repeat,
        composing: event.isComposing,
        target: targetKind(target, focus),
      },
      deps.menu()?.isOpen() ?? false,
    );
    if (!action || !perform(action, focus.ballOf(target))) return;
    event.preventDefault();
    // A key is a user gesture: the first one may start the audio output, as a first press does.
    resumeAudio(stage);
    deps.requestFrame();
  });

  return {
    refresh() {
      applyAccessibleTexts(doc, stage.texts);
      focus.sync();
    },
  };
}
