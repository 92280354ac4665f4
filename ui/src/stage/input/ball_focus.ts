// Every ball's focus stop: an element of its own, in left-to-right order, named for screen
// readers and lying over the ball's rest position so a magnifier follows the focus there. The
// elements ignore the pointer; the focus ring itself is drawn on the stage.

import type { Ball } from '../scene/ball.ts';
import { ballLabel } from './spoken.ts';
import type { Stage } from '../scene/stage_state.ts';

export interface BallFocus {
  /** One stop per ball, in left-to-right order, with fresh names and places. */
  sync(): void;
  /** Focuses the ball's stop (after a sync that made it). */
  focus(ball: Ball): void;
  /** The ball whose stop the element is, if any. */
  ballOf(el: Element | null): Ball | null;
}

const seqOf = (el: Element): number => Number((el as HTMLElement).dataset['seq']);

/** Left to right by pivot; balls on one pivot keep their scene order. */
export function leftToRight(scene: readonly Ball[]): Ball[] {
  return [...scene].sort((a, b) => a.pivot.x - b.pivot.x);
}

function makeStop(doc: Document, ball: Ball): HTMLElement {
  const el = doc.createElement('div');
  el.className = 'ball-stop';
  el.tabIndex = 0;
  el.setAttribute('role', 'button');
  el.setAttribute('aria-describedby', 'ball-keys');
  el.dataset['seq'] = String(ball.seq);
  return el;
}

function place(stage: Stage, el: HTMLElement, ball: Ball): void {
  const r = stage.layout.ballRadius;
  const style = {
    left: `${Math.round(ball.anchor.x - r)}px`,
    top: `${Math.round(ball.anchor.y - r)}px`,
    width: `${Math.round(2 * r)}px`,
    height: `${Math.round(2 * r)}px`,
  };
  for (const [name, value] of Object.entries(style)) {
    if (el.style.getPropertyValue(name) !== value) el.style.setProperty(name, value);
  }
}

/** `onFocusChange` runs when a stop gains or loses focus, so the ring can be redrawn. */
export function createBallFocus(stage: Stage, container: HTMLElement, onFocusChange: () => void): BallFocus {
  const doc = container.ownerDocument;
  const stops = (): HTMLElement[] => [...container.children] as HTMLElement[];
  const bySeq = (seq: number) => stage.scene.find((b) => b.seq === seq) ?? null;

  container.addEventListener('focusin', (event) => {
    const el = event.target as HTMLElement;
    if (!el.classList.contains('ball-stop')) return;
    stage.focusedSeq = seqOf(el);
    onFocusChange();
  });
  container.addEventListener('focusout', (event) => {
    const el = event.target as HTMLElement;
    if (stage.focusedSeq !== seqOf(el)) return;
    stage.focusedSeq = null;
    onFocusChange();
  });

  const sync = () => {
    const order = leftToRight(stage.scene);
    const wanted = new Set(order.map((b) => b.seq));
    const existing = new Map(stops().map((el) => [seqOf(el), el]));
    const active = doc.activeElement;
    const hadFocus = active instanceof HTMLElement && active.parentElement === container ? active : null;
    // A focused ball that went (dragged into the delete zone) hands the focus to its right-hand
    // neighbour, or to the one on its left at the end of the row.
    let heir: number | null = null;
    if (hadFocus && !wanted.has(seqOf(hadFocus))) {
      const before = stops();
      const at = before.indexOf(hadFocus);
      const next = [...before.slice(at + 1), ...before.slice(0, at).reverse()].find((el) =>
        wanted.has(seqOf(el)),
      );
      heir = next ? seqOf(next) : null;
    }
    for (const [seq, el] of existing) {
      if (!wanted.has(seq)) el.remove();
    }
    order.forEach((ball, i) => {
      const el = existing.get(ball.seq) ?? makeStop(doc, ball);
      const label = ballLabel(stage, ball);
      if (el.getAttribute('aria-label') !== label) el.setAttribute('aria-label', label);
      place(stage, el, ball);
      // Move only what is out of place: moving the focused element would drop its focus.
      if (container.children[i] !== el) container.insertBefore(el, container.children[i] ?? null);
    });
    if (stage.focusedSeq !== null && !wanted.has(stage.focusedSeq)) stage.focusedSeq = null;
    const keep = heir ?? (hadFocus && wanted.has(seqOf(hadFocus)) ? seqOf(hadFocus) : null);
    if (keep !== null && doc.activeElement !== existing.get(keep)) {
      stops()
        .find((el) => seqOf(el) === keep)
        ?.focus({ preventScroll: true });
    }
  };

  return {
    sync,
    focus(ball) {
      stops()
        .find((el) => seqOf(el) === ball.seq)
        ?.focus({ preventScroll: true });
    },
    ballOf(el) {
      if (!(el instanceof HTMLElement) || el.parentElement !== container) return null;
      return bySeq(seqOf(el));
    },
  };
}
