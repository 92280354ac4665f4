// dist/ served on loopback the way the host serves its asset table.

import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startDistServer } from '../../../scripts/dist-server.mjs';

export const DIST_DIR = join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..', 'dist');

export interface Route {
  type?: string;
  body?: Uint8Array | string;
  delayMs?: number;
  status?: number;
}

export interface DistServer {
  url: string;
  requests: string[];
  close(): Promise<void>;
}

export function serveDist(routes: Record<string, Route> = {}): Promise<DistServer> {
  return startDistServer({ root: DIST_DIR, routes });
}
