{ A station's first calls into the library through the Pascal unit: the
  README's example, which tests/pascal/test_from_tar_gz.sh compiles and runs
  from an unpacked release archive. }
uses Math, tovrak3_math;
var
  codes: array[0..2] of Word = ($0000, $2000, $3FFF);
  volts: array[0..2] of Double;
  deviation: Double;
  toleranceText, deviationText: array[0..9] of AnsiChar;
begin
  SetExceptionMask([exInvalidOp, exDenormalized, exZeroDivide, exOverflow, exUnderflow, exPrecision]);
  tovrak3Math_translateResults(10.0, @codes[0], @volts[0], 3);          { -10, 0, 9.998779296875 }
  if tovrak3Math_povCheckValueAbs(1.1, 1.0, 0.1, @deviation) = 0 then  { 0 = pass }
    WriteLn('pass ', deviation);
  tovrak3Math_povCheckValueProc(100.0, 50.0, 48.0, 1.5, @toleranceText[0], @deviationText[0]);
  WriteLn('"', PAnsiChar(@toleranceText[0]), '" "', PAnsiChar(@deviationText[0]), '"');  { "   1.5" "  -2.0" }
end.
