// tovrak3_math.wasm as a host sees it: nothing imported, the four functions,
// the memory and __heap_base exported, the identification text's CRC-32 the
// file's own.
import {test} from "node:test";
import assert from "node:assert/strict";
import {readFileSync} from "node:fs";
import {packageDir} from "./locations.js";
import {identificationCrc} from "../library.js";

const bytes = readFileSync(new URL("tovrak3_math.wasm", packageDir));
const module = new WebAssembly.Module(bytes);

test("imports nothing, exports the four functions, its memory and __heap_base", () => {
    assert.deepEqual(WebAssembly.Module.imports(module), []);
    assert.deepEqual(WebAssembly.Module.exports(module).map((e) => `${e.kind} ${e.name}`).sort(), [
        "function tovrak3Math_povCheckValueAbs",
        "function tovrak3Math_povCheckValueProc",
        "function tovrak3Math_translateResults",
        "function tovrak3Math_translateResultsFloat",
        "global __heap_base",
        "memory memory",
    ]);
});

function crc32(data) {
    let crc = 0xFFFFFFFF;
    for (const byte of data) {
        crc ^= byte;
        for (let bit = 0; bit < 8; ++bit) {
            crc = crc & 1 ? 0xEDB88320 ^ (crc >>> 1) : crc >>> 1;
        }
    }
    return ((crc ^ 0xFFFFFFFF) >>> 0).toString(16).toUpperCase().padStart(8, "0");
}

test("the identification text carries the CRC-32 of the file, taken with its digits zero", () => {
    const carried = identificationCrc(bytes);
    assert.match(carried, /^[0-9A-F]{8}$/);
    const text = Buffer.from(bytes).toString("latin1");
    const digits = text.indexOf("CRC32=") + 6;
    assert.equal(text.indexOf("CRC32=", digits), -1, "one identification text");
    const zeroed = Buffer.from(bytes);
    zeroed.write("00000000", digits, "latin1");
    assert.equal(crc32(zeroed), carried);
    assert.equal(identificationCrc(new Uint8Array([1, 2, 3])), null);
});

test("a module that is not the library is refused by name", async () => {
    const {bind, LibraryError} = await import("../library.js");
    const other = new WebAssembly.Instance(new WebAssembly.Module(new Uint8Array([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0])));
    assert.throws(() => bind(other), LibraryError);
});
