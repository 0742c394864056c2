// The review page opened from the disk in headless Chromium: files loaded
// through its file input, the saved results compared byte for byte with the
// command line's output for the same file and options, the command line's
// refusals shown with its message; no request leaves the page.
import {test, after} from "node:test";
import assert from "node:assert/strict";
import {execFileSync, spawnSync} from "node:child_process";
import {mkdtempSync, readFileSync, writeFileSync} from "node:fs";
import {tmpdir} from "node:os";
import {join, resolve} from "node:path";
import {pathToFileURL} from "node:url";
import {openBrowser} from "./browser.js";

const root = new URL("../../", import.meta.url);
const program = resolve(process.env.TOVRAK3_MATH_PROGRAM ?? new URL("build/ci-wasm/native/cli/tovrak3-math", root).pathname);
const pagePath = resolve(process.env.TOVRAK3_MATH_REVIEW_PAGE ?? new URL("build/web/tovrak3-review.html", root).pathname);
const screenshot = process.env.TOVRAK3_MATH_SCREENSHOT;
const work = mkdtempSync(join(tmpdir(), "review-page."));

const {browser, context, external} = await openBrowser(() => null);
const requests = [];
context.on("request", (request) => requests.push(request.url()));
after(() => browser.close());

// The command line on `name` in `work`: its exit status, stderr and output.
function commandLine(name, words) {
    const output = join(work, "cli-" + name + ".out");
    const run = spawnSync(program, [words[0], name, ...words.slice(1), "-o", output], {cwd: work, encoding: "buffer"});
    let bytes = null;
    try {
        bytes = readFileSync(output);
    } catch {
        // none written
    }
    return {status: run.status, stderr: run.stderr.toString(), output: bytes};
}

async function openPage() {
    const page = await context.newPage();
    await page.goto(pathToFileURL(pagePath).href);
    await page.waitForSelector("body[data-ready=true]");
    return page;
}

// Loads `name` into the page with `options` ({id: value or true}) and
// returns the page after the run.
async function review(page, name, command, options) {
    await page.selectOption("#command", command);
    for (const [id, value] of Object.entries(options)) {
        if (value === true) {
            await page.check("#" + id);
        } else {
            await page.fill("#" + id, value);
        }
    }
    const runs = Number(await page.evaluate(() => document.body.dataset.runs ?? 0));
    await page.setInputFiles("#file", join(work, name));
    await page.waitForSelector(`body[data-runs="${runs + 1}"]`);
}

async function savedResults(page) {
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#save")]);
    return {name: download.suggestedFilename(), bytes: readFileSync(await download.path())};
}

const CASES = [
    {
        title: "a good file, quoted fields, check-abs with a tolerance for every row",
        name: "measurements.csv",
        text: 'measured,reference,tolerance,note\n1.1,1.0,0.1,"first, quoted"\n2.000001,2.0,0,second\n' +
              '-3.5e-3,-0.0035,1e-9,"multi\nline ""note"""\n10.25,10.2,0.01,\n',
        command: "check-abs", options: {tolerance: "0.05"},
        words: ["check-abs", "--tolerance", "0.05"],
        counts: "4 rows, 1 failed, 3 passed",
    },
    {
        title: "a European file: semicolons, decimal commas, check-percent",
        name: "messwerte.csv",
        text: "\ufeffSoll;Ist;Toleranz\n1,0;1,1;0,25\n2,0;2,000001;0,25\n-5;-5,02;0,5\n",
        command: "check-percent", options: {"reference-column": "Soll", "measured-column": "Ist", "tolerance-column": "Toleranz", "norm-value": "10", "decimal-comma": true},
        words: ["check-percent", "--measured-column", "Ist", "--reference-column", "Soll", "--tolerance-column", "Toleranz", "--norm-value", "10", "--decimal-comma"],
        counts: "3 rows, 1 failed, 2 passed",
    },
    {
        title: "a file with a bad row: refused with the command line's line and message",
        name: "bad.csv",
        text: "measured,reference,tolerance\n1,1,1\n2,2,2\n1e400,3,3\n",
        command: "check-abs", options: {},
        words: ["check-abs"],
        refused: true,
    },
];

