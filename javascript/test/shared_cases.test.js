// Every case of the shared case table through tovrak3_math.wasm, bit for bit:
// the exports as the C interface gives them, and the package's functions.
import {test} from "node:test";
import assert from "node:assert/strict";
import {readFileSync} from "node:fs";
import {packageDir, tablePath} from "./locations.js";
import {parseTable} from "./case_table.js";
import {runCases} from "./run_cases.js";

const cases = parseTable(readFileSync(tablePath, "utf8"));
const wasm = readFileSync(new URL("tovrak3_math.wasm", packageDir));
const {instance} = await WebAssembly.instantiate(wasm, {});
const api = await import(new URL("index.js", packageDir));

test("the table holds every kind of case", () => {
    for (const kind of ["translate", "translateFloat", "abs", "proc"]) {
        assert.ok(cases.some((c) => c.kind === kind), kind);
    }
});

test("every case, bit for bit, through the exports and the package", () => {
    const mismatches = runCases(instance, api, cases);
    assert.deepEqual(mismatches.slice(0, 20), [], `${mismatches.length} of ${cases.length} cases differ`);
});
