// The polite live region: screen readers read out what a key did once they finish speaking.

export interface Announcer {
  say(text: string): void;
}

/**
 * The text to show next. A region whose text does not change is not read again, so a repeat
 * (the same tempo at the end of the range) alternates with a trailing no-break space.
 */
export function nextAnnouncement(shown: string, text: string): string {
  return shown === text ? `${text}\u00A0` : text;
}

export function createAnnouncer(el: HTMLElement): Announcer {
  return {
    say(text) {
      el.textContent = nextAnnouncement(el.textContent ?? '', text);
    },
  };
}
