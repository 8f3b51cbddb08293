// MicroPDF417 and CC-A symbol reading: the scan-line pre-test and the matrix cells a line's
// codewords fill.
#pragma once

namespace vistrel {

struct EngineContext;
struct Pdf417LineCodeword;

// 1 when the runs (runs[0] the leading margin, count >= 21) begin like a MicroPDF417 row: a
// 10-module row address pattern followed by a 17-module codeword, or an 11-module right
// pattern with its end bar first followed by a codeword; else 0.
int MicroPdf417PreTest(const int* runs, int count);

// Stores a codeword record into matrix row r, or into r2 when its cluster fits r2 and not r;
// the row used, or -1 when the cluster fits neither or the cell lies outside the matrix. A
// cell keeps a better reading (higher quality, or lower error score).
int MicroPdf417StoreCodeword(EngineContext& ctx, const Pdf417LineCodeword& record, int r, int r2);

}  // namespace vistrel
