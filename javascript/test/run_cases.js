// Runs cases of the shared case table (case_table.js) through an instance of
// tovrak3_math.wasm's exports and through the package's functions; returns a
// line per case that differs, naming the case. Runs in Node and in browsers.
const view = new DataView(new ArrayBuffer(8));

function bits64(value) {
    view.setFloat64(0, value, true);
    return view.getBigUint64(0, true).toString(16).padStart(16, "0");
}

function bits32(value) {
    view.setFloat32(0, value, true);
    return view.getUint32(0, true).toString(16).padStart(8, "0");
}

function float64(hex) {
    view.setBigUint64(0, BigInt("0x" + hex), true);
    return view.getFloat64(0, true);
}

function float32(hex) {
    view.setUint32(0, parseInt(hex, 16), true);
    return view.getFloat32(0, true);
}

function cString(memory, at) {
    const bytes = new Uint8Array(memory.buffer, at, 16);
    const end = bytes.indexOf(0);
    return String.fromCharCode(...bytes.subarray(0, end));
}

function differ(what, got, expected) {
    return got === expected ? [] : [`${what} ${JSON.stringify(got)}, expected ${JSON.stringify(expected)}`];
}

function checkCase(exports, api, c) {
    const memory = exports.memory;
    const at = (exports.__heap_base.value + 15) & ~15;
    const f = c.fields;
    switch (c.kind) {
        case "translate": {
            const fullScale = float64(f[0]);
            const code = parseInt(f[1], 16);
            new Uint16Array(memory.buffer, at, 1)[0] = code;
            exports.tovrak3Math_translateResults(fullScale, at, at + 16, 1);
            const raw = new DataView(memory.buffer).getBigUint64(at + 16, true).toString(16).padStart(16, "0");
            const packaged = api.translate(fullScale, [code]);
            return [...differ("export:", raw, f[2]),
                    ...differ("translate:", bits64(packaged[0]), f[2])];
        }
        case "translateFloat": {
            const fullScale = float32(f[0]);
            const code = parseInt(f[1], 16);
            new Uint16Array(memory.buffer, at, 1)[0] = code;
            exports.tovrak3Math_translateResultsFloat(fullScale, at, at + 16, 1);
            const raw = new DataView(memory.buffer).getUint32(at + 16, true).toString(16).padStart(8, "0");
            const packaged = api.translateFloat(fullScale, new Uint16Array([code]));
            return [...differ("export:", raw, f[2]),
                    ...differ("translateFloat:", bits32(packaged[0]), f[2])];
        }
        case "abs": {
            const [measured, reference, tolerance] = f.slice(0, 3).map(float64);
            const verdict = exports.tovrak3Math_povCheckValueAbs(measured, reference, tolerance, at);
            const deviation = new DataView(memory.buffer).getBigUint64(at, true).toString(16).padStart(16, "0");
            const packaged = api.checkAbs(measured, reference, tolerance);
            const passed = f[3] === "0" && [measured, reference, tolerance].every(Number.isFinite);
            return [...differ("export verdict:", String(verdict), f[3]), ...differ("export deviation:", deviation, f[4]),
                    ...differ("checkAbs passed:", packaged.passed, passed),
                    ...differ("checkAbs deviation:", bits64(packaged.deviation), f[4])];
        }
        case "proc": {
            const values = f.slice(0, 4).map(float64);
            const verdict = exports.tovrak3Math_povCheckValueProc(...values, at, at + 16);
            const packaged = api.checkPercent(...values);
            const passed = f[4] === "0" && values.every(Number.isFinite);
            return [...differ("export verdict:", String(verdict), f[4]),
                    ...differ("export tolerance text:", cString(memory, at), f[5]),
                    ...differ("export deviation text:", cString(memory, at + 16), f[6]),
                    ...differ("checkPercent passed:", packaged.passed, passed),
                    ...differ("checkPercent tolerance text:", packaged.toleranceText, f[5]),
                    ...differ("checkPercent deviation text:", packaged.deviationText, f[6])];
        }
        default:
            return [`unknown kind ${c.kind}`];
    }
}

export function runCases(instance, api, cases) {
    const mismatches = [];
    for (const c of cases) {
        const differences = checkCase(instance.exports, api, c);
        if (differences.length > 0) {
            mismatches.push(`line ${c.lineNumber}: ${c.line}: ${differences.join("; ")}`);
        }
    }
    return mismatches;
}
