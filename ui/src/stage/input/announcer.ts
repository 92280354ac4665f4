// The polite live region: screen readers read out what a key did once they finish speaking.
//
// Each announcement is an element of its own added to the region. WebKitGTK tells the desktop's
// accessibility bus about an element added to a live region (children-changed:add, carrying
// its text) and about nothing else: a region whose text is replaced stays silent. A new element
// also makes the same words twice (two steps at the end of the tempo range) two announcements.

export interface Announcer {
  say(text: string): void;
}

/** The clock the announcer removes spoken lines with (the window's, or a test's). */
export interface AnnouncerTimers {
  setTimeout(run: () => void, ms: number): unknown;
}

/**
 * How long a spoken line stays in the region. A reader fetches the added element's text after
 * the event arrives, so it must outlive the trip over the bus; after that it is only clutter
 * for a reader walking the page.
 */
export const ANNOUNCEMENT_LIFETIME_MS = 5000;
/** Held keys repeat fast: beyond this many lines the oldest goes at once. */
export const ANNOUNCEMENTS_KEPT = 4;

export function createAnnouncer(region: HTMLElement, timers: AnnouncerTimers): Announcer {
  const doc = region.ownerDocument;
  return {
    say(text) {
      const line = doc.createElement('div');
      line.textContent = text;
      region.append(line);
      while (region.childElementCount > ANNOUNCEMENTS_KEPT) region.firstElementChild?.remove();
      timers.setTimeout(() => line.remove(), ANNOUNCEMENT_LIFETIME_MS);
    },
  };
}
