// Prints the table of the hands' ends that clock/clockwindow/HandEnds.cpp holds: for each
// angle the clock draws a hand at, lround(length * cos(a)) and lround(length * sin(a)) with
// a = degrees * pi / 180, worked out with the C library as the clock once did at each tick.
//   pyon-hand-ends > table.txt
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

void print(const char* name, int length, int count, double step) {
    std::printf("constexpr int8_t %s[%d][2] = {", name, count);
    for (int i = 0; i < count; ++i) {
        const double degrees = -90.0 + step * i;
        const double a = degrees * std::numbers::pi / 180.0;
        std::printf("%s{%ld, %ld},", i % 8 == 0 ? "\n    " : " ", std::lround(length * std::cos(a)),
                    std::lround(length * std::sin(a)));
    }
    std::printf("\n};\n");
}

}  // namespace

int main() {
    std::printf("// Length 25, every half degree from -90 (the hour hand).\n");
    print("kHourEnds", 25, 1440, 0.5);
    std::printf("// Length 35, every 6 degrees from -90 (the minute hand).\n");
    print("kMinuteEnds", 35, 60, 6.0);
    std::printf("// Length 40, every 6 degrees from -90 (the second hand).\n");
    print("kSecondEnds", 40, 60, 6.0);
}
