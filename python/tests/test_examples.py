"""The Python examples: Dask over a folder of captures, and a report plot."""
import importlib
import json
import os
import struct
import subprocess
import sys

import numpy as np
import pytest

EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")


def need(module):
    """The package's own test run has every optional dependency; elsewhere (or
    with TOVRAK3_MATH_TESTS_OPTIONAL=skip, on systems set up with numpy and
    pytest alone) a missing one skips."""
    if os.environ.get("TOVRAK3_MATH_TESTS_INSTALLED") == "1" and os.environ.get("TOVRAK3_MATH_TESTS_OPTIONAL") != "skip":
        return importlib.import_module(module)
    return pytest.importorskip(module)


@pytest.fixture(scope="module")
def capture_folder(tmp_path_factory):
    sys.path.insert(0, EXAMPLES)
    try:
        import captures
    finally:
        sys.path.remove(EXAMPLES)
    folder = tmp_path_factory.mktemp("captures")
    captures.write_demo_captures(str(folder), count=6, samples=2048)
    return folder


def run_example(script, *arguments, environment=None, status=0):
    result = subprocess.run([sys.executable, os.path.join(EXAMPLES, script)] + [str(a) for a in arguments],
                            capture_output=True, text=True, env=environment, timeout=300)
    assert result.returncode == status, result.stderr
    return result


def test_dask_workers_give_the_results_of_one_process(capture_folder, tmp_path):
    need("distributed")
    # Some demo captures fail: exit status 1, as the command line's when a row fails.
    run_example("dask_captures.py", capture_folder, "--full-scale", "10", "--workers", "0", "-o", tmp_path / "one.json",
                status=1)
    run_example("dask_captures.py", capture_folder, "--full-scale", "10", "--workers", "2", "-o", tmp_path / "dask.json",
                status=1)
    one = json.loads((tmp_path / "one.json").read_text())
    spread = json.loads((tmp_path / "dask.json").read_text())

    # The work ran in worker processes, each of which loaded the library itself.
    worker_processes = {result["process"] for result in spread["captures"]}
    assert spread["client_process"] not in worker_processes
    assert {result["library"] for result in spread["captures"]} == {result["library"] for result in one["captures"]}

    def without_process(results):
        return [{key: value for key, value in result.items() if key != "process"} for result in results["captures"]]

    # JSON carries each float as its shortest exact repr: equal texts are equal bits.
    assert json.dumps(without_process(spread)) == json.dumps(without_process(one))
    assert len(one["captures"]) == 6
    verdicts = [passed for result in one["captures"] for passed, _ in result["verdicts"].values()]
    assert True in verdicts and False in verdicts  # both kinds of verdict travelled


def test_report_plot_is_a_png_of_the_requested_size(tmp_path):
    image = need("matplotlib.image")
    environment = dict(os.environ, MPLBACKEND="Agg")
    environment.pop("DISPLAY", None)
    # A sine of amplitude 5 standing 0.2 above zero: its DC level fails.
    volts = 0.2 + 5 * np.sin(np.arange(1000) * 2 * np.pi / 250)
    capture = tmp_path / "offset.bin"
    capture.write_bytes(np.round(volts / 10 * 8192 + 8192).astype("<u2").tobytes())
    output = tmp_path / "report.png"
    run_example("plot_capture.py", capture, "--full-scale", "10", "-o", output,
                "--size", "640x480", environment=environment, status=1)
    data = output.read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n" and data[12:16] == b"IHDR"
    assert struct.unpack(">II", data[16:24]) == (640, 480)
    pixels = image.imread(str(output))
    assert pixels.shape[:2] == (480, 640)
    # A drawing, not a blank page: many colours, the fail marks' red among them.
    colours = np.unique((pixels[..., :3] * 255).astype(np.uint8).reshape(-1, 3), axis=0)
    assert len(colours) > 50
    assert any(r > 180 and g < 80 and b < 80 for r, g, b in colours.tolist())


@pytest.mark.parametrize("script, arguments", [
    ("plot_capture.py", ["{folder}/odd.bin", "--full-scale", "10", "-o", "{folder}/report.png"]),
    ("dask_captures.py", ["{folder}", "--full-scale", "10", "--workers", "0", "-o", "{folder}/results.json"]),
])
def test_examples_refuse_a_bad_capture_in_one_line(tmp_path, script, arguments):
    if script == "plot_capture.py":
        need("matplotlib")
    (tmp_path / "odd.bin").write_bytes(b"\x00\x20\x01")
    result = subprocess.run([sys.executable, os.path.join(EXAMPLES, script)]
                            + [a.format(folder=tmp_path) for a in arguments], capture_output=True, text=True)
    assert result.returncode == 2
    assert result.stderr.count("\n") == 1 and "odd.bin: 3 bytes" in result.stderr
    assert sorted(os.listdir(tmp_path)) == ["odd.bin"]


