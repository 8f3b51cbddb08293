/*
 * Turns half-codeword values into characters or mode changes, and holds the envelope bytes put
 * around the data: codeword 841 splits into 28 and 1, so from Alpha row 28 latches Mixed and row 1
 * gives '1'.
 */
#include "symbologies/stacked/decode/pdf417_data_tables.h"

namespace vistrel {

// From the PDF417 standard's text compaction table.
const uint8_t TextCompactionTable[30][4] = {
    {'A', 'a', '0', ';'}, {'B', 'b', '1', '<'}, {'C', 'c', '2', '>'}, {'D', 'd', '3', '@'},
    {'E', 'e', '4', '['}, {'F', 'f', '5', '\\'}, {'G', 'g', '6', ']'}, {'H', 'h', '7', '_'},
    {'I', 'i', '8', '`'}, {'J', 'j', '9', '~'}, {'K', 'k', '&', '!'}, {'L', 'l', 13, 13},
    {'M', 'm', 9, 9},     {'N', 'n', ',', ','}, {'O', 'o', ':', ':'}, {'P', 'p', '#', 10},
    {'Q', 'q', '-', '-'}, {'R', 'r', '.', '.'}, {'S', 's', '$', '$'}, {'T', 't', '/', '/'},
    {'U', 'u', '+', '"'}, {'V', 'v', '%', '|'}, {'W', 'w', '*', '*'}, {'X', 'x', '=', '('},
    {'Y', 'y', '^', ')'}, {'Z', 'z', 3, '?'},   {' ', ' ', ' ', '{'}, {1, 200, 1, '}'},
    {2, 2, 0, '\''},      {203, 203, 203, 0},
};

// No closing 0, so the length 7 is passed explicitly.
const uint8_t MacroHeader05[7] = {'[', ')', '>', 0x1E, '0', '5', 0x1D};
const uint8_t MacroHeader06[7] = {'[', ')', '>', 0x1E, '0', '6', 0x1D};
// Written after the last codeword, so later blocks stay inside the envelope.
const uint8_t MacroTrailer[2] = {0x1E, 0x04};

}  // namespace vistrel
