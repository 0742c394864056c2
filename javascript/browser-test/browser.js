// Headless Chromium (Debian's, /usr/bin/chromium, or CHROMIUM) driven by
// playwright-core (from PLAYWRIGHT_CORE, default build/js-tools). Pages load
// from https://tovrak3.test/ (a secure origin), which no network knows: every request to it
// is answered from the files given, and any other request is refused and
// recorded, so that a test can fail on it.
import {createRequire} from "node:module";
import {readFile} from "node:fs/promises";
import {fileURLToPath} from "node:url";
import {extname} from "node:path";

const root = new URL("../../", import.meta.url);
const require = createRequire(import.meta.url);
const playwrightDir = process.env.PLAYWRIGHT_CORE ?? fileURLToPath(new URL("build/js-tools/node_modules/playwright-core", root));
const {chromium} = require(playwrightDir);

export const ORIGIN = "https://tovrak3.test/";
const TYPES = {".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".txt": "text/plain",
               ".css": "text/css", ".csv": "text/csv"};

// `files` maps a path under ORIGIN to the URL of a file on disk, or to the
// text of an HTML page; null refuses it.
export async function openBrowser(files) {
    const browser = await chromium.launch({
        executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
        args: ["--no-sandbox"],
    });
    const context = await browser.newContext({acceptDownloads: true});
    const external = [];
    // Pages from the disk (file:) and what they make themselves (blob:, data:)
    // need no answer.
    await context.route((url) => !["file:", "blob:", "data:"].includes(url.protocol), async (route) => {
        const url = route.request().url();
        const path = url.startsWith(ORIGIN) ? url.slice(ORIGIN.length).split("?")[0] : null;
        const file = path !== null ? files(path) : null;
        if (file === null) {
            external.push(url);
            return route.abort();
        }
        if (typeof file === "string") {
            return route.fulfill({status: 200, body: file, contentType: "text/html"});
        }
        try {
            const body = await readFile(file);
            return route.fulfill({status: 200, body, contentType: TYPES[extname(fileURLToPath(file))] ?? "application/octet-stream"});
        } catch {
            return route.fulfill({status: 404, body: "not found"});
        }
    });
    return {browser, context, external};
}
