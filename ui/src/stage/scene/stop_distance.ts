// How far below its rest position a swinging ball must be pulled to stop it. The layout's stop
// distance (0.16 of the height) suits a ball that hangs high; a low ball would reach the delete
// zone first, turn red and be deleted when the player only meant to stop it. So the distance
// is fitted to the thread: the stop always comes clearly before the zone arms.

import { clampLength, type StageLayout } from './layout.ts';

/** The core's delete ramp ends this far above the bottom edge, and arms at 2 % of its depth. */
const DELETE_BAND_OFFSET = 64;
const DELETE_ARM_LEVEL = 0.02;

/** The pointer y from which the core counts a held ball as in the delete zone. */
export function deleteArmY(layout: StageLayout): number {
  return layout.height - DELETE_BAND_OFFSET - layout.deleteMargin + DELETE_ARM_LEVEL * layout.deleteMargin;
}

/**
 * The stop distance for a ball on a thread of this length. Fitted to the lowest rest position
 * the thread allows (hanging straight down), so it also holds for any swing angle. The stop
 * keeps a ball radius (or half the room, when there is less) clear of the arming line, so a
 * quick pull still stops before it deletes. Windows too short to leave any room get 1 px.
 */
export function stopDistanceFor(layout: StageLayout, length: number): number {
  const lowestAnchor = layout.pivotY + clampLength(layout, length);
  const room = deleteArmY(layout) - lowestAnchor;
  const clear = Math.min(room / 2, layout.ballRadius);
  return Math.max(1, Math.min(layout.stopDistance, room - clear));
}
