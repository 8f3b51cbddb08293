// State of the EAN/UPC decoder (main codes, add-ons and their votes) held in the linear
// work area.
#pragma once
#include <cstdint>

namespace vistrel {

constexpr int kEanAddOnEntries = 12;

// The read in progress: reset by every try at one start position.
struct EanTry {
    int Kind = 0;            // 0 none, 1 EAN-13/UPC-A, 2 EAN-8, 3 UPC-E from its start, 4 from its end
    int PastCentre = 0;
    int Direction = 1;       // -1 when the digits were read right to left and reversed
    int ShortQuietZone = 0;  // start guard taken without a full quiet zone (line on the border)
    int EndReached = 0;      // completion attempted on this line: no further sliding tries
    int CharWidth = 0, PrevCharWidth = 0;
    int LastWidth = 0;       // width of the last digit accepted, 0 while none
    int Limits[4] = {};      // 1.5, 2.5, 3.5 and 4.5 modules of the current digit
    int InkSpread = 0;
    int StartOffset = 0;     // elements skipped before the try that succeeded
};

// One distinct add-on reading.
struct EanAddOnEntry {
    uint8_t Digits[6] = {};
    int Length = 0;
    int Count = 0;
};

struct EanVotes {
    EanAddOnEntry AddOns[kEanAddOnEntries];
    int AddOnEntries = 0;
    int AddOnSelected = -1;
    int AddOnLast = -1;
    int AddOnEnds[4] = {};        // the add-on's end points (y1, x1, y2, x2); AddOnEndsKnown
    int AddOnEndsKnown = 0;
    int AppendedLength = 0;       // add-on digits appended to the last result
    int AddOnDirection = 0;
    // The main codes reported while an add-on beside them stayed unread: the last digit
    // string, how many reports in a row gave it, and how many must.
    uint8_t Main[14] = {};
    int MainCount = 0;
    int MainRequired = 2;
};

// A main code read while the gap and guard of an add-on lay beside it but no add-on digits
// were read: kept until the region ends without a result.
struct EanKeptMain {
    uint8_t Data[14] = {};  // the data, 0-terminated
    char Letter = 0;
    int Place[9] = {};      // its rotation and corners as the result record held them ([12], [14] to [21])
    int Kept = 0;
};

constexpr int kEanFoundSegments = 6;

// The first bar edge of a main code whose add-on was seen, and what was seen (AddOnSeen).
struct EanFoundSegment {
    int Ends[4] = {};  // y1, x1, y2, x2: the end of smaller row (row-wise lines) or column first
    int Dir = 0;
    int State = 0;
};

struct EanState {
    EanTry Try;
    EanVotes Votes;
    int AddOnSeen = 0;       // beyond the main symbol: 1 gap and guard of an add-on, 2 its digits
    int PartialRead = 0;     // the last try kept at least 3 digits of a symbol under way
    uint8_t LastRawCode = 0; // the last digit kept, as first classified (the next line's overlap)
    uint8_t Expansion[14] = {};  // scratch for the UPC-A form of a UPC-E (check digit only)
    EanFoundSegment Found[kEanFoundSegments];  // main codes with an add-on seen in this region
    int FoundCount = 0;
    EanKeptMain KeptEanMain;
    int KeptEanMatch = 0;    // what the MultiBar list answered for the kept main code (0 none)
    int AddOnDecision = 0;   // the voted main code stands beside an add-on not voted in
};

}  // namespace vistrel
