// A small static server for dist/ on loopback, answering like the host's asset table: fixed
// content types, and the page itself for any path that names no file. Tests pass `routes` to
// replace what one path answers (a wrong content type, a damaged recording, a delay).
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { join, normalize } from 'node:path';

const TYPES = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.wav': 'audio/x-wav',
};

function typeOf(path) {
  const dot = path.lastIndexOf('.');
  return TYPES[dot < 0 ? '' : path.slice(dot)] ?? 'application/octet-stream';
}

/**
 * @param {{ root: string, port?: number,
 *   routes?: Record<string, { type?: string, body?: Uint8Array | string, delayMs?: number, status?: number }> }} options
 * @returns {Promise<{ url: string, close: () => Promise<void>, requests: string[] }>}
 */
export async function startDistServer({ root, port = 0, routes = {} }) {
  const requests = [];
  const server = createServer(async (req, res) => {
    const path = decodeURIComponent(new URL(req.url ?? '/', 'http://x').pathname);
    requests.push(path);
    const route = routes[path];
    if (route?.delayMs) await new Promise((r) => setTimeout(r, route.delayMs));
    let file = path === '/' ? '/index.html' : path;
    let body = route?.body;
    if (body === undefined) {
      const safe = normalize(file).replace(/^(\.\.[/\\])+/, '');
      try {
        body = await readFile(join(root, safe));
      } catch {
        file = '/index.html';
        body = await readFile(join(root, file));
      }
    }
    res.writeHead(route?.status ?? 200, {
      'content-type': route?.type ?? typeOf(file),
      'cache-control': 'no-store',
    });
    res.end(body);
  });
  await new Promise((resolve) => server.listen(port, '127.0.0.1', resolve));
  const address = server.address();
  return {
    url: `http://127.0.0.1:${address.port}/`,
    requests,
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };
}
