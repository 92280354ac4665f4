// The page's listeners on the window, the document and the canvas: resizes, visibility, the
// pointer on the stage, and the input that wakes the frame loop or a resting output. All of
// them hang on one abort signal, so the disposer takes every one down again.

import { wirePointer } from './input/pointer.ts';
import { onVisibilityChange } from './controls/pause.ts';
import { WAKE_EVENTS } from './loop/frame_scheduler.ts';
import { reflowOnResize } from './scene/spacing.ts';
import type { PageParts } from './page_parts.ts';

/** How far ahead beats are handed out at each resize: more than one resize can hold the page. */
const RESIZE_REACH = 0.5;
/** Input that shows a player at the instrument, even before anything changes. */
const REACHING_EVENTS = ['pointermove', 'pointerdown', 'keydown', 'wheel', 'focus'] as const;

/** Wires the window to the stage; the function returned removes every listener it added. */
export function wireWindow(win: Window, doc: Document, parts: PageParts): () => void {
  const { stage, frames, canvas, els } = parts;
  const wiring = new AbortController();
  const { signal } = wiring;
  win.addEventListener(
    'resize',
    () => {
      // A window edge dragged by hand gives a resize every frame, and each one reallocates the
      // canvas: on a slow machine that holds the page past the scheduler's look-ahead, and the
      // beats of the storm would come late.
      stage.engine.handOutAhead?.(RESIZE_REACH);
      reflowOnResize(stage, win.innerWidth, win.innerHeight);
      parts.resize();
      frames.requestFrame();
    },
    { signal },
  );
  parts.resize();
  wirePointer(stage, canvas, els.body, signal);
  doc.addEventListener(
    'visibilitychange',
    () => {
      onVisibilityChange(stage, doc.visibilityState === 'hidden');
      frames.requestFrame();
    },
    { signal },
  );
  for (const type of WAKE_EVENTS)
    win.addEventListener(type, frames.requestFrame, { capture: true, passive: true, signal });
  // A player reaching for the stage wakes a resting output, so that it has settled by the time
  // a ball is let go.
  const wakeOutput = () => stage.engine.wakeOutput?.();
  for (const type of REACHING_EVENTS)
    win.addEventListener(type, wakeOutput, { capture: true, passive: true, signal });
  return () => wiring.abort();
}
