// MicroPDF417 and CC-A symbol reading: the scan-line pre-test and the matrix cells a line's
// codewords fill.
#pragma once

namespace vistrel {

struct EngineContext;
struct Pdf417LineCodeword;

// 1 for a variant code that names a whole MicroPDF417 or CC-A size.
bool MicroPdf417FullVariant(int code);

// 1 when the runs (runs[0] the leading margin, count >= 21) begin like a MicroPDF417 row: a
// 10-module row address pattern followed by a 17-module codeword, or an 11-module right
// pattern with its end bar first followed by a codeword; else 0.
int MicroPdf417PreTest(const int* runs, int count);

// Stores a codeword record into matrix row r, or into r2 when its cluster fits r2 and not r;
// the row used, or -1 when the cluster fits neither or the cell lies outside the matrix. A
// cell keeps a better reading (higher quality, or lower error score).
int MicroPdf417StoreCodeword(EngineContext& ctx, const Pdf417LineCodeword& record, int r, int r2);

// The first line of a candidate (runs[0] the margin before its first bar): the records read,
// 0 nothing usable, -8 a CC-A line that may not be read here (the line is dropped).
int MicroPdf417ScanFirstLine(EngineContext& ctx, const int* runs, int count);
// Reads the symbol whose first line was just scanned from its first bar edge (y, x): the
// data length, 0 or -1 nothing, -9 a composite component parked.
int MicroPdf417DecodeSymbol(EngineContext& ctx, int axis, int direction, int y, int x, const int* runs,
                            int count);
// Sets the symbol's size from a full variant code of the vote.
void MicroPdf417SetVariant(EngineContext& ctx, int code);
// Stores a row address pattern record in its table; its matrix row, or -1.
int MicroPdf417StoreRap(EngineContext& ctx, const Pdf417LineCodeword& record);
// Stores a line's patterns and codewords by the rows its patterns give; the codewords stored.
// span: the rows between its first and last pattern, 99 when not usable.
int MicroPdf417LineRow(EngineContext& ctx, const Pdf417LineCodeword* records, int count, int& span);
// Reads the line last sampled (line type 4 from the symbol's left, 5 from its right) from the
// first bar past `position` (1/16 sample), identifies and votes its variant and stores it by
// its rows; the codewords stored, with the line's row span.
int MicroPdf417ReadRowLine(EngineContext& ctx, int lineType, int position, int& span);
// Reads n lines laid evenly between two edge segments, near[0]..near[1] and far[0]..far[1]
// ((y, x) pixels; the first and last half a step inside their ends), each along the line
// through its two ends (module width module16 in 1/16 pixel): 1, 0 stopped, -1 a line that
// could not be sampled.
int MicroPdf417ExtractCodewords2(EngineContext& ctx, int n, const int near[2][2], const int far[2][2], int module16);
// Rescans the runs of incomplete rows with two lines per row, laid between the row address
// pattern positions the rows read so far give them: 2 corrected, 1 done, 0 not possible or
// stopped.
int MicroPdf417RescanRows(EngineContext& ctx);
// Traces the outer bar edge of the symbol's left or right side (kSideLeft, kSideRight) from
// (y, x), the dark side towards `sense` along the lines, and keeps it with its slope: 1, 0
// traced but running along the lines (not kept), -1 not traced. A near edge running more
// along the lines than across them turns the symbol onto the other scan axis (its axis,
// direction, line sense and scan direction), where it is traced again.
int MicroPdf417EdgeLine(EngineContext& ctx, int side, int sense, int y, int x);
// The start of a line begun `back16` (1/16 pixel) before (y, x), against `sense` along the
// current direction of `axis`, the back-off halved until the start lies inside the image:
// the back-off kept (16 or more) with the start in (sy, sx) and the room left towards `sense`
// along the axis in `room`; 0 when no start lies inside.
int MicroPdf417LineStart(EngineContext& ctx, int axis, int sense, int y, int x, int back16, int& sy, int& sx,
                         int& room);
// The edge lines fitted to the row address patterns read and to the two traced edges, and
// the corners refined on the pixels: 1 when the exact corners stand.
int MicroPdf417FitCorners(EngineContext& ctx);
// Letter, corners and result record of a decoded symbol, then the composite decision.
int MicroPdf417Finish(EngineContext& ctx, int length);

}  // namespace vistrel