for (const c of CASES) {
    test(c.title, async () => {
        writeFileSync(join(work, c.name), c.text);
        const expected = commandLine(c.name, c.words);
        const page = await openPage();
        await review(page, c.name, c.command, c.options);
        const message = await page.textContent("#message");
        if (c.refused) {
            assert.equal(expected.status, 2);
            assert.match(expected.stderr, /bad\.csv:4: '1e400' in column 'measured'/);
            assert.equal(message, expected.stderr);
            assert.equal(await page.isDisabled("#save"), true);
        } else {
            assert.equal(message, expected.stderr);
            assert.equal(await page.textContent("#counts"), c.counts);
            assert.ok(c.counts.startsWith(expected.stderr.trim()), expected.stderr);
            const saved = await savedResults(page);
            assert.equal(saved.name, c.name.replace(/\.csv$/, "-results.csv"));
            assert.ok(expected.output.length > 0);
            assert.ok(saved.bytes.equals(expected.output), `saved:\n${saved.bytes}\ncommand line:\n${expected.output}`);
            const firstRow = await page.$$eval("#rows tr", (rows) => rows[1].className);
            assert.equal(firstRow, "failed", "failed rows first");
            const command = await page.textContent("#command-line");
            assert.equal(command, ["tovrak3-math", c.words[0], c.name, ...c.words.slice(1), "-o", saved.name].join(" "));
        }
        const library = await page.textContent("#library");
        assert.equal(library, `tovrak3_math 1.0, tovrak3_math.wasm CRC32=${execFileSync("python3", [
            new URL("tools/crc_stamp.py", root).pathname, "verify",
            new URL("build/wasm32/tovrak3_math.wasm", root).pathname]).toString().trim().split("=")[1]}`);
        if (screenshot && c.name === "measurements.csv") {
            await page.screenshot({path: screenshot, fullPage: true});
        }
        await page.close();
    });
}

test("a raw capture: translate's values", async () => {
    writeFileSync(join(work, "capture.bin"), Buffer.from([0, 0, 0, 32, 255, 63, 0x34, 0x12]));
    const expected = commandLine("capture.bin", ["translate", "--full-scale", "10", "--float32"]);
    const page = await openPage();
    await review(page, "capture.bin", "translate", {"full-scale": "10", float32: true});
    assert.equal(await page.textContent("#counts"), "4 code words");
    const saved = await savedResults(page);
    assert.ok(saved.bytes.equals(expected.output), `saved:\n${saved.bytes}\ncommand line:\n${expected.output}`);
    await page.close();
});

test("a million rows: the page answers while the worker checks, with progress; the same results", async () => {
    const rows = [];
    for (let i = 0; i < 1000000; ++i) {
        const reference = ((i * 7919) % 20000) / 1000 - 10;
        rows.push(`${reference + ((i * 104729) % 201 - 100) / 10000},${reference},0.009\n`);
    }
    writeFileSync(join(work, "million.csv"), "measured,reference,tolerance\n" + rows.join(""));
    const expected = commandLine("million.csv", ["check-abs"]);
    const page = await openPage();
    // Polled from the page's own thread: a value between 0 and 1 seen there
    // means the page ran while the worker was checking.
    await page.evaluate(() => {
        window.progressSeen = [];
        const poll = () => {
            const value = document.getElementById("progress").value;
            if (value > 0 && value < 1) {
                window.progressSeen.push(value);
            }
            if (!document.body.dataset.runs) {
                setTimeout(poll, 20);
            }
        };
        poll();
    });
    await review(page, "million.csv", "check-abs", {});
    assert.ok((await page.evaluate(() => window.progressSeen.length)) > 0, "no progress shown");
    assert.ok((await page.textContent("#counts")).startsWith(expected.stderr.trim()), expected.stderr);
    const saved = await savedResults(page);
    assert.ok(saved.bytes.equals(expected.output), "the saved results differ from the command line's");
    await page.close();
});

test("no request leaves the page", () => {
    const outside = requests.filter((url) => !/^(file|blob|data):/.test(url));
    assert.deepEqual([...outside, ...external], []);
    assert.ok(requests.some((url) => url.startsWith("file:")));
});
