// The session timer: how long the scene has sounded (paused time does not count), and whether an
// optional session length has run out. Times are arguments, on the scene's audio clock.

export interface SessionTimer {
  /** Seconds sounded before the present run. */
  sounded: number;
  /** When the present run began, or null while nothing sounds. */
  since: number | null;
}

export const IDLE_TIMER: SessionTimer = { sounded: 0, since: null };

export function timerRunning(timer: SessionTimer, t: number): SessionTimer {
  return timer.since === null ? { ...timer, since: t } : timer;
}

export function timerStopped(timer: SessionTimer, t: number): SessionTimer {
  if (timer.since === null) return timer;
  return { sounded: timer.sounded + Math.max(0, t - timer.since), since: null };
}

export function soundedSeconds(timer: SessionTimer, t: number): number {
  return timer.sounded + (timer.since === null ? 0 : Math.max(0, t - timer.since));
}

/** Whether a session of `minutes` (0: no length) has run out at t. */
export function sessionOver(timer: SessionTimer, minutes: number, t: number): boolean {
  return minutes > 0 && soundedSeconds(timer, t) >= minutes * 60;
}

/** m:ss, or h:mm:ss from an hour on. */
export function formatSounded(seconds: number): string {
  const s = Math.max(0, Math.floor(Number.isFinite(seconds) ? seconds : 0));
  const two = (n: number) => String(n).padStart(2, '0');
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  return h > 0 ? `${h}:${two(m)}:${two(s % 60)}` : `${m}:${two(s % 60)}`;
}
