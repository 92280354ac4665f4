// Serves the built page on loopback for a browser, until the native host takes over.
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startDistServer } from './dist-server.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', 'dist');
const port = Number(process.env.PORT ?? 8173);
const server = await startDistServer({ root, port });
console.log(`Pendalo is served at ${server.url} (Ctrl+C stops it)`);
