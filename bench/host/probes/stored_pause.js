// A scene stored paused, as WebKitGTK runs the page: the ball must wait at its stored point with
// its whole start lead still ahead, and after Resume its first beat must come one start lead
// after the press. Reports on the title: "probe done …" or "probe failed …".
(() => {
  const report = (text) => (document.title = `probe ${text}`);
  if (!localStorage.getItem('probe.seeded')) {
    localStorage.setItem('probe.seeded', '1');
    const scene = [{ x: 0.5, length: 0.5, material: 5, bpm: 120, angle: 0.3, seq: 1, playing: true }];
    localStorage.setItem('metronome.scene.v1', JSON.stringify(scene));
    localStorage.setItem('metronome.paused.v1', '1');
  }
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  (async () => {
    while (!window.__pendalo?.page) await sleep(20);
    const page = window.__pendalo.page;
    if (!(await page.ready)) return report('failed: the page did not boot');
    // Frames go by while paused: none of them may move the ball or spend its lead.
    await sleep(1000);
    const { stage } = page;
    const b = stage.scene[0];
    const lead = b.start - stage.pausedAt;
    const storedX = b.pivot.x + b.thread * Math.sin(b.homeAngle);
    const storedY = b.pivot.y + b.thread * Math.cos(b.homeAngle);
    const off = Math.hypot(b.lastX - storedX, b.lastY - storedY);
    const engine = stage.engine;
    const asked = engine.now() + 0.3;
    const giveUp = performance.now() + 5000;
    while (engine.now() < asked) {
      if (performance.now() > giveUp) return report('failed: the audio clock does not run');
      await sleep(2);
    }
    const pressed = engine.now();
    document.getElementById('pause-btn').click();
    const after = (stage.scene[0].start - pressed) * 1000;
    report(
      `done lead left at the pause ${(lead * 1000).toFixed(1)} ms, ball drawn ${off.toFixed(2)} px ` +
        `from its stored point, first beat ${after.toFixed(1)} ms after the Resume press`,
    );
  })();
})();
