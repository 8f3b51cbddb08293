' Drives the registered control from VBScript, as a script user would: created by its
' ProgID, a QR Code image loaded from a file and decoded, refused values and calls the
' control answers with an error. Run by cscript with the image's path; ends with the line
' "N passed, N failed" (cscript itself exits 0 even when the script fails).
Option Explicit

Dim passed, failed
passed = 0
failed = 0

Sub Check(ok, what)
    If ok Then
        passed = passed + 1
    Else
        failed = failed + 1
        WScript.Echo "FAILED: " & what
    End If
End Sub

' The low word of an error number: a control error (facility 0x0A) arrives as that word or as
' the whole code, depending on the script engine.
Function ErrorWord(n)
    ErrorWord = n And 65535
End Function

Dim image, ctl, n, value
image = WScript.Arguments(0)
Set ctl = CreateObject("VISTREL.VistrelCtrl.1")
Check IsObject(ctl), "CreateObject makes the control"

ctl.CodeKind = 1
Check ctl.CodeKind = 1, "CodeKind reads back"
ctl.LoadBMPFile = image
Check ctl.LoadBMPFile = image, "LoadBMPFile reads back"
ctl.Start = 0
Check ctl.Status = 1, "the QR Code image decodes"
Check ctl.ErrorStatus = 0, "ErrorStatus is 0 after the decode"
Check VarType(ctl.DecDataV) = vbArray + vbByte, "DecDataV is an array of bytes"
Check VarType(ctl.InfDataV) = vbArray + vbLong, "InfDataV is an array of Longs"

' A byte array the script holds (here the 28 decoded bytes) is taken as a memory image.
Dim bytes
bytes = ctl.DecDataV
ctl.MemSizeX = 4
ctl.MemSizeY = 7
ctl.MemAddrV = bytes
ctl.Start = 0
Check ctl.ErrorStatus = &H80000000, "the script's byte array is searched as a 4 x 7 image"
ctl.LoadBMPFile = image

' A refused value keeps the old one, and shows in ErrorStatus after the next Start.
ctl.CodeKind = 3
Check ctl.CodeKind = 1, "CodeKind = 3 is refused and the old value stays"
ctl.Start = 0
Check 4 = (ctl.ErrorStatus And 4), "the refused CodeKind sets bit 0x4 of ErrorStatus"
Check ctl.Status = 0, "the refused value blocks the area"
ctl.CodeKind = 16
ctl.CodeKind = 1
ctl.Start = 0
Check ctl.Status = 1 And ctl.ErrorStatus = 0, "an accepted CodeKind clears the bit"
ctl.Resolution = 0
ctl.Start = 0
Check 1 = (ctl.ErrorStatus And 1), "Resolution = 0 is refused with bit 0x1"
ctl.Resolution = 300
ctl.MultiBar = "not a list"
ctl.Start = 0
Check 256 = (ctl.ErrorStatus And 256), "a MultiBar text that is no list is refused with bit 0x100"
Check ctl.MultiBar = "", "the refused MultiBar text is not kept"

' Calls the control refuses with an error.
On Error Resume Next
Err.Clear
ctl.Status = 1
n = Err.Number
On Error GoTo 0
Check ErrorWord(n) = &H17F, "writing Status raises 0x800A017F (got " & Hex(n) & ")"

On Error Resume Next
Err.Clear
value = ctl.Start
n = Err.Number
On Error GoTo 0
Check ErrorWord(n) = &H18A, "reading Start raises 0x800A018A (got " & Hex(n) & ")"

On Error Resume Next
Err.Clear
ctl.DecData = 0
n = Err.Number
On Error GoTo 0
Check ErrorWord(n) = &H17F, "writing DecData raises 0x800A017F (got " & Hex(n) & ")"

On Error Resume Next
Err.Clear
ctl.CodeKind = "many"
n = Err.Number
On Error GoTo 0
Check n = 13, "a text that is no number is a type mismatch (got " & n & ")"

On Error Resume Next
Err.Clear
ctl.MemAddrV = 5
n = Err.Number
On Error GoTo 0
Check n = &H80070057, "MemAddrV refuses a value that is no array (got " & Hex(n) & ")"

On Error Resume Next
Err.Clear
ctl.NoSuchProperty = 1
n = Err.Number
On Error GoTo 0
Check n = 438, "an unknown property is error 438 (got " & n & ")"

WScript.Echo passed & " passed, " & failed & " failed"
