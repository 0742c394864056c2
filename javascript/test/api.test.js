// The package's functions beyond the table: the bindings' rule for values
// that are not numbers, argument checks, whole-array forms, long arrays.
import {test} from "node:test";
import assert from "node:assert/strict";
import {packageDir} from "./locations.js";

const api = await import(new URL("index.js", packageDir));

test("passed is false for any NaN or infinite input, the library's deviation and texts kept", () => {
    const abs = [[NaN, 1, 1], [1, NaN, 1], [1, 1, NaN], [Infinity, Infinity, 1], [1, 1, Infinity]];
    for (const args of abs) {
        assert.equal(api.checkAbs(...args).passed, false, `checkAbs(${args})`);
    }
    assert.ok(Number.isNaN(api.checkAbs(Infinity, Infinity, 1).deviation));
    const percent = [[NaN, 1, 1, 1], [Infinity, 1, 1, 1], [100, -Infinity, 1, 1], [100, 1, NaN, 1], [100, 1, 1, Infinity]];
    for (const args of percent) {
        assert.equal(api.checkPercent(...args).passed, false, `checkPercent(${args})`);
    }
    assert.deepEqual(api.checkPercent(Infinity, 1, 2, 1), {passed: false, toleranceText: "   1.0", deviationText: "    0.1"});
    const arrays = api.checkAbsArrays(new Float64Array([1, NaN, 1]), 1, new Float64Array([1, 1, Infinity]));
    assert.deepEqual([...arrays.passed], [1, 0, 0]);
    assert.deepEqual([...api.checkPercentArrays(100, 1, [1, Infinity], 1).passed], [1, 0]);
});

test("the checks' results", () => {
    assert.deepEqual(api.checkAbs(10.0000004, 10, 0), {passed: true, deviation: 0});
    assert.deepEqual(api.checkAbs(1.5, 1, 0.4).passed, false);
    assert.deepEqual(api.checkPercent(100, 50, 51.5, 1.5), {passed: true, toleranceText: "   1.5", deviationText: "    1.5"});
    assert.deepEqual(api.checkPercent(100, 50, 48, 1.5), {passed: false, toleranceText: "   1.5", deviationText: "  -2.0"});
});

test("whole-array checks equal the one-value calls, element by element", () => {
    const measured = new Float64Array([0.5, 1.0000001, -3, 7, 100]);
    const tolerance = new Float64Array([0.1, 0, 1, 10, 0.5]);
    const abs = api.checkAbsArrays(measured, 1, tolerance);
    const percent = api.checkPercentArrays(200, 1, measured, tolerance);
    measured.forEach((value, i) => {
        const one = api.checkAbs(value, 1, tolerance[i]);
        assert.equal(abs.passed[i], one.passed ? 1 : 0);
        assert.equal(abs.deviation[i], one.deviation);
        const onePercent = api.checkPercent(200, 1, value, tolerance[i]);
        assert.equal(percent.passed[i], onePercent.passed ? 1 : 0);
        assert.equal(percent.toleranceText[i], onePercent.toleranceText);
        assert.equal(percent.deviationText[i], onePercent.deviationText);
    });
    assert.throws(() => api.checkAbsArrays([1, 2], [1, 2, 3], 1), /reference has 3 elements, measured 2/);
    assert.throws(() => api.checkPercentArrays(100, 1, "12", 1), /measured must be a number, a Float64Array/);
    assert.throws(() => api.checkAbsArrays([1, "2"], 1, 1), /measured\[1\] is string/);
});

test("translate: results, code words refused rather than wrapped", () => {
    assert.deepEqual([...api.translate(10, [0, 0x2000, 0x3000, 0xF000])], [-10, 0, 5, 5]);
    assert.ok(api.translate(10, []) instanceof Float64Array);
    assert.ok(api.translateFloat(10, [1]) instanceof Float32Array);
    assert.equal(api.translateFloat(3.4e39, [0])[0], -Infinity);
    assert.throws(() => api.translate(1, [1, 2.5]), {name: "RangeError", message: "translate: code word 2.5 at index 1 is not a whole number"});
    assert.throws(() => api.translate(1, [-1]), {name: "RangeError", message: "translate: code word -1 at index 0 lies outside 0 to 65535"});
    assert.throws(() => api.translateFloat(1, [65536]), /translateFloat: code word 65536 at index 0 lies outside/);
    assert.throws(() => api.translate(1, "abc"), TypeError);
    assert.throws(() => api.translate("1", [1]), {name: "TypeError", message: "translate: fullScale must be a number, not string"});
    assert.throws(() => api.checkAbs(1, "1", 1), {name: "TypeError", message: "checkAbs: reference must be a number, not string"});
});

test("arrays longer than a block of the module's memory: every element translated", () => {
    const count = 3 * 65536 + 5;
    const codes = new Uint16Array(count);
    codes.forEach((_, i) => { codes[i] = i & 0x3FFF; });
    const results = api.translate(8192, codes);
    const floats = api.translateFloat(8192, codes);
    for (let i = 0; i < count; ++i) {
        assert.equal(results[i], (i & 0x3FFF) - 8192, `element ${i}`);
        assert.equal(floats[i], (i & 0x3FFF) - 8192, `element ${i}`);
    }
});

test("the version and the CRC-32 of the module", () => {
    assert.equal(api.version, "1.0");
    assert.match(api.crc32, /^[0-9A-F]{8}$/);
});
