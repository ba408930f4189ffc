#pragma once
// YValuePhase: a phase in cycles (1 is a whole turn), shown as whole degrees followed by the
// percentage of a turn ("90° (25.0%)" for 0.25, "-360° (-100.0%)" for -1) and typed in as
// degrees ("90" or "90°" is 0.25).

#include "gui/values/numeric_value.h"

namespace veltrane::inline gui {

class YValuePhase : public YValueDouble {
public:
    YValuePhase() : YValueDouble(0, 1, 0) {}

protected:
    YString NumberToText(double number) const override;
    bool ReadEntry(const YString& text, double& number) const override;
};

}  // namespace veltrane::inline gui
