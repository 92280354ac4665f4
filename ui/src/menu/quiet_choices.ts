// Choices changed without an event. A screen reader or another assistive tool that picks an
// option through the desktop's accessibility interface makes WebKitGTK select it directly: the
// list shows the new option, but the page hears neither `input` nor `change`. While the sheet
// is open its lists are looked at now and then, and one whose value moved unannounced gets the
// two events a choice made by hand sends, so every list's own handler runs as it would for a
// hand. Checkboxes and sliders set that way do send their events.

/** The clock the sheet looks at its lists with (the window's, or a test's). */
export interface ChoiceTimers {
  setInterval(run: () => void, ms: number): unknown;
  clearInterval(id: unknown): void;
}

/** Often enough to feel immediate after a choice, rare enough to cost nothing. */
export const CHOICE_CHECK_MS = 200;

export interface QuietChoices {
  /** Takes every list's value as known: the page's own writes are no choice. */
  remember(): void;
  /** Sends the events for every list whose value moved since it was last known. */
  check(): void;
  /** Checks on the clock while the sheet is open. */
  watch(open: boolean): void;
}

export function watchQuietChoices(root: HTMLElement, timers: ChoiceTimers): QuietChoices {
  const known = new WeakMap<HTMLSelectElement, string>();
  const lists = () => [...root.querySelectorAll('select')];
  // A choice made by hand announces itself; it is known before any check could repeat it.
  const note = (event: Event) => {
    if (event.target instanceof HTMLSelectElement) known.set(event.target, event.target.value);
  };
  root.addEventListener('input', note, true);
  root.addEventListener('change', note, true);

  const remember = () => {
    for (const list of lists()) known.set(list, list.value);
  };
  const check = () => {
    for (const list of lists()) {
      const before = known.get(list);
      if (before === undefined || before === list.value) {
        known.set(list, list.value);
        continue;
      }
      // The events go out first: their own noting makes the value known.
      list.dispatchEvent(new Event('input', { bubbles: true }));
      list.dispatchEvent(new Event('change', { bubbles: true }));
    }
  };
  let timer: unknown = null;
  return {
    remember,
    check,
    watch(open) {
      if (open && timer === null) {
        remember();
        timer = timers.setInterval(check, CHOICE_CHECK_MS);
      } else if (!open && timer !== null) {
        check();
        timers.clearInterval(timer);
        timer = null;
      }
    },
  };
}
