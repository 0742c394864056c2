// The library's four functions in JavaScript's terms, bound to an instance of
// tovrak3_math.wasm. The module never allocates: the caller's arrays and the
// report text buffers go into its memory from __heap_base on, which grows
// when an array needs more; large arrays go through in blocks.

// Elements a block of an array call carries: 64 Ki code words and results
// take 640 KiB of the module's memory.
const BLOCK = 65536;
// Room for a report text and its zero byte.
const TEXT_SIZE = 16;
const PAGE = 65536;

export class LibraryError extends Error {}

function finite(...values) {
    for (const value of values) {
        if (!Number.isFinite(value)) {
            return false;
        }
    }
    return true;
}

function requireNumber(functionName, name, value) {
    if (typeof value !== "number") {
        throw new TypeError(`${functionName}: ${name} must be a number, not ${describe(value)}`);
    }
}

function describe(value) {
    if (value === null) {
        return "null";
    }
    if (typeof value === "object") {
        return value.constructor ? value.constructor.name : "object";
    }
    return typeof value;
}

// The code words as a Uint16Array: values that are not whole numbers from 0
// to 65535 are refused rather than wrapped around.
function codeWords(functionName, codes) {
    if (codes instanceof Uint16Array) {
        return codes;
    }
    if (!Array.isArray(codes) && !ArrayBuffer.isView(codes)) {
        throw new TypeError(`${functionName}: codes must be code words, whole numbers from 0 to 65535, not ${describe(codes)}`);
    }
    if (codes instanceof BigInt64Array || codes instanceof BigUint64Array || codes instanceof DataView) {
        throw new TypeError(`${functionName}: codes must be code words, whole numbers from 0 to 65535, not a ${codes.constructor.name}`);
    }
    const words = new Uint16Array(codes.length);
    for (let i = 0; i < codes.length; ++i) {
        const value = codes[i];
        if (typeof value !== "number") {
            throw new TypeError(`${functionName}: code word at index ${i} is ${describe(value)}, not a number`);
        }
        if (!Number.isInteger(value)) {
            throw new RangeError(`${functionName}: code word ${value} at index ${i} is not a whole number`);
        }
        if (value < 0 || value > 65535) {
            throw new RangeError(`${functionName}: code word ${value} at index ${i} lies outside 0 to 65535`);
        }
        words[i] = value;
    }
    return words;
}

// An argument of a whole-array check: a number stands for every element.
function operand(functionName, name, value) {
    if (typeof value === "number") {
        return null;
    }
    if (value instanceof Float64Array || value instanceof Float32Array || Array.isArray(value)) {
        for (let i = 0; i < value.length; ++i) {
            if (typeof value[i] !== "number") {
                throw new TypeError(`${functionName}: ${name}[${i}] is ${describe(value[i])}, not a number`);
            }
        }
        return value.length;
    }
    throw new TypeError(`${functionName}: ${name} must be a number, a Float64Array, a Float32Array or an array of numbers, not ${describe(value)}`);
}

function commonLength(functionName, names, values) {
    let length = null;
    let first = null;
    values.forEach((value, index) => {
        const own = operand(functionName, names[index], value);
        if (own === null) {
            return;
        }
        if (length === null) {
            length = own;
            first = names[index];
        } else if (own !== length) {
            throw new RangeError(`${functionName}: ${names[index]} has ${own} elements, ${first} ${length}`);
        }
    });
    return length === null ? 1 : length;
}

const at = (value, i) => (typeof value === "number" ? value : value[i]);

function text(bytes, start) {
    let end = start;
    while (bytes[end] !== 0) {
        ++end;
    }
    return String.fromCharCode(...bytes.subarray(start, end));
}

