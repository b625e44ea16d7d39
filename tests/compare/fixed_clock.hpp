/*
 * Gives tests a clock whose answer is set once at construction, so that output containing the time
 * can be compared exactly.
 */
#pragma once

#include "common/local_time.hpp"

namespace vireloup::testing {

// Always the same moment: 7 March 2025, 14:05:09.000120.
class FixedClock final : public Clock {
public:
    explicit FixedClock(LocalDateTime moment = {2025, 3, 7, 14, 5, 9, 120}) : moment_(moment) {}
    [[nodiscard]] LocalDateTime now() const override { return moment_; }

private:
    LocalDateTime moment_;
};

} // namespace vireloup::testing
