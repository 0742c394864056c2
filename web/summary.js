// What the review page shows of a command's results (the CSV the command
// line writes): the counts, the failed rows first, and each row's deviation
// against its tolerance, gathered into the plot's columns.

// Rows the page lists at most, failed ones first.
export const LISTED_ROWS = 500;
// Columns of the plot.
export const PLOT_BINS = 800;

// The records of a CSV text, as the command line writes them: fields in
// double quotes may hold the delimiter, doubled quotes and line breaks.
export function* csvRecords(text, delimiter) {
    let at = 0;
    const length = text.length;
    while (at < length) {
        const fields = [];
        let field = "";
        for (;;) {
            if (text[at] === '"') {
                ++at;
                for (;;) {
                    const quote = text.indexOf('"', at);
                    if (quote < 0) {
                        field += text.slice(at);
                        at = length;
                        break;
                    }
                    field += text.slice(at, quote);
                    at = quote + 1;
                    if (text[at] === '"') {
                        field += '"';
                        ++at;
                    } else {
                        break;
                    }
                }
            }
            let end = at;
            while (end < length && text[end] !== delimiter && text[end] !== "\n") {
                ++end;
            }
            field += text.slice(at, end);
            at = end;
            fields.push(field.endsWith("\r") && (at >= length || text[at] === "\n") ? field.slice(0, -1) : field);
            field = "";
            if (at >= length || text[at] === "\n") {
                ++at;
                break;
            }
            ++at;  // the delimiter
        }
        yield fields;
    }
}

// A report text or a number the command line wrote, as a number for the
// plot: ">100.0" is 100, "> -100.0" is -100.
function plotValue(text, decimalComma) {
    const trimmed = text.trim();
    if (trimmed.startsWith(">")) {
        return trimmed.includes("-") ? -100 : 100;
    }
    return Number(decimalComma ? trimmed.replace(",", ".") : trimmed);
}

// `options`: {command, delimiter, decimalComma, toleranceColumn}.
export function summarize(outputText, options) {
    const {command, delimiter, decimalComma} = options;
    const records = csvRecords(outputText, delimiter);
    const header = records.next().value ?? [];
    const summary = {command, header, rows: 0, failed: 0, listed: [], plot: null};
    if (command === "translate") {
        for (const fields of records) {
            if (summary.listed.length < LISTED_ROWS) {
                summary.listed.push({row: summary.rows + 1, fields, failed: false});
            }
            ++summary.rows;
        }
        return summary;
    }
    const verdictAt = header.lastIndexOf("verdict");
    const percent = command === "check-percent";
    const deviationAt = percent ? header.indexOf("deviation_text") : header.indexOf("deviation");
    const toleranceAt = percent ? header.indexOf("tolerance_text") : header.indexOf(options.toleranceColumn || "tolerance");
    const deviations = [];
    const tolerances = [];
    const verdicts = [];
    const passedRows = [];
    for (const fields of records) {
        ++summary.rows;
        const failed = fields[verdictAt] === "fail";
        deviations.push(plotValue(fields[deviationAt] ?? "", decimalComma));
        tolerances.push(plotValue(fields[toleranceAt] ?? "", decimalComma));
        verdicts.push(failed);
        if (failed) {
            ++summary.failed;
            if (summary.listed.length < LISTED_ROWS) {
                summary.listed.push({row: summary.rows, fields, failed});
            }
        } else if (passedRows.length < LISTED_ROWS) {
            passedRows.push({row: summary.rows, fields, failed});
        }
    }
    summary.listed.push(...passedRows.slice(0, Math.max(0, LISTED_ROWS - summary.listed.length)));
    summary.plot = plotBins(deviations, tolerances, verdicts, percent);
    return summary;
}

// Per column of the plot: the smallest and largest deviation, the smallest
// tolerance and whether a row in it failed.
function plotBins(deviations, tolerances, verdicts, signed) {
    const count = deviations.length;
    const bins = Math.min(PLOT_BINS, count);
    const low = new Float64Array(bins).fill(Infinity);
    const high = new Float64Array(bins).fill(-Infinity);
    const tolerance = new Float64Array(bins).fill(Infinity);
    const failed = new Uint8Array(bins);
    for (let i = 0; i < count; ++i) {
        const bin = Math.floor((i * bins) / count);
        const deviation = deviations[i];
        if (Number.isFinite(deviation)) {
            low[bin] = Math.min(low[bin], deviation);
            high[bin] = Math.max(high[bin], deviation);
        }
        if (Number.isFinite(tolerances[i])) {
            tolerance[bin] = Math.min(tolerance[bin], Math.abs(tolerances[i]));
        }
        failed[bin] |= verdicts[i] ? 1 : 0;
    }
    return {rows: count, signed, low, high, tolerance, failed};
}
