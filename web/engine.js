// Runs the command line's commands (tovrak3_review.wasm) on a file held in
// memory, with tovrak3_math.wasm judging: the results are the bytes
// `tovrak3-math COMMAND FILE OPTIONS -o OUTPUT` writes, the messages its
// stderr. Runs in a Web Worker, in a page and under Node.
import {bind, identificationCrc} from "../javascript/library.js";

const WASI_EBADF = 8;
const WASI_ESPIPE = 70;
// Progress reports at most this often (milliseconds).
const PROGRESS_INTERVAL = 100;

export function createEngine(libraryBytes, reviewBytes) {
    const libraryModule = new WebAssembly.Module(libraryBytes);
    const reviewModule = new WebAssembly.Module(reviewBytes);
    const library = new WebAssembly.Instance(libraryModule, {});
    bind(library);  // refuses a module that is not the library
    const lib = library.exports;
    const libraryBase = (lib.__heap_base.value + 15) & ~15;
    const crc32 = identificationCrc(libraryBytes);

    // Room for `bytes` bytes from the library's __heap_base on.
    function reserveInLibrary(bytes) {
        const needed = libraryBase + bytes - lib.memory.buffer.byteLength;
        if (needed > 0) {
            lib.memory.grow(Math.ceil(needed / 65536));
        }
    }
    reserveInLibrary(65536 * 12);

    // `arguments`: the command line after the program's name, the input
    // file's name among them; `inputName`: that name; `input`: its bytes.
    function run(commandLine, inputName, input, onProgress = () => {}) {
        let memory = null;
        let status = null;
        const streams = {1: [], 2: []};
        let nextProgress = 0;
        const bytesOf = (at, size) => new Uint8Array(memory.buffer, at, size);
        const copyText = (from, to) => {
            if (to === 0) {
                return;
            }
            const source = new Uint8Array(lib.memory.buffer, from, 16);
            bytesOf(to, source.indexOf(0) + 1).set(source.subarray(0, source.indexOf(0) + 1));
        };
        const translateWith = (exported, size) => (fullScale, codes, results, count) => {
            for (let start = 0; start < count; start += 65536) {
                const n = Math.min(65536, count - start);
                new Uint8Array(lib.memory.buffer, libraryBase, 2 * n).set(bytesOf(codes + 2 * start, 2 * n));
                exported(fullScale, libraryBase, libraryBase + 2 * 65536, n);
                bytesOf(results + size * start, size * n)
                    .set(new Uint8Array(lib.memory.buffer, libraryBase + 2 * 65536, size * n));
            }
        };
        const imports = {
            review: {
                checkAbs(measured, reference, tolerance, deviation) {
                    const verdict = lib.tovrak3Math_povCheckValueAbs(measured, reference, tolerance, libraryBase);
                    if (deviation !== 0) {
                        bytesOf(deviation, 8).set(new Uint8Array(lib.memory.buffer, libraryBase, 8));
                    }
                    return verdict;
                },
                checkPercent(normValue, reference, measured, tolerance, toleranceText, deviationText) {
                    const verdict = lib.tovrak3Math_povCheckValueProc(normValue, reference, measured, tolerance,
                                                                      libraryBase, libraryBase + 16);
                    copyText(libraryBase, toleranceText);
                    copyText(libraryBase + 16, deviationText);
                    return verdict;
                },
                translate: translateWith(lib.tovrak3Math_translateResults, 8),
                translateFloat: translateWith(lib.tovrak3Math_translateResultsFloat, 4),
                progress(bytesRead, count) {
                    const now = Date.now();
                    if (now >= nextProgress) {
                        nextProgress = now + PROGRESS_INTERVAL;
                        onProgress(bytesRead, input.length, count);
                    }
                },
                failed(exitStatus) {
                    status = exitStatus;
                },
            },
            wasi_snapshot_preview1: {
                fd_write(fd, iovs, iovsLength, written) {
                    const view = new DataView(memory.buffer);
                    let total = 0;
                    for (let i = 0; i < iovsLength; ++i) {
                        const at = view.getUint32(iovs + 8 * i, true);
                        const size = view.getUint32(iovs + 8 * i + 4, true);
                        (streams[fd] ?? streams[2]).push(bytesOf(at, size).slice());
                        total += size;
                    }
                    view.setUint32(written, total, true);
                    return 0;
                },
                fd_close: () => 0,
                fd_seek: () => WASI_ESPIPE,
                fd_fdstat_get: () => WASI_EBADF,
            },
        };
        const review = new WebAssembly.Instance(reviewModule, imports);
        memory = review.exports.memory;
        review.exports.__wasm_call_ctors();
        const encoder = new TextEncoder();
        const words = commandLine.map((word) => encoder.encode(word + "\0"));
        const name = encoder.encode(inputName + "\0");
        const argumentBytes = new Uint8Array(words.reduce((sum, word) => sum + word.length, 0) + name.length);
        let at = 0;
        for (const word of [...words, name]) {
            argumentBytes.set(word, at);
            at += word.length;
        }
        bytesOf(review.exports.inputBuffer(input.length), input.length).set(input);
        const argumentsAt = review.exports.argumentBuffer(argumentBytes.length);
        bytesOf(argumentsAt, argumentBytes.length).set(argumentBytes);
        let exitStatus;
        try {
            exitStatus = review.exports.run(argumentsAt, argumentBytes.length - name.length,
                                            argumentsAt + argumentBytes.length - name.length);
        } catch (error) {
            if (status === null) {
                throw error;
            }
            exitStatus = status;
        }
        const output = exitStatus === 2 || status !== null ? new Uint8Array(0)
            : bytesOf(review.exports.outputData(), review.exports.outputSize()).slice();
        const text = (fd) => new TextDecoder().decode(new Uint8Array(streams[fd].flatMap((chunk) => [...chunk])));
        return {status: exitStatus, output, stdout: text(1), stderr: text(2)};
    }

    return {version: "1.0", crc32, run};
}
