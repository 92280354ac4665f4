// A suite whose outcome is known, for checking how the test command counts (bench/tests/
// loaded_run.sh --dry): one plain pass, one retake reported, one skip for a reason outside the
// product, one skip without such a reason (a failure under CI); CMakeLists.txt beside it holds
// the same four as native tests. Not part of the product's tests.
import { test } from 'node:test';
import { skipOutside } from '../../../ui/e2e/harness/takes.ts';

test('a plain pass', () => {});

test('a pass on its retake', (t) => {
  t.diagnostic(`retake: ${t.name}: beat 3 sounded 2 frames off (load 3.0 per core)`);
});

test('no display server could start', (t) => skipOutside(t, 'Xvfb did not start'));

test('a check skipped because the machine was busy', (t) => t.skip('load 5.0 per core'));
