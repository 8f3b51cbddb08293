// The consistency of row-indicator readings: on lines stepped across the rows, the rows read
// must move at a steady rate (rows per ten steps). Readings that keep the rate are confirmed;
// once a side's rate is fixed, a reading off it loses its indicator.
#pragma once

#include "symbologies/stacked/pdf417/pdf417_state.h"

namespace vistrel {

// The rate of one indicator side (left, right); references per stepping side (0 the negative
// side with the first line's step, 1 the positive side): the last accepted reading and the
// one before it, indices into the reading list (-1 none).
struct Pdf417SideRate {
    int reference[2] = {-1, -1};
    int older[2] = {-1, -1};
    int rate = 0;
    int sign = 0;  // of the last rate that was not 0
    bool hasRate = false, fixed = false, inconsistent = false;
};

struct Pdf417RateCheck {
    Pdf417SideRate side[2];
    int first = 0;             // the first reading of this candidate
    bool voteSettled = false;  // the vote has succeeded once: no step adaptation, no window
};

// Checks the readings [from, to) of one line against their sides' rates, confirms those that
// agree, removes the indicators of those that fail a fixed rate, settles a side by consensus
// after an inconsistency, and adapts the step (pixels) until the vote has succeeded.
void Pdf417CheckReadingRates(Pdf417State& st, Pdf417RateCheck& check, int from, int to, int& step);

// The binned vote of every ordered pair of one side's readings (side 4 left, 5 right) among
// [from, count) that lie on different steps; 1 when it settled a rate (-30, -20, -10, 10, 20
// or 30 rows per ten steps), which then confirms the readings whose pairs mostly agree.
int Pdf417RowRateConsensus(int side, Pdf417IndicatorReading* readings, int from, int count, int& rate);

}  // namespace vistrel
