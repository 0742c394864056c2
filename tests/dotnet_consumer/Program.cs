// Calls each of the four functions once with the README's examples and
// compares with the answers given there; prints the native library file that
// the .NET host loaded. Exit status 0 when all agree, 1 otherwise.
using System;
using System.IO;
using System.Linq;
using Tovrak3Math;

int failures = 0;
void Expect(string what, bool ok)
{
    Console.WriteLine($"{(ok ? "ok  " : "FAIL")} {what}");
    failures += ok ? 0 : 1;
}

ushort[] codes = { 0x0000, 0x2000, 0x3FFF };
double[] volts = new double[codes.Length];
MeasurementMath.Translate(10.0, codes, volts);
Expect($"Translate: {string.Join(", ", volts)}", volts.SequenceEqual(new[] { -10.0, 0.0, 9.998779296875 }));

float[] voltsFloat = new float[codes.Length];
MeasurementMath.TranslateFloat(10.0f, codes, voltsFloat);
Expect($"TranslateFloat: {string.Join(", ", voltsFloat)}",
       voltsFloat.SequenceEqual(new[] { -10.0f, 0.0f, 9.998779296875f }));

AbsCheck abs = MeasurementMath.CheckAbs(1.1, 1.0, 0.1);
Expect($"CheckAbs(1.1, 1.0, 0.1): {abs}", abs.Passed && abs.Deviation == 0.10000000000000009);

PercentCheck percent = MeasurementMath.CheckPercent(100.0, 50.0, 48.0, 1.5);
Expect($"CheckPercent(100, 50, 48, 1.5): {percent}",
       !percent.Passed && percent.ToleranceText == "   1.5" && percent.DeviationText == "  -2.0");

try
{
    MeasurementMath.Translate(10.0, codes, new double[2]);
    Expect("Translate refuses a short result span", false);
}
catch (ArgumentException)
{
    Expect("Translate refuses a short result span", true);
}

if (OperatingSystem.IsLinux())
{
    string? loaded = File.ReadLines("/proc/self/maps").Select(line => line.Split(' ', StringSplitOptions.RemoveEmptyEntries))
                         .Where(fields => fields.Length >= 6 && fields[5].Contains("tovrak3_math"))
                         .Select(fields => fields[5]).FirstOrDefault();
    Console.WriteLine($"native library: {loaded ?? "(not found in /proc/self/maps)"}");
}
return failures == 0 ? 0 : 1;
