{ tovrak3_math: measurement arithmetic for test-and-measurement hosts.
  The library's four C functions for Free Pascal and Delphi, declared as in
  include/tovrak3_math.h, whose comments are the reference: the C names, cdecl,
  types of fixed size, and the header's pointer parameters (PWord, PDouble,
  PSingle, PAnsiChar), so that nil stays possible where the header allows it.
  The C int32_t is Int32, not LongInt: Delphi's LongInt has 64 bits on 64-bit
  Linux and macOS.

  Windows: the program imports tovrak3_math.dll (32-bit or 64-bit, as the
  program is), which Windows looks for beside the program first, then on its
  search path.

  Linux and other systems, with Free Pascal: nothing is linked; when the
  program starts, this unit loads libtovrak3_math.so.1 at run time, from the
  program's own folder first (wherever the program is started from), else
  from the system's library paths (LD_LIBRARY_PATH, the ld.so cache, /lib,
  /usr/lib). Where the library is neither, or lacks one of the functions, the
  program stops before its first statement with one line on standard error
  that names where it looked, and exit status 127. (Delphi outside Windows
  imports the same file the static way.)

  The checks keep the C functions' verdict for what they cannot compare: a
  NaN, or an infinite tolerance, can give 0 (pass), as the header says at
  each function. A station that must not pass a reading that is not a number
  tests its inputs first (Math.IsNan, Math.IsInfinite).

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

{$IF DEFINED(MSWINDOWS) OR NOT DEFINED(FPC)}
  {$DEFINE TOVRAK3_MATH_IMPORTED}
{$IFEND}

interface

const
{$IFDEF MSWINDOWS}
  Tovrak3MathLibrary = 'tovrak3_math.dll';
{$ELSE}
  Tovrak3MathLibrary = 'libtovrak3_math.so.1';
{$ENDIF}
  { The smallest buffer a report text may be written into. }
  Tovrak3MathTextSize = 10;

{$IFDEF TOVRAK3_MATH_IMPORTED}

{ results[i] := fullScale * (k - 8192) / 8192 with k := codes[i] and $3FFF,
  for count code words; a count of 0 or less touches nothing. }
procedure tovrak3Math_translateResults(fullScale: Double; codes: PWord;
  results: PDouble; count: Int32); cdecl; external Tovrak3MathLibrary;

{ As tovrak3Math_translateResults, in binary32. }
procedure tovrak3Math_translateResultsFloat(fullScale: Single; codes: PWord;
  results: PSingle; count: Int32); cdecl; external Tovrak3MathLibrary;

{ Absolute check at seven significant digits: 0 = pass, 1 = fail.
  deviationOut may be nil. A NaN value, two equal infinities or an infinite
  tolerance give 0, as in C. }
function tovrak3Math_povCheckValueAbs(measured, reference, tolerance: Double;
  deviationOut: PDouble): Int32; cdecl; external Tovrak3MathLibrary;

{ Check in percent of normValue: 0 = pass, 1 = fail. Writes two report texts,
  zero-terminated, into buffers of at least 10 bytes; either may be nil.
  Equal values with an infinite tolerance, and finite values against an
  infinite normValue, give 0, as in C. }
function tovrak3Math_povCheckValueProc(normValue, reference, measured,
  tolerance: Double; toleranceText, deviationText: PAnsiChar): Int32; cdecl;
  external Tovrak3MathLibrary;

{$ELSE}

{ The functions, set when the program starts (see above); called like the
  procedures and functions they are. }
var
  { results[i] := fullScale * (k - 8192) / 8192 with k := codes[i] and $3FFF,
    for count code words; a count of 0 or less touches nothing. }
  tovrak3Math_translateResults: procedure(fullScale: Double; codes: PWord;
    results: PDouble; count: Int32); cdecl;

  { As tovrak3Math_translateResults, in binary32. }
  tovrak3Math_translateResultsFloat: procedure(fullScale: Single;
    codes: PWord; results: PSingle; count: Int32); cdecl;

  { Absolute check at seven significant digits: 0 = pass, 1 = fail.
    deviationOut may be nil. A NaN value, two equal infinities or an
    infinite tolerance give 0, as in C. }
  tovrak3Math_povCheckValueAbs: function(measured, reference,
    tolerance: Double; deviationOut: PDouble): Int32; cdecl;

  { Check in percent of normValue: 0 = pass, 1 = fail. Writes two report
    texts, zero-terminated, into buffers of at least 10 bytes; either may be
    nil. Equal values with an infinite tolerance, and finite values against
    an infinite normValue, give 0, as in C. }
  tovrak3Math_povCheckValueProc: function(normValue, reference, measured,
    tolerance: Double; toleranceText, deviationText: PAnsiChar): Int32; cdecl;

{$ENDIF}

implementation

{$IFNDEF TOVRAK3_MATH_IMPORTED}

uses
  {$IFDEF LINUX}BaseUnix,{$ENDIF} SysUtils, dynlibs;

const
  { What a shell answers when a program's library cannot be found. }
  LoadFailureStatus = 127;

procedure Stop(const message: string);
begin
  WriteLn(StdErr, 'tovrak3_math: ', message);
  Halt(LoadFailureStatus);
end;

{ The folder of the running program's file, with its trailing separator,
  whatever the working directory and however the program was started. }
function ProgramFolder: string;
var
  programFile: string;
begin
  programFile := '';
{$IFDEF LINUX}
  programFile := fpReadLink('/proc/self/exe');
{$ENDIF}
  if programFile = '' then
    programFile := ParamStr(0);
  Result := ExtractFilePath(ExpandFileName(programFile));
end;

procedure LoadLibraryFunctions;
var
  handle: TLibHandle;
  beside, loaded: string;

  function Find(const name: string): Pointer;
  begin
    Result := GetProcedureAddress(handle, name);
    if Result = nil then
      Stop(loaded + ' has no function ' + name);
  end;

begin
  beside := ProgramFolder + Tovrak3MathLibrary;
  if FileExists(beside) then
  begin
    loaded := beside;
    handle := LoadLibrary(beside);
    if handle = NilHandle then
      Stop('cannot load ' + beside + ': ' + GetLoadErrorStr);
  end
  else
  begin
    loaded := Tovrak3MathLibrary;
    handle := LoadLibrary(Tovrak3MathLibrary);
    if handle = NilHandle then
      Stop(Tovrak3MathLibrary + ' is neither beside the program (' + beside +
        ') nor on the system''s library paths: ' + GetLoadErrorStr);
  end;
  Pointer(tovrak3Math_translateResults) := Find('tovrak3Math_translateResults');
  Pointer(tovrak3Math_translateResultsFloat) :=
    Find('tovrak3Math_translateResultsFloat');
  Pointer(tovrak3Math_povCheckValueAbs) := Find('tovrak3Math_povCheckValueAbs');
  Pointer(tovrak3Math_povCheckValueProc) :=
    Find('tovrak3Math_povCheckValueProc');
  { The library stays loaded until the process ends. }
end;

initialization
  LoadLibraryFunctions;

{$ENDIF}

end.
