// Fixed-point trigonometry and angle lookups: tan, sin and cos x 1024 of angles in tenths
// of a degree (0 to 60 degrees in 0.2-degree rows), their inverse from a slope x 1024, and
// whole-degree tangents.
#pragma once
#include <cstdint>

namespace vistrel {

struct EngineContext;

constexpr int kFixedTrigRows = 301;
constexpr int kFixedTrigNone = 9999;  // no value

// Row k: {tan, sin, cos} x 1024 of about 0.2 k degrees.
struct FixedTrigTable {
    int16_t Rows[kFixedTrigRows][3] = {};
};

// Fills the table held in the context (ctx.Stacked.Trig).
void FixedTrigInit(EngineContext& ctx);

// type 0, 1, 2: tan, sin, cos x 1024 of an angle in tenths of a degree (|angle| <= 600);
// type 3: arctangent of a slope x 1024 in tenths of a degree (|slope| <= 1773);
// type 4, 5: sin, cos x 1024 of that arctangent. tan and sin carry the sign, cos does not.
// kFixedTrigNone when the value is out of range.
int FixedTrig(const EngineContext& ctx, int type, int value);

// Nearest whole degree (-85..85) of a slope x 1024.
int AtanDegrees(int slope);

// tan x 1024 of whole degrees, the magnitude capped at 85.
int TanDegrees(int degrees);

}  // namespace vistrel
