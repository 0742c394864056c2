#!/usr/bin/env python3
"""Plots one capture as a test report shows it, to a PNG, SVG, PDF or JPEG file.

    plot_capture.py CAPTURE --full-scale 10 -o report.png [--sample-rate 64000] [--unit V] [--size 1200x800]
                    [--date "2026-12-13 14:02"]

Top: the translated waveform in its unit, against time when the sample rate
is given (else against the sample number), with the bands of its DC level
and of its peaks. Below, one row per measured quantity: its signed
deviation from the reference against its tolerance band, in the check's
unit (the unit of the values for the absolute check, percent of full scale
for the percent check), marked pass or fail with the library's results, and
beside it the measured value, the reference, the deviation and the
tolerance. The title block names the capture, its date (--date, else the
file's modification time in UTC), the full scale, the verdict, the
package's version and the library file that judged, with its CRC-32.
Renders headless (Agg).

The full scale is required: the values, and so every verdict, scale with
it. The picture's format is the one -o's extension names (.png, .svg, .pdf,
.jpg or .jpeg); any other extension is refused.

Exit status: 0 when every quantity passed, 1 when one failed (the picture
is written either way), 2 on bad input.
"""
import argparse
import datetime
import math
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402 (after choosing the backend)
import numpy as np  # noqa: E402

import captures  # noqa: E402
import tovrak3_math as tm  # noqa: E402
from tovrak3_math.library_file import LibraryFileError, verified_crc  # noqa: E402

DPI = 100
# Colours that stay apart, also for colour-blind readers (Okabe and Ito's palette).
WAVE_COLOUR = "#000000"
DC_BAND_COLOUR = "#e69f00"      # orange
PEAK_BAND_COLOUR = "#56b4e9"    # sky blue
REFERENCE_COLOUR = "#0072b2"    # blue
TOLERANCE_COLOUR = "#cccccc"    # grey
PASS_COLOUR = "#009e73"         # bluish green
FAIL_COLOUR = "#c62828"         # red
TIME_UNITS = ((1.0, "s"), (1e-3, "ms"), (1e-6, "µs"))
# -o's extension: the picture's format as matplotlib names it.
FORMATS = {".png": "png", ".svg": "svg", ".pdf": "pdf", ".jpg": "jpeg", ".jpeg": "jpeg"}
# No time of drawing and no random ids in the file: the same capture gives
# the same picture.
FILE_OPTIONS = {"png": {}, "jpeg": {}, "svg": {"metadata": {"Date": None}}, "pdf": {"metadata": {"CreationDate": None}}}
matplotlib.rcParams["svg.hashsalt"] = "plot_capture"


def band(check, reference, tolerance, full_scale):
    """(low, high) of the values that pass, as the limits read."""
    width = tolerance if check == "abs" else abs(full_scale) * tolerance / 100
    return reference - width, reference + width


def time_axis(count, sample_rate):
    """(x values, axis label) of the samples."""
    if sample_rate is None:
        return np.arange(count), "sample"
    duration = count / sample_rate
    scale, unit = next(((s, u) for s, u in TIME_UNITS if duration >= 2 * s), TIME_UNITS[-1])
    return np.arange(count) / sample_rate / scale, "time / %s" % unit


def deviation_row(axes, name, limits, measured, verdict, full_scale, unit):
    """One quantity: its signed deviation against its tolerance band, and
    beside it the measured value, the reference, the deviation and the
    tolerance."""
    check, reference, tolerance = limits
    passed, texts = verdict
    colour = PASS_COLOUR if passed else FAIL_COLOUR
    values = "measured %.7g %s, reference %.8g %s" % (measured, unit, reference, unit)
    if check == "abs":
        deviation, axis_unit = measured - reference, unit
        limits_text = "deviation %+.4g %s, tolerance ±%g %s" % (deviation, unit, tolerance, unit)
    else:
        deviation, axis_unit = (measured - reference) * 100 / full_scale, "% of full scale"
        _, tolerance_text, deviation_text = tm.check_percent(full_scale, reference, measured, tolerance)
        limits_text = "deviation %s %%, tolerance %s %% of full scale" % (deviation_text.strip(),
                                                                          tolerance_text.strip())
    axes.axvspan(-tolerance, tolerance, color=TOLERANCE_COLOUR, label="tolerance")
    axes.axvline(0, color=REFERENCE_COLOUR, linewidth=1)
    axes.plot([deviation], [0], marker="o" if passed else "X", markersize=10, color=colour, linestyle="none")
    reach = max(2.0 * tolerance, 1.2 * abs(deviation)) if math.isfinite(deviation) else 2.0 * tolerance
    axes.set_xlim(-reach, reach)
    axes.set_yticks([])
    axes.set_ylabel(name, rotation=0, ha="right", va="center")
    axes.set_xlabel("deviation / %s" % axis_unit, fontsize="small", labelpad=1)
    axes.tick_params(labelsize="small")
    axes.text(1.02, 0.5, "%s  %s\n%s" % ("PASS" if passed else "FAIL", values, limits_text),
              transform=axes.transAxes, va="center", color=colour, fontsize="small", linespacing=1.4)


def capture_date(path):
    """The file's modification time, in UTC."""
    stamp = datetime.datetime.fromtimestamp(os.stat(path).st_mtime, tz=datetime.timezone.utc)
    return stamp.strftime("%Y-%m-%d %H:%M:%S UTC")


def library_line():
    try:
        crc = "CRC32=%s" % verified_crc()
    except LibraryFileError as error:
        crc = "does not verify (%s)" % error
    return "tovrak3_math %s, library %s %s" % (tm.__version__, os.path.basename(tm.library_path()), crc)


