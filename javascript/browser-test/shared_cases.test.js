// Every case of the shared case table in headless Chromium, through the npm
// package as a browser loads it (index.js fetching tovrak3_math.wasm).
import {test, after} from "node:test";
import assert from "node:assert/strict";
import {packageDir, tablePath} from "../test/locations.js";
import {openBrowser, ORIGIN} from "./browser.js";

const testDir = new URL("../test/", import.meta.url);
const {browser, context, external} = await openBrowser((path) => {
    if (path === "") return "<!doctype html><title>cases</title>";
    if (path.startsWith("package/")) return new URL(path.slice("package/".length), packageDir);
    if (path.startsWith("test/")) return new URL(path.slice("test/".length), testDir);
    if (path === "shared_cases.txt") return tablePath;
    return null;
});
after(() => browser.close());

test("every case of the table, bit for bit, in Chromium", async () => {
    const page = await context.newPage();
    await page.goto(ORIGIN);
    const result = await page.evaluate(async (origin) => {
        const {parseTable, wholeTable} = await import(origin + "test/case_table.js");
        const {runCases} = await import(origin + "test/run_cases.js");
        const api = await import(origin + "package/index.js");
        const text = await (await fetch(origin + "shared_cases.txt")).text();
        const cases = parseTable(text);
        const {body, sha256} = wholeTable(text);
        const digest = await crypto.subtle.digest("SHA-256", new TextEncoder().encode(body));
        const whole = [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, "0")).join("") === sha256;
        const bytes = await (await fetch(origin + "package/tovrak3_math.wasm")).arrayBuffer();
        const {instance} = await WebAssembly.instantiate(bytes, {});
        return {count: cases.length, mismatches: runCases(instance, api, cases), userAgent: navigator.userAgent,
                crc32: api.crc32, whole};
    }, ORIGIN);
    assert.match(result.userAgent, /Chrome\//);
    assert.ok(result.whole, "the table's SHA-256");
    assert.ok(result.count > 100000, `${result.count} cases`);
    assert.deepEqual(result.mismatches.slice(0, 20), [], `${result.mismatches.length} of ${result.count} cases differ`);
    assert.match(result.crc32, /^[0-9A-F]{8}$/);
    assert.deepEqual(external, []);
});
