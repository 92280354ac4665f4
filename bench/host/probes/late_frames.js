// Frames whose callbacks start late, as WebKitGTK runs the page: every fifth animation frame's
// callback is held 8 ms, and the picture's time is compared with the frame's own timestamp.
// A picture that follows the frames' timestamps is as far ahead of a late frame as of any other.
// Reports on the title: "probe done …" or "probe failed …".
(() => {
  const LATE_MS = 8;
  const report = (text) => (document.title = `probe ${text}`);
  if (!localStorage.getItem('probe.seeded')) {
    localStorage.setItem('probe.seeded', '1');
    const scene = [{ x: 0.5, length: 0.5, material: 5, bpm: 120, angle: 0.3, seq: 1, playing: true }];
    localStorage.setItem('metronome.scene.v1', JSON.stringify(scene));
  }
  const request = window.requestAnimationFrame.bind(window);
  const frames = [];
  let n = 0;
  window.requestAnimationFrame = (cb) =>
    request((ts) => {
      const late = ++n % 5 === 0;
      if (late) {
        const until = ts + LATE_MS;
        while (performance.now() < until);
      }
      cb(ts);
      const picture = window.__pendalo?.page?.loop?.picture;
      if (picture?.heard) frames.push([ts, late ? 1 : 0, picture.time]);
    });
  const giveUp = performance.now() + 40000;
  const poll = setInterval(() => {
    const lateCount = frames.filter((f) => f[1] === 1).length;
    if (lateCount < 40) {
      if (performance.now() > giveUp) {
        clearInterval(poll);
        report(`failed: ${frames.length} frames heard, ${lateCount} of them late`);
      }
      return;
    }
    clearInterval(poll);
    const ahead = (f) => f[2] * 1000 - f[0];
    const steady = frames.slice(30).filter((f, i, all) => i > 0 && f[0] - all[i - 1][0] < 100);
    const onTime = steady.filter((f) => f[1] === 0).map(ahead).sort((a, b) => a - b);
    const median = onTime[Math.floor(onTime.length / 2)];
    const late = steady.filter((f) => f[1] === 1).map((f) => ahead(f) - median);
    const mean = late.reduce((a, b) => a + b, 0) / late.length;
    report(
      `done ${late.length} late frames drawn ${mean.toFixed(2)} ms ahead of their moment on average ` +
        `(${Math.min(...late).toFixed(2)}..${Math.max(...late).toFixed(2)}), callbacks held ${LATE_MS} ms`,
    );
  }, 200);
})();
