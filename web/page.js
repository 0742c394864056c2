// The review page: takes a file, builds the command line from the options,
// has the worker run it, and shows and saves the results. Nothing leaves the
// page: the file is read here and the results are saved from memory.
import {identificationCrc} from "../javascript/library.js";

const $ = (id) => document.getElementById(id);
let worker = null;
let file = null;
let saved = null;  // {name, bytes} of the last run's results

function base64Bytes(text) {
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) {
        bytes[i] = binary.charCodeAt(i);
    }
    return bytes;
}

function command() {
    return $("command").value;
}

function outputName(inputName) {
    const stem = inputName.replace(/\.[^.]*$/, "");
    return command() === "translate" ? `${stem}-values.csv` : `${stem}-results.csv`;
}

// The command line after "tovrak3-math", as the options stand.
function commandLine(inputName) {
    const words = [command(), inputName];
    for (const element of document.querySelectorAll("[data-option]")) {
        if (!element.closest("[data-commands]").dataset.commands.split(" ").includes(command())) {
            continue;
        }
        if (element.type === "checkbox") {
            if (element.checked) {
                words.push(element.dataset.option);
            }
        } else if (element.value.trim() !== "") {
            words.push(element.dataset.option, element.value.trim());
        }
    }
    words.push("-o", outputName(inputName));
    return words;
}

function shellWord(word) {
    return /^[A-Za-z0-9_.,:\/=+-]+$/.test(word) ? word : `'${word.replace(/'/g, "'\\''")}'`;
}

function showCommandLine() {
    for (const group of document.querySelectorAll("[data-commands]")) {
        group.hidden = !group.dataset.commands.split(" ").includes(command());
    }
    const name = file ? file.name : command() === "translate" ? "capture.bin" : "measurements.csv";
    $("command-line").textContent = ["tovrak3-math", ...commandLine(name)].map(shellWord).join(" ");
}

function summaryOptions() {
    const decimalComma = $("decimal-comma").checked;
    const delimiter = $("delimiter").value.trim();
    return {
        command: command(),
        decimalComma,
        delimiter: delimiter === "" ? (decimalComma ? ";" : ",") : delimiter === "tab" ? "\t" : delimiter,
        toleranceColumn: $("tolerance-column").value.trim(),
    };
}

async function run() {
    if (!file) {
        return;
    }
    showCommandLine();
    $("run").disabled = true;
    $("save").disabled = true;
    saved = null;
    $("result").hidden = true;
    $("message").textContent = "";
    $("progress").value = 0;
    $("progress").hidden = false;
    $("state").textContent = `checking ${file.name} …`;
    const input = await file.arrayBuffer();
    worker.postMessage({type: "run", commandLine: commandLine(file.name), inputName: file.name, input,
                        summaryOptions: summaryOptions()}, [input]);
}

function cell(row, text, tag = "td") {
    const element = document.createElement(tag);
    element.textContent = text;
    row.append(element);
}

function showRows(summary) {
    const table = $("rows");
    table.replaceChildren();
    const head = document.createElement("tr");
    cell(head, "row", "th");
    summary.header.forEach((name) => cell(head, name, "th"));
    table.append(head);
    for (const listed of summary.listed) {
        const row = document.createElement("tr");
        row.className = listed.failed ? "failed" : "";
        cell(row, String(listed.row));
        listed.fields.forEach((field) => cell(row, field));
        table.append(row);
    }
    const shown = summary.listed.length;
    $("rows-note").textContent = shown < summary.rows
        ? `the first ${shown} of ${summary.rows} rows, failed ones first; "Save results" has them all`
        : command() === "translate" ? "" : "failed rows first";
}

