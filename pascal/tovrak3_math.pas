{ tovrak3_math: measurement arithmetic for test-and-measurement hosts.
  The library's four C functions for Free Pascal and Delphi, declared as in
  include/tovrak3_math.h, whose comments are the reference: the C names, cdecl,
  types of fixed size, and the header's pointer parameters (PWord, PDouble,
  PSingle, PAnsiChar), so that nil stays possible where the header allows it.
  The C int32_t is Int32, not LongInt: Delphi's LongInt has 64 bits on 64-bit
  Linux and macOS.

  Windows loads tovrak3_math.dll (32-bit or 64-bit, as the program is);
  elsewhere the linker and loader look for libtovrak3_math.so.

  Set the floating-point exception mask before calling. Delphi unmasks the
  invalid-operation and division-by-zero exceptions by default (Free Pascal
  unmasks invalid-operation, division-by-zero and overflow on x86), and the
  library, like every library with NaN and infinity results, relies on the
  IEEE default of masked exceptions: an unmasked one raises an exception
  inside the library instead of giving the NaN or infinity it documents. The
  library neither reads nor changes the mask. With the unit Math (Delphi:
  System.Math), once at start-up:

    SetExceptionMask([exInvalidOp, exDenormalized, exZeroDivide, exOverflow,
      exUnderflow, exPrecision]);

  Report texts: toleranceText and deviationText each need a buffer of at
  least 10 bytes, for example array[0..9] of AnsiChar, passed as @buffer[0]. }
unit tovrak3_math;

{$IFDEF FPC}
  {$MODE OBJFPC}
  {$PACKRECORDS C}
{$ENDIF}

interface

const
{$IFDEF MSWINDOWS}
  Tovrak3MathLibrary = 'tovrak3_math.dll';
{$ELSE}
  Tovrak3MathLibrary = 'tovrak3_math';
{$ENDIF}
  { The smallest buffer a report text may be written into. }
  Tovrak3MathTextSize = 10;

{ results[i] := fullScale * (k - 8192) / 8192 with k := codes[i] and $3FFF,
  for count code words; a count of 0 or less touches nothing. }
procedure tovrak3Math_translateResults(fullScale: Double; codes: PWord;
  results: PDouble; count: Int32); cdecl; external Tovrak3MathLibrary;

{ As tovrak3Math_translateResults, in binary32. }
procedure tovrak3Math_translateResultsFloat(fullScale: Single; codes: PWord;
  results: PSingle; count: Int32); cdecl; external Tovrak3MathLibrary;

{ Absolute check at seven significant digits: 0 = pass, 1 = fail.
  deviationOut may be nil. }
function tovrak3Math_povCheckValueAbs(measured, reference, tolerance: Double;
  deviationOut: PDouble): Int32; cdecl; external Tovrak3MathLibrary;

{ Check in percent of normValue: 0 = pass, 1 = fail. Writes two report texts,
  zero-terminated, into buffers of at least 10 bytes; either may be nil. }
function tovrak3Math_povCheckValueProc(normValue, reference, measured,
  tolerance: Double; toleranceText, deviationText: PAnsiChar): Int32; cdecl;
  external Tovrak3MathLibrary;

implementation

end.