def test_dask_exits_0_when_every_capture_passed(tmp_path):
    need("distributed")
    sys.path.insert(0, EXAMPLES)
    try:
        import captures
    finally:
        sys.path.remove(EXAMPLES)
    volts = 5.0 * np.sin(np.arange(4096) * 2 * np.pi * 7 / 4096)
    (tmp_path / "good.bin").write_bytes(np.round(volts / 10 * 8192 + 8192).astype("<u2").tobytes())
    assert all(passed for passed, _ in captures.process_capture(str(tmp_path / "good.bin"), 10.0)["verdicts"].values())
    run_example("dask_captures.py", tmp_path, "--full-scale", "10", "--workers", "0", status=0)


@pytest.mark.parametrize("script, arguments", [
    ("plot_capture.py", ["x.bin", "-o", "r.png", "--full-scale", "nan"]),
    ("plot_capture.py", ["x.bin", "-o", "r.png", "--full-scale", "10", "--sample-rate", "0"]),
    ("dask_captures.py", [".", "--full-scale", "1_0"]),
], ids=["full scale nan", "sample rate 0", "full scale 1_0"])
def test_examples_refuse_bad_arguments_in_one_line(script, arguments):
    if script == "plot_capture.py":
        need("matplotlib")
    result = subprocess.run([sys.executable, os.path.join(EXAMPLES, script)] + arguments, capture_output=True,
                            text=True)
    assert result.returncode == 2 and result.stderr.count("\n") == 1, result.stderr


def test_report_figure_reads_as_a_report(tmp_path):
    need("matplotlib")
    colors = importlib.import_module("matplotlib.colors")
    import tovrak3_math as tm
    from tovrak3_math.library_file import verified_crc
    sys.path.insert(0, EXAMPLES)
    try:
        import plot_capture
    finally:
        sys.path.remove(EXAMPLES)
    volts = 0.2 + 5 * np.sin(np.arange(1000) * 2 * np.pi / 250)
    capture = tmp_path / "offset.bin"
    capture.write_bytes(np.round(volts / 10 * 8192 + 8192).astype("<u2").tobytes())
    os.utime(capture, (0, 1764581400))  # 2025-12-01 09:30:00 UTC
    figure, passed = plot_capture.report_figure(str(capture), 10.0, 1200, 800, sample_rate=50000.0, unit="V")
    assert not passed
    figure.canvas.draw()
    renderer = figure.canvas.get_renderer()
    wave = figure.axes[0]
    # Time in milliseconds (1000 samples at 50 kHz: 20 ms) and values in volts.
    assert wave.get_xlabel() == "time / ms" and wave.get_xlim()[1] == pytest.approx(19.98)
    assert wave.get_ylabel() == "value / V"
    # The legend lies beside the waveform, not over it.
    legend = wave.get_legend().get_window_extent(renderer)
    assert not legend.overlaps(wave.get_window_extent(renderer))
    # The two bands are told apart by hue, not by shade.
    patches = {patch.get_label(): patch for patch in wave.patches}
    hues = [colors.rgb_to_hsv(patches[name].get_facecolor()[:3])[0] for name in ("DC level band", "peak band")]
    assert abs(hues[0] - hues[1]) > 0.2
    # One row per quantity: its signed deviation, in the check's unit, and the
    # result with the measured value and the reference.
    quantities = plot_capture.captures.measure(tm.translate(10.0, plot_capture.captures.read_capture(str(capture))))
    texts = [text.get_text() for axes in figure.axes[1:] for text in axes.texts]
    assert texts == [
        "FAIL  measured %.7g V, reference 0 V\ndeviation %+.4g V, tolerance ±0.05 V" % (quantities["dc"],
                                                                                    quantities["dc"]),
        "PASS  measured %.7g V, reference 5 V\ndeviation 0.0 %%, tolerance 1.5 %% of full scale"
        % quantities["amplitude"],
        "PASS  measured %.7g V, reference 3.5355339 V\ndeviation 0.1 %%, tolerance 1.5 %% of full scale"
        % quantities["rms"]]
    assert [axes.get_xlabel() for axes in figure.axes[1:]] == [
        "deviation / V", "deviation / % of full scale", "deviation / % of full scale"]
    # The title block: capture, verdict, date, full scale, library file and its CRC.
    title = "\n".join(text.get_text() for text in figure.texts)
    assert title == ("offset.bin: FAIL\n"
                     "captured 2025-12-01 09:30:00 UTC; full scale 10 V, 50000 samples/s; 1000 samples\n"
                     "judged by tovrak3_math %s, library %s CRC32=%s"
                     % (tm.__version__, os.path.basename(tm.library_path()), verified_crc()))
    figure, _ = plot_capture.report_figure(str(capture), 2.5, 1200, 800, unit="mA", date="2026-01-02 03:04")
    assert figure.texts[1].get_text() == "captured 2026-01-02 03:04; full scale 2.5 mA; 1000 samples"


