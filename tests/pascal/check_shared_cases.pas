{ Runs every case of the shared table (case_table/shared_cases.txt, written
  from the C reference) through the Pascal unit's declarations and compares
  results, verdicts and report texts bit for bit and byte for byte, each case
  in the table's own line form. The texts are written into 10-byte buffers
  between guard bytes, which must stay untouched.

    check_shared_cases TABLE

  Exit status 0 when every case agrees, 1 when one differs, 2 when the table
  cannot be read or holds a line that is not a case. }
program check_shared_cases;

{$MODE OBJFPC}{$H+}

uses
  SysUtils, Classes, Math, tovrak3_math;

type
  TGuardedText = record
    before: array[0..7] of Byte;
    text: array[0..Tovrak3MathTextSize - 1] of AnsiChar;
    after: array[0..7] of Byte;
  end;

procedure Fail(const message: string; status: LongInt);
begin
  WriteLn(StdErr, 'check_shared_cases: ', message);
  Halt(status);
end;

function HexValue(const hex: string): QWord;
var
  i, nibble: LongInt;
begin
  Result := 0;
  if hex = '' then
    raise EConvertError.Create('empty field');
  for i := 1 to Length(hex) do
  begin
    case hex[i] of
      '0'..'9': nibble := Ord(hex[i]) - Ord('0');
      'a'..'f': nibble := Ord(hex[i]) - Ord('a') + 10;
    else
      raise EConvertError.Create('not hexadecimal: ' + hex);
    end;
    Result := (Result shl 4) or QWord(nibble);
  end;
end;

function AsDouble(const hex: string): Double;
var
  bits: QWord;
begin
  bits := HexValue(hex);
  Move(bits, Result, SizeOf(Result));
end;

function AsSingle(const hex: string): Single;
var
  bits: LongWord;
begin
  bits := LongWord(HexValue(hex));
  Move(bits, Result, SizeOf(Result));
end;

function DoubleHex(value: Double): string;
var
  bits: QWord;
begin
  Move(value, bits, SizeOf(bits));
  Result := LowerCase(IntToHex(bits, 16));
end;

function SingleHex(value: Single): string;
var
  bits: LongWord;
begin
  Move(value, bits, SizeOf(bits));
  Result := LowerCase(IntToHex(bits, 8));
end;

{ Blank-separated fields; a quoted text, which holds blanks, is one field. }
procedure SplitFields(const line: string; fields: TStrings);
var
  i, stop: LongInt;
begin
  fields.Clear;
  i := 1;
  while i <= Length(line) do
  begin
    if line[i] = '"' then
    begin
      stop := i + 1;
      while (stop <= Length(line)) and (line[stop] <> '"') do
        Inc(stop);
      if stop > Length(line) then
        raise EConvertError.Create('unterminated text');
      fields.Add(Copy(line, i + 1, stop - i - 1));
      i := stop + 2;
    end
    else
    begin
      stop := i;
      while (stop <= Length(line)) and (line[stop] <> ' ') do
        Inc(stop);
      fields.Add(Copy(line, i, stop - i));
      i := stop + 1;
    end;
  end;
end;

procedure InitGuarded(out g: TGuardedText);
begin
  FillChar(g, SizeOf(g), $A5);
end;

function GuardedString(const g: TGuardedText): string;
var
  i: LongInt;
begin
  for i := 0 to High(g.before) do
    if (g.before[i] <> $A5) or (g.after[i] <> $A5) then
      Exit('<written past 10 bytes>');
  Result := StrPas(PAnsiChar(@g.text[0]));
end;

{ The line the library's results give for the inputs of the case in f. }
function Run(f: TStrings): string;
var
  code: Word;
  resultDouble, deviation: Double;
  resultSingle: Single;
  verdict: LongInt;
  toleranceText, deviationText: TGuardedText;
begin
  if (f[0] = 'translate') and (f.Count = 4) then
  begin
    code := Word(HexValue(f[2]));
    tovrak3Math_translateResults(AsDouble(f[1]), @code, @resultDouble, 1);
    Result := Format('translate %s %s %s', [f[1], f[2], DoubleHex(resultDouble)]);
  end
  else if (f[0] = 'translateFloat') and (f.Count = 4) then
  begin
    code := Word(HexValue(f[2]));
    tovrak3Math_translateResultsFloat(AsSingle(f[1]), @code, @resultSingle, 1);
    Result := Format('translateFloat %s %s %s', [f[1], f[2], SingleHex(resultSingle)]);
  end
  else if (f[0] = 'abs') and (f.Count = 6) then
  begin
    verdict := tovrak3Math_povCheckValueAbs(AsDouble(f[1]), AsDouble(f[2]), AsDouble(f[3]), @deviation);
    { The verdict must not depend on whether the deviation is wanted. }
    if tovrak3Math_povCheckValueAbs(AsDouble(f[1]), AsDouble(f[2]), AsDouble(f[3]), nil) <> verdict then
      verdict := -1;
    Result := Format('abs %s %s %s %d %s', [f[1], f[2], f[3], verdict, DoubleHex(deviation)]);
  end
  else if (f[0] = 'proc') and (f.Count = 8) then
  begin
    InitGuarded(toleranceText);
    InitGuarded(deviationText);
    verdict := tovrak3Math_povCheckValueProc(AsDouble(f[1]), AsDouble(f[2]), AsDouble(f[3]), AsDouble(f[4]),
      @toleranceText.text[0], @deviationText.text[0]);
    Result := Format('proc %s %s %s %s %d "%s" "%s"', [f[1], f[2], f[3], f[4], verdict,
      GuardedString(toleranceText), GuardedString(deviationText)]);
  end
  else
    raise EConvertError.Create('unknown case kind');
end;

var
  table: TextFile;
  line, got: string;
  fields: TStringList;
  number, cases, differences: LongInt;
begin
  { As the unit says: IEEE's masked exceptions, which Free Pascal unmasks. }
  SetExceptionMask([exInvalidOp, exDenormalized, exZeroDivide, exOverflow, exUnderflow, exPrecision]);
  if ParamCount <> 1 then
    Fail('usage: check_shared_cases TABLE', 2);
  AssignFile(table, ParamStr(1));
  {$I-} Reset(table); {$I+}
  if IOResult <> 0 then
    Fail(ParamStr(1) + ': cannot be read', 2);
  fields := TStringList.Create;
  number := 0;
  cases := 0;
  differences := 0;
  while not Eof(table) do
  begin
    ReadLn(table, line);
    Inc(number);
    if (line = '') or (line[1] = '#') then
      Continue;
    try
      SplitFields(line, fields);
      got := Run(fields);
    except
      on e: EConvertError do
        Fail(Format('%s:%d: not a case line (%s): %s', [ParamStr(1), number, e.Message, line]), 2);
    end;
    Inc(cases);
    if got <> line then
    begin
      Inc(differences);
      if differences <= 20 then
        WriteLn(Format('%s:%d: want %s', [ParamStr(1), number, line]), LineEnding, '  got  ', got);
    end;
  end;
  CloseFile(table);
  fields.Free;
  if cases = 0 then
    Fail(ParamStr(1) + ': holds no cases', 2);
  WriteLn(Format('%d cases, %d differ', [cases, differences]));
  if differences <> 0 then
    Halt(1);
end.
