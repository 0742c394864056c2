// What the review page shows of the results: the records of the command
// line's CSV, the counts, the failed rows first, the plot's columns.
import {test} from "node:test";
import assert from "node:assert/strict";
import {csvRecords, summarize, LISTED_ROWS} from "../summary.js";

test("records: quoted delimiters, doubled quotes, line breaks in quotes, CRLF, an empty last field", () => {
    const text = 'a,b,c\r\n"x, y","say ""hi""","two\nlines"\n1,,\n';
    assert.deepEqual([...csvRecords(text, ",")], [["a", "b", "c"], ["x, y", 'say "hi"', "two\nlines"], ["1", "", ""]]);
    assert.deepEqual([...csvRecords("p;q\n1,5;2,5\n", ";")], [["p", "q"], ["1,5", "2,5"]]);
});

test("check-abs: counts, failed rows first, deviations against the tolerance column", () => {
    const output = "measured,reference,tol,verdict,deviation\n1,1,0.1,pass,0.0\n2,1,0.1,fail,1.0\n1.05,1,0.1,pass,0.05\n";
    const summary = summarize(output, {command: "check-abs", delimiter: ",", decimalComma: false, toleranceColumn: "tol"});
    assert.equal(summary.rows, 3);
    assert.equal(summary.failed, 1);
    assert.deepEqual(summary.listed.map((row) => [row.row, row.failed]), [[2, true], [1, false], [3, false]]);
    assert.deepEqual([...summary.plot.high], [0, 1, 0.05]);
    assert.deepEqual([...summary.plot.tolerance], [0.1, 0.1, 0.1]);
    assert.deepEqual([...summary.plot.failed], [0, 1, 0]);
});

test("check-percent with decimal commas: the report texts as numbers, '>100.0' as 100", () => {
    const output = "measured;reference;verdict;tolerance_text;deviation_text\n1;1;pass;  0,25;   0,01\n" +
                   "9;1;fail;  0,25;>100.0\n-9;1;fail;  0,25;> -100.0\n";
    const summary = summarize(output, {command: "check-percent", delimiter: ";", decimalComma: true});
    assert.equal(summary.failed, 2);
    assert.deepEqual([...summary.plot.high], [0.01, 100, -100]);
    assert.deepEqual([...summary.plot.tolerance], [0.25, 0.25, 0.25]);
    assert.equal(summary.plot.signed, true);
});

test("long results: at most LISTED_ROWS listed, every row in the plot's columns", () => {
    let output = "measured,reference,tolerance,verdict,deviation\n";
    for (let i = 0; i < 3 * LISTED_ROWS; ++i) {
        output += i % 3 === 0 ? "2,1,0.1,fail,1.0\n" : "1,1,0.1,pass,0.0\n";
    }
    const summary = summarize(output, {command: "check-abs", delimiter: ",", decimalComma: false});
    assert.equal(summary.rows, 3 * LISTED_ROWS);
    assert.equal(summary.failed, LISTED_ROWS);
    assert.equal(summary.listed.length, LISTED_ROWS);
    assert.ok(summary.listed.every((row) => row.failed));
    assert.equal(summary.plot.rows, 3 * LISTED_ROWS);
});
