// Every case of the shared case table through tovrak3_math.wasm, bit for bit:
// the exports as the C interface gives them, and the package's functions.
import {test} from "node:test";
import assert from "node:assert/strict";
import {readFileSync} from "node:fs";
import {createHash} from "node:crypto";
import {packageDir, tablePath} from "./locations.js";
import {parseTable, wholeTable} from "./case_table.js";
import {runCases} from "./run_cases.js";

const text = readFileSync(tablePath, "latin1");
const cases = parseTable(text);
const wasm = readFileSync(new URL("tovrak3_math.wasm", packageDir));
const {instance} = await WebAssembly.instantiate(wasm, {});
const api = await import(new URL("index.js", packageDir));

test("the table is whole: its SHA-256 and its counts", () => {
    const {body, sha256} = wholeTable(text);
    assert.equal(createHash("sha256").update(Buffer.from(body, "latin1")).digest("hex"), sha256);
    assert.throws(() => wholeTable(text.slice(0, text.length - 80)), /not a whole case table/);
    const lastCase = text.lastIndexOf("\nproc ");
    assert.throws(() => parseTable(text.slice(0, lastCase + 1) + text.slice(text.indexOf("\n", lastCase + 1) + 1)),
                  /the table names "# cases: .*", it holds "# cases: /);
});

test("the table holds every kind of case", () => {
    for (const kind of ["translate", "translateFloat", "abs", "proc"]) {
        assert.ok(cases.some((c) => c.kind === kind), kind);
    }
});

test("every case, bit for bit, through the exports and the package", () => {
    const mismatches = runCases(instance, api, cases);
    assert.deepEqual(mismatches.slice(0, 20), [], `${mismatches.length} of ${cases.length} cases differ`);
});
