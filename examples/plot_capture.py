#!/usr/bin/env python3
"""Plots one capture as a test report shows it, to a PNG file.

    plot_capture.py CAPTURE --full-scale 10 -o report.png [--size 1200x800]

Top: the translated waveform with the reference and tolerance band of its
DC level and of its peaks. Bottom: each measured quantity against its
reference and tolerance band, marked pass (green) or fail (red) with the
library's report texts. Renders headless (matplotlib's Agg backend).
"""
import argparse
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402 (after choosing the backend)
import numpy as np  # noqa: E402

import captures  # noqa: E402
import tovrak3_math as tm  # noqa: E402

DPI = 100
PASS_COLOUR, FAIL_COLOUR, BAND_COLOUR = "#2e7d32", "#c62828", "#90caf9"


def band(check, reference, tolerance, full_scale):
    """(low, high) of the values that pass, as the limits read."""
    width = tolerance if check == "abs" else abs(full_scale) * tolerance / 100
    return reference - width, reference + width


def plot_report(path, full_scale, output, width, height):
    volts = tm.translate(full_scale, captures.read_capture(path))
    quantities = captures.measure(volts)
    verdicts = captures.judge(quantities, full_scale)
    all_passed = all(passed for passed, _ in verdicts.values())

    figure, (wave, limits) = plt.subplots(2, 1, figsize=(width / DPI, height / DPI), dpi=DPI,
                                          gridspec_kw={"height_ratios": [3, 2]})
    figure.suptitle("%s: %s" % (os.path.basename(path), "PASS" if all_passed else "FAIL"),
                    color=PASS_COLOUR if all_passed else FAIL_COLOUR, fontweight="bold")

    # The waveform with the bands of its DC level and of its peaks (DC +/- amplitude).
    wave.plot(np.arange(volts.size), volts, linewidth=0.8, color="black", label="waveform")
    dc_low, dc_high = band(*captures.LIMITS["dc"], full_scale)
    wave.axhspan(dc_low, dc_high, color=BAND_COLOUR, alpha=0.6, label="DC band")
    amplitude_low, amplitude_high = band(*captures.LIMITS["amplitude"], full_scale)
    for sign in (1, -1):
        wave.axhspan(sign * amplitude_low, sign * amplitude_high, color=BAND_COLOUR, alpha=0.4,
                     label="peak band" if sign == 1 else None)
        wave.axhline(sign * captures.LIMITS["amplitude"][1], color="#1565c0", linewidth=0.8, linestyle="--")
    wave.set_xlabel("sample")
    wave.set_ylabel("value (full scale %g)" % full_scale)
    wave.legend(loc="upper right", fontsize="small")

    # Each quantity on one scale: its deviation from the reference in units of
    # its tolerance, so that every band spans -1 to 1.
    spread = 2.0
    for row, name in enumerate(captures.QUANTITIES):
        check, reference, tolerance = captures.LIMITS[name]
        low, high = band(check, reference, tolerance, full_scale)
        relative = (quantities[name] - reference) / ((high - low) / 2)
        spread = max(spread, 1.15 * abs(relative))
        passed, texts = verdicts[name]
        colour = PASS_COLOUR if passed else FAIL_COLOUR
        limits.barh(row, 2, left=-1, height=0.5, color=BAND_COLOUR)
        limits.plot(relative, row, marker="o" if passed else "X", markersize=10, color=colour)
        limits.annotate("%s  %s" % ("PASS" if passed else "FAIL", texts), (1.02, row),
                        xycoords=("axes fraction", "data"), va="center", color=colour, fontsize="small")
    limits.axvline(0, color="#1565c0", linewidth=1)
    limits.set_xlim(-spread, spread)
    limits.set_yticks(range(len(captures.QUANTITIES)), captures.QUANTITIES)
    limits.set_xlabel("deviation from the reference, in tolerances (band: within tolerance)")
    figure.subplots_adjust(left=0.08, right=0.72, hspace=0.35)
    captures.write_whole(output, lambda f: figure.savefig(f, dpi=DPI, format="png"))
    plt.close(figure)
    return all_passed


def size(text):
    width, height = (int(part) for part in text.lower().split("x"))
    if width < 100 or height < 100:
        raise ValueError(text)
    return width, height


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("capture")
    parser.add_argument("--full-scale", type=float, default=10.0)
    parser.add_argument("-o", "--output", required=True, help="PNG file to write")
    parser.add_argument("--size", type=size, default=(1200, 800), metavar="WIDTHxHEIGHT", help="in pixels")
    options = parser.parse_args()
    try:
        plot_report(options.capture, options.full_scale, options.output, *options.size)
    except (OSError, ValueError) as error:
        sys.exit("plot_capture: %s" % error)


if __name__ == "__main__":
    main()
