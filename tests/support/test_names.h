// Names for the cases of parameterised suites, the same in every build: gtest takes only
// letters, digits and '_' in a name.
#pragma once
#include <cctype>
#include <cstddef>
#include <string>

namespace vistrel::fixtures {

// The text with letters and digits kept and every other run made one '_', at most 40
// characters.
inline std::string TestName(const std::string& text) {
    std::string name;
    for (unsigned char c : text) {
        if (std::isalnum(c))
            name += static_cast<char>(c);
        else if (!name.empty() && name.back() != '_')
            name += '_';
        if (name.size() == 40) break;
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name.empty() ? "none" : name;
}

// The case's index in its table, then the text that tells it: for tables whose cases carry
// no label of their own.
inline std::string TestName(size_t index, const std::string& text) {
    return (index < 10 ? "0" : "") + std::to_string(index) + "_" + TestName(text);
}

}  // namespace vistrel::fixtures
