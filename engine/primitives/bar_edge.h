// Bar-edge tracing: from a pixel of a row (column), the strongest grey step nearby is
// followed along the bars row by row (column by column) while it stays strong and straight.
// The traced edge's end points give the bar angle.
#pragma once

namespace vistrel {

struct EngineContext;

// The edge last traced (whole pixels).
struct BarEdgeTrace {
    int StartRow = 0, StartColumn = 0;
    int FirstEndRow = 0, FirstEndColumn = 0;    // toward smaller rows (columns)
    int SecondEndRow = 0, SecondEndColumn = 0;  // toward larger rows (columns)
    int Polarity = 0;  // nonzero: the caller fixes the polarity by the direction argument
};

constexpr int kTraceAcrossRows = 0;     // an edge crossing rows, traced row by row
constexpr int kTraceAcrossColumns = 1;  // an edge crossing columns, traced column by column

// Traces the strongest edge beside (row, column) for up to `length` rows (columns).
// Returns the traced length (> 7) or -1. Clears the polarity flag.
int TraceBarEdge(EngineContext& ctx, int orientation, int direction, int row, int column, int length);

// TraceBarEdge with the polarity flag set to `polarity`: nonzero takes the falling edge
// (grey falling toward larger coordinates) for direction > 0 and the rising one otherwise.
int TraceBarEdgePolarity(EngineContext& ctx, int polarity, int orientation, int direction, int row,
                         int column, int length);

}  // namespace vistrel