// The functions of one instance of the module.
export function bind(instance) {
    const exports = instance.exports;
    for (const name of ["memory", "__heap_base", "tovrak3Math_translateResults", "tovrak3Math_translateResultsFloat",
                        "tovrak3Math_povCheckValueAbs", "tovrak3Math_povCheckValueProc"]) {
        if (!(name in exports)) {
            throw new LibraryError(`the WebAssembly module does not export ${name}: it is not tovrak3_math.wasm`);
        }
    }
    const memory = exports.memory;
    const base = (exports.__heap_base.value + 15) & ~15;

    // Room for `bytes` bytes from __heap_base on.
    function reserve(bytes) {
        const needed = base + bytes - memory.buffer.byteLength;
        if (needed > 0) {
            memory.grow(Math.ceil(needed / PAGE));
        }
    }
    reserve(2 * TEXT_SIZE + 8);

    function translateBlocks(functionName, fullScale, codes, Results, exported) {
        requireNumber(functionName, "fullScale", fullScale);
        const words = codeWords(functionName, codes);
        const results = new Results(words.length);
        const block = Math.min(words.length, BLOCK);
        const resultsAt = base + 8 * block;
        reserve(8 * block + Results.BYTES_PER_ELEMENT * block);
        for (let start = 0; start < words.length; start += BLOCK) {
            const count = Math.min(BLOCK, words.length - start);
            new Uint16Array(memory.buffer, base, count).set(words.subarray(start, start + count));
            exported(fullScale, base, resultsAt, count);
            results.set(new Results(memory.buffer, resultsAt, count), start);
        }
        return results;
    }

    function abs(measured, reference, tolerance) {
        const verdict = exports.tovrak3Math_povCheckValueAbs(measured, reference, tolerance, base);
        return [verdict === 0 && finite(measured, reference, tolerance), new Float64Array(memory.buffer, base, 1)[0]];
    }

    function percent(normValue, reference, measured, tolerance) {
        const verdict = exports.tovrak3Math_povCheckValueProc(normValue, reference, measured, tolerance, base,
                                                              base + TEXT_SIZE);
        const bytes = new Uint8Array(memory.buffer, base, 2 * TEXT_SIZE);
        return [verdict === 0 && finite(normValue, reference, measured, tolerance), text(bytes, 0),
                text(bytes, TEXT_SIZE)];
    }

    return {
        translate(fullScale, codes) {
            return translateBlocks("translate", fullScale, codes, Float64Array, exports.tovrak3Math_translateResults);
        },
        translateFloat(fullScale, codes) {
            return translateBlocks("translateFloat", fullScale, codes, Float32Array,
                                   exports.tovrak3Math_translateResultsFloat);
        },
        checkAbs(measured, reference, tolerance) {
            requireNumber("checkAbs", "measured", measured);
            requireNumber("checkAbs", "reference", reference);
            requireNumber("checkAbs", "tolerance", tolerance);
            const [passed, deviation] = abs(measured, reference, tolerance);
            return {passed, deviation};
        },
        checkPercent(normValue, reference, measured, tolerance) {
            requireNumber("checkPercent", "normValue", normValue);
            requireNumber("checkPercent", "reference", reference);
            requireNumber("checkPercent", "measured", measured);
            requireNumber("checkPercent", "tolerance", tolerance);
            const [passed, toleranceText, deviationText] = percent(normValue, reference, measured, tolerance);
            return {passed, toleranceText, deviationText};
        },
        checkAbsArrays(measured, reference, tolerance) {
            const length = commonLength("checkAbsArrays", ["measured", "reference", "tolerance"],
                                        [measured, reference, tolerance]);
            const passed = new Uint8Array(length);
            const deviation = new Float64Array(length);
            for (let i = 0; i < length; ++i) {
                const [ok, value] = abs(at(measured, i), at(reference, i), at(tolerance, i));
                passed[i] = ok ? 1 : 0;
                deviation[i] = value;
            }
            return {passed, deviation};
        },
        checkPercentArrays(normValue, reference, measured, tolerance) {
            const length = commonLength("checkPercentArrays", ["normValue", "reference", "measured", "tolerance"],
                                        [normValue, reference, measured, tolerance]);
            const passed = new Uint8Array(length);
            const toleranceText = new Array(length);
            const deviationText = new Array(length);
            for (let i = 0; i < length; ++i) {
                const result = percent(at(normValue, i), at(reference, i), at(measured, i), at(tolerance, i));
                passed[i] = result[0] ? 1 : 0;
                toleranceText[i] = result[1];
                deviationText[i] = result[2];
            }
            return {passed, toleranceText, deviationText};
        },
    };
}

const PREFIX = [0xC2, 0xF1, 0xF2, 0xF0, 0xEE, 0xE5, 0xED, 0xED, 0xFB, 0xE9, ...Array.from("CRC32=", (c) => c.charCodeAt(0))];

// The CRC-32 the module's identification text carries ("12FA0CCF"), or
// null when the bytes hold no such text.
export function identificationCrc(bytes) {
    const data = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
    search: for (let i = 0; i + PREFIX.length + 8 <= data.length; ++i) {
        for (let j = 0; j < PREFIX.length; ++j) {
            if (data[i + j] !== PREFIX[j]) {
                continue search;
            }
        }
        return String.fromCharCode(...data.subarray(i + PREFIX.length, i + PREFIX.length + 8));
    }
    return null;
}
