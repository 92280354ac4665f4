export interface RouteOptions {
  type?: string;
  body?: Uint8Array | string;
  delayMs?: number;
  status?: number;
}
export function startDistServer(options: {
  root: string;
  port?: number;
  routes?: Record<string, RouteOptions>;
}): Promise<{ url: string; requests: string[]; close(): Promise<void> }>;
