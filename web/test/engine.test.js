// The command line compiled into tovrak3_review.wasm against the command
// line itself: for each file and options, the same exit status, the same
// stderr and the same output bytes.
import {test} from "node:test";
import assert from "node:assert/strict";
import {spawnSync} from "node:child_process";
import {mkdtempSync, readFileSync, rmSync, writeFileSync} from "node:fs";
import {tmpdir} from "node:os";
import {join, resolve} from "node:path";
import {createEngine} from "../engine.js";

const root = new URL("../../", import.meta.url);
const wasmDir = resolve(process.env.TOVRAK3_MATH_WASM_DIR ?? new URL("build/wasm32", root).pathname);
const program = resolve(process.env.TOVRAK3_MATH_PROGRAM ?? new URL("build/ci-wasm/native/cli/tovrak3-math", root).pathname);
const engine = createEngine(readFileSync(join(wasmDir, "tovrak3_math.wasm")), readFileSync(join(wasmDir, "tovrak3_review.wasm")));
const work = mkdtempSync(join(tmpdir(), "review-engine."));

const HEADER = "measured,reference,tolerance\n";
// [title, file name, bytes, command line after the file name]
const CASES = [
    ["check-abs", "m.csv", HEADER + "1.1,1.0,0.1\n2.000001,2.0,0\n", ["check-abs"]],
    ["check-percent with options", "m.csv", HEADER + "1.1,1.0,0.1\n2.000001,2.0,0\n",
     ["check-percent", "--norm-value", "10", "--tolerance", "0.25"]],
    ["decimal commas", "m.csv", "Ist;Soll;Tol\n1,5;1,4;0,2\n-0,0;0;1e-3\n",
     ["check-abs", "--decimal-comma", "--measured-column", "Ist", "--reference-column", "Soll", "--tolerance-column", "Tol"]],
    ["a tab delimiter", "m.tsv", "measured\treference\ttolerance\n1\t1\t0\n", ["check-abs", "--delimiter", "tab"]],
    ["quoted fields and a byte order mark", "m.csv", '\ufeffmeasured,reference,tolerance,note\n1,1,0,"a,b ""c""\nd"\n',
     ["check-abs", "--reference", "-1e-3"]],
    ["CRLF line ends, blank lines", "m.csv", "measured,reference,tolerance\r\n\r\n1,1,0\r\n\r\n", ["check-abs"]],
    ["an option adds a column", "m.csv", "measured,reference\n1,1\n", ["check-abs", "--tolerance", "1"]],
    ["numbers the shortest way", "m.csv", HEADER + "1e-5,0.1,1e300\n123456789012345678,1.5e16,.5\n", ["check-abs"]],
    ["header only", "m.csv", HEADER, ["check-abs"]],
    ["no header", "m.csv", "", ["check-abs"]],
    ["unknown column", "m.csv", "measured,reference\n1,1\n", ["check-abs", "--tolerance-column", "tol"]],
    ["a value that is no number", "m.csv", HEADER + "1,1,0\n1,abc,0\n", ["check-abs"]],
    ["nan", "m.csv", HEADER + "nan,1,1\n", ["check-abs"]],
    ["beyond binary64", "m.csv", HEADER + "1,1,0\n1e400,1,1\n", ["check-abs"]],
    ["a missing field", "m.csv", HEADER + "1,1,0\n\n1,1\n", ["check-abs"]],
    ["not UTF-8", "m.csv", Buffer.concat([Buffer.from(HEADER + "1,1,0\n1,1,"), Buffer.from([0xff, 0x0a])]), ["check-abs"]],
    ["a carriage return in a field", "m.csv", HEADER + "1,1\r2,0\n", ["check-abs"]],
    ["a column the output adds", "m.csv", "measured,reference,tolerance,verdict\n1,1,0,x\n", ["check-abs"]],
    ["both a column and a value", "m.csv", HEADER + "1,1,0\n", ["check-abs", "--tolerance", "1", "--tolerance-column", "x"]],
    ["a bad option value", "m.csv", HEADER + "1,1,0\n", ["check-percent", "--norm-value", "inf"]],
    ["an unknown option", "m.csv", HEADER + "1,1,0\n", ["check-abs", "--bogus"]],
    ["translate to CSV", "c.bin", Buffer.from([0, 0, 0, 32, 255, 63, 0xff, 0xff]), ["translate", "--full-scale", "10"]],
    ["translate in binary32 with decimal commas", "c.bin", Buffer.from([1, 0, 0, 32, 0x34, 0x12]),
     ["translate", "--full-scale", "0.1", "--float32", "--decimal-comma"]],
    ["an empty capture", "c.bin", Buffer.alloc(0), ["translate", "--full-scale", "10"]],
    ["a capture of an odd length", "c.bin", Buffer.from([1, 2, 3]), ["translate", "--full-scale", "10"]],
];

for (const [title, name, bytes, words] of CASES) {
    test(title, () => {
        rmSync(join(work, "out"), {force: true});
        writeFileSync(join(work, name), bytes);
        const commandLine = [words[0], name, ...words.slice(1), "-o", "out"];
        const native = spawnSync(program, commandLine, {cwd: work});
        let nativeOutput = Buffer.alloc(0);
        try {
            nativeOutput = readFileSync(join(work, "out"));
        } catch {
            // none written
        }
        const page = engine.run(commandLine, name, new Uint8Array(readFileSync(join(work, name))));
        assert.equal(page.status, native.status, native.stderr.toString());
        assert.equal(page.stderr, native.stderr.toString());
        assert.ok(Buffer.from(page.output).equals(nativeOutput), `page:\n${Buffer.from(page.output)}\ncommand line:\n${nativeOutput}`);
    });
}

test("every run is a fresh module: a refusal leaves nothing behind", () => {
    const good = new TextEncoder().encode(HEADER + "1,1,0\n");
    const first = engine.run(["check-abs", "m.csv", "-o", "out"], "m.csv", good);
    engine.run(["check-abs", "m.csv", "-o", "out"], "m.csv", new TextEncoder().encode(HEADER + "x,1,0\n"));
    const again = engine.run(["check-abs", "m.csv", "-o", "out"], "m.csv", good);
    assert.deepEqual(again, first);
});