def test_the_report_is_written_as_the_command_line_writes(tmp_path):
    need("matplotlib")
    volts = 5 * np.sin(np.arange(1000) * 2 * np.pi / 250)
    capture = tmp_path / "sine.bin"
    capture.write_bytes(np.round(volts / 10 * 8192 + 8192).astype("<u2").tobytes())
    (tmp_path / "reports").mkdir()
    target = tmp_path / "reports" / "sine.png"
    target.write_bytes(b"earlier")
    target.chmod(0o640)
    link = tmp_path / "latest.png"
    link.symlink_to(target)
    run_example("plot_capture.py", capture, "--full-scale", "10", "-o", link, status=0)
    assert link.is_symlink() and target.read_bytes()[:4] == b"\x89PNG" and (target.stat().st_mode & 0o777) == 0o640
    (tmp_path / "sine.png").symlink_to(capture)
    result = run_example("plot_capture.py", capture, "--full-scale", "10", "-o", tmp_path / "sine.png", status=2)
    assert "is also an input" in result.stderr and result.stderr.count("\n") == 1
    target.chmod(0o440)
    before = target.read_bytes()
    result = run_example("plot_capture.py", capture, "--full-scale", "2", "-o", link, status=2)
    assert "permission denied" in result.stderr and result.stderr.count("\n") == 1
    assert target.read_bytes() == before and sorted(os.listdir(tmp_path / "reports")) == ["sine.png"]


def sine_capture(folder):
    volts = 5 * np.sin(np.arange(1000) * 2 * np.pi / 250)
    capture = folder / "sine.bin"
    capture.write_bytes(np.round(volts / 10 * 8192 + 8192).astype("<u2").tobytes())
    return capture


# -o's extension: the first bytes of the picture written.
PICTURE_FORMATS = {"png": b"\x89PNG\r\n\x1a\n", "jpg": b"\xff\xd8\xff", "JPEG": b"\xff\xd8\xff", "svg": b"<?xml",
                   "pdf": b"%PDF-"}


@pytest.mark.parametrize("extension, start", PICTURE_FORMATS.items(), ids=PICTURE_FORMATS.keys())
def test_the_picture_format_follows_the_extension(tmp_path, extension, start):
    need("matplotlib")
    output = tmp_path / ("report." + extension)
    run_example("plot_capture.py", sine_capture(tmp_path), "--full-scale", "10", "-o", output, status=0)
    data = output.read_bytes()
    assert data.startswith(start)
    if extension == "svg":
        assert b"<svg" in data[:1000]


@pytest.mark.parametrize("script, arguments, message", [
    ("plot_capture.py", ["--full-scale", "10", "-o", "{folder}/report.gif"],
     "'{folder}/report.gif': the picture's format follows the extension, which must be .png, .svg, .pdf, .jpg or .jpeg"),
    ("plot_capture.py", ["--full-scale", "10", "-o", "{folder}/report"], "the picture's format follows the extension"),
    ("plot_capture.py", ["-o", "{folder}/report.png"], "the following arguments are required: --full-scale"),
    ("dask_captures.py", ["--workers", "0", "-o", "{folder}/results.json"],
     "the following arguments are required: --full-scale"),
], ids=["unknown extension", "no extension", "plot without full scale", "dask without full scale"])
def test_examples_refuse_what_they_would_only_guess(tmp_path, script, arguments, message):
    need("matplotlib" if script == "plot_capture.py" else "numpy")
    capture = sine_capture(tmp_path)
    target = str(capture) if script == "plot_capture.py" else str(tmp_path)
    result = subprocess.run([sys.executable, os.path.join(EXAMPLES, script), target]
                            + [a.format(folder=tmp_path) for a in arguments], capture_output=True, text=True)
    assert result.returncode == 2 and result.stderr.count("\n") == 1, result.stderr
    assert message.format(folder=tmp_path) in result.stderr
    assert sorted(os.listdir(tmp_path)) == ["sine.bin"]