function drawPlot(plot) {
    const canvas = $("plot");
    const context = canvas.getContext("2d");
    const {width, height} = canvas;
    context.clearRect(0, 0, width, height);
    $("plot-box").hidden = !plot || plot.rows === 0;
    if (!plot || plot.rows === 0) {
        return;
    }
    const bins = plot.low.length;
    let top = 0;
    for (let i = 0; i < bins; ++i) {
        for (const value of [plot.high[i], -plot.low[i], plot.tolerance[i]]) {
            if (Number.isFinite(value)) {
                top = Math.max(top, Math.abs(value));
            }
        }
    }
    top = top > 0 ? top * 1.1 : 1;
    const zero = plot.signed ? height / 2 : height - 1;
    const scale = plot.signed ? height / 2 / top : (height - 1) / top;
    const y = (value) => zero - value * scale;
    const x = (bin) => (bin + 0.5) * (width / bins);
    context.strokeStyle = "#999";
    context.beginPath();
    context.moveTo(0, zero);
    context.lineTo(width, zero);
    context.stroke();
    // The tolerance: the band a deviation may lie in.
    context.strokeStyle = "#2a7";
    for (const sign of plot.signed ? [1, -1] : [1]) {
        context.beginPath();
        for (let i = 0; i < bins; ++i) {
            if (Number.isFinite(plot.tolerance[i])) {
                context.lineTo(x(i), y(sign * plot.tolerance[i]));
            }
        }
        context.stroke();
    }
    for (let i = 0; i < bins; ++i) {
        if (!Number.isFinite(plot.low[i])) {
            continue;
        }
        context.fillStyle = plot.failed[i] ? "#c22" : "#236";
        // Without a sign, a bar from zero up to the largest deviation.
        const from = y(plot.high[i]);
        const to = plot.signed ? y(plot.low[i]) : zero;
        context.fillRect(x(i) - 1, from, 2, Math.max(2, to - from));
    }
    $("plot-scale").textContent = `vertical scale: ±${top.toPrecision(3)}; ${plot.rows} rows from left to right`;
}

function done(message) {
    $("run").disabled = false;
    $("progress").hidden = true;
    $("state").textContent = `exit status ${message.status}`;
    $("message").textContent = message.stderr;
    $("message").className = message.status === 2 ? "refused" : "";
    if (message.status === 2) {
        return;
    }
    saved = {name: outputName(file.name), bytes: new Uint8Array(message.output)};
    $("save").disabled = false;
    const summary = message.summary;
    $("counts").textContent = summary.command === "translate" ? `${summary.rows} code words`
        : `${summary.rows} rows, ${summary.failed} failed, ${summary.rows - summary.failed} passed`;
    $("counts").className = summary.failed > 0 ? "failed" : "passed";
    showRows(summary);
    drawPlot(summary.plot);
    $("result").hidden = false;
}

function save() {
    if (!saved) {
        return;
    }
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([saved.bytes], {type: "text/csv"}));
    link.download = saved.name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

function choose(chosen) {
    if (!chosen) {
        return;
    }
    file = chosen;
    if (!/\.(csv|txt|tsv)$/i.test(file.name) && command() !== "translate") {
        $("command").value = "translate";
    }
    run();
}

function start() {
    const library = base64Bytes(document.getElementById("library-wasm").textContent.trim());
    const review = base64Bytes(document.getElementById("review-wasm").textContent.trim());
    $("library").textContent = `tovrak3_math 1.0, tovrak3_math.wasm CRC32=${identificationCrc(library)}`;
    const source = document.getElementById("worker-source").textContent;
    worker = new Worker(URL.createObjectURL(new Blob([source], {type: "text/javascript"})));
    worker.onmessage = (event) => {
        const message = event.data;
        if (message.type === "loaded") {
            document.body.dataset.ready = "true";
        } else if (message.type === "progress") {
            $("progress").value = message.fraction;
            $("state").textContent = `checking ${file.name}: ${message.count} rows …`;
        } else if (message.type === "done") {
            done(message);
            document.body.dataset.runs = String(Number(document.body.dataset.runs ?? 0) + 1);
        } else {
            $("run").disabled = false;
            $("progress").hidden = true;
            $("message").textContent = message.message;
            $("message").className = "refused";
            document.body.dataset.runs = String(Number(document.body.dataset.runs ?? 0) + 1);
        }
    };
    worker.postMessage({type: "load", library, review}, [library.buffer, review.buffer]);
    $("file").addEventListener("change", () => choose($("file").files[0]));
    const drop = $("drop");
    drop.addEventListener("dragover", (event) => {
        event.preventDefault();
        drop.classList.add("over");
    });
    drop.addEventListener("dragleave", () => drop.classList.remove("over"));
    drop.addEventListener("drop", (event) => {
        event.preventDefault();
        drop.classList.remove("over");
        choose(event.dataTransfer.files[0]);
    });
    $("run").addEventListener("click", run);
    $("save").addEventListener("click", save);
    for (const element of document.querySelectorAll("select, input:not([type=file])")) {
        element.addEventListener("input", showCommandLine);
    }
    showCommandLine();
}

start();
