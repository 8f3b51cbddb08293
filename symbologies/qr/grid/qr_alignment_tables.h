// Constant tables of the alignment-pattern search.
#pragma once
#include <cstdint>

namespace vistrel {

// sin(k x 0.5 degree), k = 0..180, to 4 significant digits.
constexpr float HalfDegreeSines[181] = {
    0.0f, 0.008727f, 0.01745f, 0.02618f, 0.0349f, 0.04362f, 0.05234f, 0.06105f,
    0.06976f, 0.07846f, 0.08716f, 0.09585f, 0.1045f, 0.1132f, 0.1219f, 0.1305f,
    0.1392f, 0.1478f, 0.1564f, 0.165f, 0.1736f, 0.1822f, 0.1908f, 0.1994f,
    0.2079f, 0.2164f, 0.225f, 0.2334f, 0.2419f, 0.2504f, 0.2588f, 0.2672f,
    0.2756f, 0.284f, 0.2924f, 0.3007f, 0.309f, 0.3173f, 0.3256f, 0.3338f,
    0.342f, 0.3502f, 0.3584f, 0.3665f, 0.3746f, 0.3827f, 0.3907f, 0.3987f,
    0.4067f, 0.4147f, 0.4226f, 0.4305f, 0.4384f, 0.4462f, 0.454f, 0.4617f,
    0.4695f, 0.4772f, 0.4848f, 0.4924f, 0.5f, 0.5075f, 0.515f, 0.5225f,
    0.5299f, 0.5373f, 0.5446f, 0.5519f, 0.5592f, 0.5664f, 0.5736f, 0.5807f,
    0.5878f, 0.5948f, 0.6018f, 0.6088f, 0.6157f, 0.6225f, 0.6293f, 0.6361f,
    0.6428f, 0.6494f, 0.6561f, 0.6626f, 0.6691f, 0.6756f, 0.682f, 0.6884f,
    0.6947f, 0.7009f, 0.7071f, 0.7133f, 0.7193f, 0.7254f, 0.7314f, 0.7373f,
    0.7431f, 0.749f, 0.7547f, 0.7604f, 0.766f, 0.7716f, 0.7771f, 0.7826f,
    0.788f, 0.7934f, 0.7986f, 0.8039f, 0.809f, 0.8141f, 0.8192f, 0.8241f,
    0.829f, 0.8339f, 0.8387f, 0.8434f, 0.848f, 0.8526f, 0.8572f, 0.8616f,
    0.866f, 0.8704f, 0.8746f, 0.8788f, 0.8829f, 0.887f, 0.891f, 0.8949f,
    0.8988f, 0.9026f, 0.9063f, 0.91f, 0.9135f, 0.9171f, 0.9205f, 0.9239f,
    0.9272f, 0.9304f, 0.9336f, 0.9367f, 0.9397f, 0.9426f, 0.9455f, 0.9483f,
    0.9511f, 0.9537f, 0.9563f, 0.9588f, 0.9613f, 0.9636f, 0.9659f, 0.9681f,
    0.9703f, 0.9724f, 0.9744f, 0.9763f, 0.9781f, 0.9799f, 0.9816f, 0.9833f,
    0.9848f, 0.9863f, 0.9877f, 0.989f, 0.9903f, 0.9914f, 0.9925f, 0.9936f,
    0.9945f, 0.9954f, 0.9962f, 0.9969f, 0.9976f, 0.9981f, 0.9986f, 0.999f,
    0.9994f, 0.9997f, 0.9998f, 1.0f, 1.0f,
};

// Light/dark words of the eight ring points (point 0 in the most significant bit, 1 = light)
// that place the dark centre module at ring point `index`, or at the candidate (index 8).
struct AlignmentRingPattern {
    int index;
    uint8_t pattern;
};
constexpr AlignmentRingPattern AlignmentRingPatterns[9] = {
    {0, 99}, {1, 160}, {2, 216}, {3, 40}, {4, 54}, {5, 10}, {6, 141}, {7, 130}, {8, 255},
};

// Pixel offsets (dx, dy) of a 3 x 3 neighbourhood, row by row.
constexpr int Neighbour3x3[9][2] = {
    {-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1},
};

}  // namespace vistrel
