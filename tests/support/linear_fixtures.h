// Linear symbols made by zint and ImageMagick for the end-to-end tests, and a control that
// decodes them under CodeKind 16 as a host does.
#pragma once
#include <string>
#include <vector>

#include "tests/support/control_fixtures.h"

namespace vistrel::fixtures {

// A zint symbol (`zintArgs` after "zint", e.g. "-b 20 --scale=2") of `data` on a white border
// of `border` pixels, changed by ImageMagick's `convertArgs` (e.g. "-rotate 90", "-blur 0x1"),
// written as an 8-bit grey BMP in the test's fixture folder. "" when a tool fails.
std::string ZintLinearBmp(const std::string& name, const std::string& zintArgs, const std::string& data,
                          const std::string& convertArgs = "", int border = 20);

// Decodes through the control's dispatch interface with CodeKind 16.
class LinearThroughControl : public ControlTest {
protected:
    // Loads the file, runs Start and returns the decoded bytes ("" when nothing was decoded).
    std::string Decode(const std::string& bmp);
    LONG Field(int record, int field) const { return records_[record * 23 + field]; }
    // Expects the first record's corners within `tolerance` pixels of the dark box of the
    // picture (the symbol turned clockwise by `quarter` quarters) and its rotation 90 x quarter.
    void ExpectTurnedCorners(const std::string& bmp, int quarter, int tolerance);

private:
    std::vector<LONG> records_;
};

}  // namespace vistrel::fixtures
