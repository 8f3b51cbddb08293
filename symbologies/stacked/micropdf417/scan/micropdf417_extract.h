// The lines laid across a MicroPDF417 or CC-A / CC-B symbol along its traced near edge: the
// extraction in edge order with its corner fit and one line per row, and the re-aiming of a
// line that crosses rows.
#pragma once

namespace vistrel {

struct EngineContext;

// The lines laid along one traced near edge, and what the last of them read.
struct MicroPdf417EdgeLines {
    EngineContext& ctx;
    int axis, sense;
    int e1y, e1x, e2y, e2x;  // the traced near edge, first end towards smaller coordinates
    int length;              // its length in pixels
    int module16;            // module width in 1/16 pixel

    // Reads the line across the near edge t16 / 16 pixels from its first end: 1 when it
    // placed codewords in a row, 0 when it did not, -1 when it could not be sampled.
    int Line(int t16);

    int backModules = 6;    // modules a line begins before the near edge
    int reach16 = 0;        // from the near edge to beyond the far one, 1/16 pixel (0 not known)
    int lastSpan = 99;      // the row span of the line last read
    int lastLength16 = 0;   // its length from its first to its last pattern, 1/16 pixel
    int adjustments = 0;    // re-aimings tried

    // Whether the line last read saw both the symbol's outer patterns (a 3-column CC-A's
    // centre pattern standing for its left one).
    bool BothEnds() const;

    // The line at t16 along the edge crossed `span` rows over `length16`: lines around it,
    // alternately on either side and moving outwards a quarter of a row height apart, are
    // turned so that their far end moves back by span row heights (2 modules each), until one
    // reads one row from end to end; its direction is kept (1). A turn that makes the span
    // grow is taken the other way; otherwise the direction is restored (0). A trial that
    // loses a pattern (span 99) hands over, once, to lines across the mean of the symbol's
    // two edge slopes; when those lose a pattern too the turned trials start again, and a
    // span they grow or turn round ends the search.
    int MicroPdf417AdjustScan(int t16, int span, int length16);

    // Half a row along the near edge (1/16 pixel); a module while the rows are not known.
    int HalfRow() const;

    // Lines along the near edge half a row apart, alternately from its first end on and from
    // its second end back, until they meet (4 lines a row at most, 100 while the rows are not
    // known); a line across more than one row is re-aimed. At the first line that reads a row
    // of a symbol of known size and lets the corners be fitted, one line per row is read
    // between them; the lines then go on between the reading side's corners. 2 corrected by
    // the row lines, 1 done, 0 stopped.
    int MicroPdf417ExtractCodewords();
};

}  // namespace vistrel
