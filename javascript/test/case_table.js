// Reads the shared case table (case_table/shared_cases.txt): one case a
// line, inputs and results as the hexadecimal digits of their bits,
//   translate      FULLSCALE(16) CODE(4) RESULT(16)
//   translateFloat FULLSCALE(8)  CODE(4) RESULT(8)
//   abs            MEASURED REFERENCE TOLERANCE VERDICT DEVIATION
//   proc           NORMVALUE REFERENCE MEASURED TOLERANCE VERDICT "TOLERANCE TEXT" "DEVIATION TEXT"
// '#' lines and empty lines are comments; the first names the version, the
// last two how many cases of each kind the table holds and the SHA-256 of
// every byte before the last line (wholeTable checks that one).
const HEX16 = "([0-9a-f]{16})";
const FORMS = {
    translate: new RegExp(`^translate ${HEX16} ([0-9a-f]{4}) ${HEX16}$`),
    translateFloat: /^translateFloat ([0-9a-f]{8}) ([0-9a-f]{4}) ([0-9a-f]{8})$/,
    abs: new RegExp(`^abs ${HEX16} ${HEX16} ${HEX16} ([01]) ${HEX16}$`),
    proc: new RegExp(`^proc ${HEX16} ${HEX16} ${HEX16} ${HEX16} ([01]) "([^"]*)" "([^"]*)"$`),
};
export const TABLE_VERSION = 3;
const KINDS = ["translate", "translateFloat", "abs", "proc"];

const scratch = new DataView(new ArrayBuffer(8));
export function float64(hex) {
    scratch.setBigUint64(0, BigInt("0x" + hex));
    return scratch.getFloat64(0);
}
export function float64Bits(value) {
    scratch.setFloat64(0, value);
    return scratch.getBigUint64(0).toString(16).padStart(16, "0");
}

// The cases of the table's text, each with its line number and line; throws
// naming the line on anything that is not a case, a comment or the version.
export function parseTable(text) {
    const lines = text.split("\n");
    if (lines[lines.length - 1] === "") {
        lines.pop();
    }
    const version = /^# table-version: (\d+)$/.exec(lines[0] ?? "");
    if (!version || Number(version[1]) !== TABLE_VERSION) {
        throw new Error(`line 1: expected "# table-version: ${TABLE_VERSION}", found ${JSON.stringify(lines[0])}`);
    }
    const cases = [];
    lines.forEach((line, index) => {
        if (line === "" || line.startsWith("#")) {
            return;
        }
        const kind = line.slice(0, line.indexOf(" "));
        const match = FORMS[kind] && FORMS[kind].exec(line);
        if (!match) {
            throw new Error(`line ${index + 1}: not a case: ${line}`);
        }
        cases.push({kind, fields: match.slice(1), lineNumber: index + 1, line});
    });
    const counted = KINDS.map((kind) => `${kind} ${cases.filter((c) => c.kind === kind).length}`).join(" ");
    const countLine = lines.findLast((line) => line.startsWith("# cases: "));
    if (countLine !== `# cases: ${counted}`) {
        throw new Error(`the table names ${JSON.stringify(countLine)}, it holds "# cases: ${counted}"`);
    }
    return cases;
}

// The table's text before its last line and the SHA-256 that line names;
// throws when the last line is no "# sha256:" line (a table cut short).
export function wholeTable(text) {
    const end = text.endsWith("\n") ? text.length - 1 : text.length;
    const start = text.lastIndexOf("\n", end - 1) + 1;
    const last = /^# sha256: ([0-9a-f]{64})$/.exec(text.slice(start, end));
    if (!last) {
        throw new Error("not a whole case table: its last line is not its \"# sha256:\" line");
    }
    return {body: text.slice(0, start), sha256: last[1]};
}
