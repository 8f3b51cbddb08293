// Reed-Solomon decoding with erasures over the prime field GF(929) (generator 3, check
// roots 3^1 .. 3^N), shared by PDF417, MicroPDF417 and the composite components.
#pragma once
#include <cstdint>

namespace vistrel {

struct EngineContext;

constexpr int kGf929 = 929;
constexpr int kGf929MaxCodewords = 928;  // distinct powers of 3 below the field's order
constexpr int kGf929MaxCheck = 512;      // PDF417 level 8

constexpr int kGf929VariantPdf417 = 0;
constexpr int kGf929VariantMicro = 1;
constexpr int kGf929VariantCcA = 2;

// Field tables and the decoder's working arrays, held in the stacked work area.
struct Gf929Tables {
    int16_t Exp[kGf929 + 1] = {};  // 3^i for i = 0..928, Exp[929] = 0
    int16_t Log[kGf929] = {};      // Log[Exp[i]] = i for i = 1..928, Log[0] = 929
};

struct Gf929WorkArea {
    int Syndromes[kGf929MaxCheck + 1] = {};
    int ErasurePowers[kGf929MaxCheck] = {};
    int Gamma[kGf929MaxCheck + 1] = {};      // erasure locator, coefficient of x^i at [i]
    int RPrev[kGf929MaxCheck + 1] = {}, RCur[kGf929MaxCheck + 1] = {};
    int TPrev[kGf929MaxCheck + 1] = {}, TCur[kGf929MaxCheck + 1] = {};
    int Psi[2 * kGf929MaxCheck + 2] = {};    // error locator times erasure locator
    int Positions[kGf929MaxCheck] = {};      // codeword indices to correct
    int PositionPowers[kGf929MaxCheck] = {};
};

void Gf929InitTables(EngineContext& ctx);

// Corrects codewords[0 .. count) in place; the last codeword is the coefficient of x^0.
// variant 0: level 0..8 gives N = 2^(level+1) check codewords; variant 1: level is N, 7..50;
// otherwise level is N, 4..8. A value outside 0..928 is an erasure. Returns the number of
// corrected codewords (erasures included), 0 when the syndromes are all zero, -1 on failure.
int Gf929Decode(EngineContext& ctx, int variant, int level, int count, int16_t* codewords);

}  // namespace vistrel
