// The review page's worker: runs the command on the file given, reports its
// progress, and answers with the results and what the page shows of them.
import {createEngine} from "./engine.js";
import {summarize} from "./summary.js";

let engine = null;

self.onmessage = (event) => {
    const message = event.data;
    try {
        if (message.type === "load") {
            engine = createEngine(message.library, message.review);
            self.postMessage({type: "loaded", version: engine.version, crc32: engine.crc32});
            return;
        }
        const {commandLine, inputName, input, summaryOptions} = message;
        const result = engine.run(commandLine, inputName, new Uint8Array(input), (bytesRead, total, count) => {
            self.postMessage({type: "progress", fraction: total > 0 ? bytesRead / total : 0, count});
        });
        const summary = result.status === 2 ? null
            : summarize(new TextDecoder().decode(result.output), summaryOptions);
        self.postMessage({type: "done", status: result.status, stderr: result.stderr, output: result.output.buffer,
                          summary}, [result.output.buffer]);
    } catch (error) {
        self.postMessage({type: "error", message: String(error && error.message || error)});
    }
};