def report_figure(path, full_scale, width, height, sample_rate=None, unit="V", date=None):
    """(figure, all passed) of one capture; `date` is the capture's (default:
    the file's modification time)."""
    volts = tm.translate(full_scale, captures.read_capture(path))
    if date is None:
        date = capture_date(path)
    quantities = captures.measure(volts)
    verdicts = captures.judge(quantities, full_scale)
    all_passed = all(passed for passed, _ in verdicts.values())

    rows = len(captures.QUANTITIES)
    figure = plt.figure(figsize=(width / DPI, height / DPI), dpi=DPI)
    grid = figure.add_gridspec(1 + rows, 1, height_ratios=[4] + [1] * rows, left=0.12, right=0.66,
                               top=0.85, bottom=0.07, hspace=0.9)
    conditions = "full scale %g %s" % (full_scale, unit)
    if sample_rate is not None:
        conditions += ", %g samples/s" % sample_rate
    figure.text(0.02, 0.975, "%s: %s" % (os.path.basename(path), "PASS" if all_passed else "FAIL"),
                color=PASS_COLOUR if all_passed else FAIL_COLOUR, fontweight="bold", fontsize="large", va="top")
    figure.text(0.02, 0.935, "captured %s; %s; %d samples" % (date, conditions, volts.size),
                fontsize="small", va="top")
    figure.text(0.02, 0.905, "judged by %s" % library_line(), fontsize="small", va="top")

    wave = figure.add_subplot(grid[0])
    x, x_label = time_axis(volts.size, sample_rate)
    wave.plot(x, volts, linewidth=0.8, color=WAVE_COLOUR, label="waveform")
    dc_low, dc_high = band(*captures.LIMITS["dc"], full_scale)
    wave.axhspan(dc_low, dc_high, color=DC_BAND_COLOUR, alpha=0.5, label="DC level band")
    amplitude_low, amplitude_high = band(*captures.LIMITS["amplitude"], full_scale)
    for sign in (1, -1):
        wave.axhspan(sign * amplitude_low, sign * amplitude_high, color=PEAK_BAND_COLOUR, alpha=0.5,
                     label="peak band" if sign == 1 else None)
        wave.axhline(sign * captures.LIMITS["amplitude"][1], color=REFERENCE_COLOUR, linewidth=0.8, linestyle="--",
                     label="peak reference" if sign == 1 else None)
    wave.set_xlim(x[0], x[-1])
    wave.set_xlabel(x_label)
    wave.set_ylabel("value / %s" % unit)
    # Beside the plot, never over the waveform.
    wave.legend(loc="upper left", bbox_to_anchor=(1.02, 1.0), borderaxespad=0, fontsize="small")

    for row, name in enumerate(captures.QUANTITIES):
        deviation_row(figure.add_subplot(grid[1 + row]), name, captures.LIMITS[name], quantities[name],
                      verdicts[name], full_scale, unit)
    return figure, all_passed


def picture_format(path):
    """The format -o's extension names; unknown extensions are refused."""
    extension = os.path.splitext(path)[1].lower()
    if extension not in FORMATS:
        raise argparse.ArgumentTypeError("%r: the picture's format follows the extension, which must be .png, .svg, "
                                         ".pdf, .jpg or .jpeg" % path)
    return path


def plot_report(path, full_scale, output, width, height, sample_rate=None, unit="V", date=None):
    figure, all_passed = report_figure(path, full_scale, width, height, sample_rate, unit, date)
    kind = FORMATS[os.path.splitext(output)[1].lower()]
    captures.write_whole(output, lambda f: figure.savefig(f, dpi=DPI, format=kind, **FILE_OPTIONS[kind]), inputs=[path])
    plt.close(figure)
    return all_passed


def size(text):
    try:
        width, height = (int(part) for part in text.lower().split("x"))
    except ValueError:
        raise argparse.ArgumentTypeError("%r is not WIDTHxHEIGHT" % text)
    if width < 300 or height < 200:
        raise argparse.ArgumentTypeError("%r is smaller than 300x200" % text)
    return width, height


def positive_number(text):
    value = captures.decimal_number(text)
    if value <= 0:
        raise argparse.ArgumentTypeError("%r is not above zero" % text)
    return value


def main():
    parser = captures.ArgumentParser(prog="plot_capture", description=__doc__.splitlines()[0])
    parser.add_argument("capture")
    parser.add_argument("--full-scale", type=captures.decimal_number, required=True,
                        help="value of full scale, in the unit of the values (required)")
    parser.add_argument("--sample-rate", type=positive_number, metavar="HZ",
                        help="samples per second: the x axis shows time")
    parser.add_argument("--unit", default="V", help="unit of the values and of the full scale (default V)")
    parser.add_argument("-o", "--output", type=picture_format, required=True,
                        help="picture to write: .png, .svg, .pdf, .jpg or .jpeg")
    parser.add_argument("--date", help="the capture's date for the title (default: the file's modification time)")
    parser.add_argument("--size", type=size, default=(1200, 800), metavar="WIDTHxHEIGHT", help="in pixels")
    options = parser.parse_args()
    try:
        passed = plot_report(options.capture, options.full_scale, options.output, *options.size,
                             sample_rate=options.sample_rate, unit=options.unit, date=options.date)
    except (OSError, ValueError) as error:
        sys.stderr.write("plot_capture: %s\n" % error)
        return captures.EXIT_BAD_INPUT
    return 0 if passed else captures.EXIT_FAILED


if __name__ == "__main__":
    sys.exit(main())
