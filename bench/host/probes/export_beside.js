// The live stage while the menu's Export… renders, as WebKitGTK runs the page: two balls swing
// live while a saved scheme of twelve balls with subdivisions is exported (a WAV made in the
// page, as where no host answers). The figure is the live beats handed out after their time
// while the export runs, beside the same count over an idle stretch first.
// Reports on the title: "probe done …" or "probe failed …".
(() => {
  const SECONDS = 200;
  const IDLE_MS = 8000;
  const report = (text) => (document.title = `probe ${text}`);
  if (!localStorage.getItem('probe.seeded')) {
    localStorage.setItem('probe.seeded', '1');
    const twelve = Array.from({ length: 12 }, (_, i) => ({
      x: (i + 1) / 13,
      length: 0.3,
      material: i % 9,
      bpm: 90 + 13 * i,
      playing: true,
      seq: i + 1,
      tone: 2 * i,
      subdivision: 1 + (i % 4),
    }));
    const settings = { musical: false, measure: 4, accent: 'soft' };
    localStorage.setItem('metronome.scene.v1', JSON.stringify(twelve.slice(0, 2)));
    localStorage.setItem(
      'metronome.configs.v1',
      JSON.stringify([{ name: 'Twelve', presets: [120], balls: twelve, savedAt: 1, settings }]),
    );
  }
  const wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const byId = (id) => document.getElementById(id);
  const late = () => window.__pendalo.page.stage.engine.lateBeats;
  const run = async () => {
    while (!window.__pendalo?.ready) await wait(50);
    await window.__pendalo.ready;
    byId('menu-toggle').click();
    byId('tab-schemes').click();
    byId('export-open').click();
    const set = (id, value) => {
      const field = byId(id);
      field.value = value;
      field.dispatchEvent(new Event('change', { bubbles: true }));
      field.dispatchEvent(new Event('input', { bubbles: true }));
    };
    set('export-what', 'scheme:Twelve');
    set('export-amount', String(SECONDS));
    set('export-unit', 'seconds');
    set('export-format', 'wav16');
    await wait(2000);
    const idleStart = late();
    await wait(IDLE_MS);
    const idle = late() - idleStart;
    const atStart = late();
    const started = performance.now();
    byId('export-start').click();
    await wait(100);
    // A slow build's export is measured over its first 30 s only, within the probe's minute.
    while (!byId('export-progress').hidden && performance.now() - started < 30000) await wait(50);
    const took = (performance.now() - started) / 1000;
    const during = late() - atStart;
    const share = byId('export-progress').hidden ? 1 : byId('export-progress').value;
    report(
      `done late live beats ${(idle / (IDLE_MS / 1000)).toFixed(2)}/s idle (${idle} in ${IDLE_MS / 1000} s), ` +
        `${(during / took).toFixed(2)}/s while exporting (${during} in ${took.toFixed(1)} s); ` +
        `export of ${SECONDS} s ${((SECONDS * share) / took).toFixed(1)}x real time`,
    );
  };
  run().catch((error) => report(`failed: ${error}`));
})();
