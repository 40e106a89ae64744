// Runs the stand-ins as a program: prints the configuration that leads to them, and serves until its input ends.
#include <cstdio>
#include <exception>

#include "standins/demo/scenario.hpp"

int main() try {
    const standin::Scenario scenario;
    std::puts(scenario.Config().c_str());
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
} catch (const std::exception& error) {
    std::fprintf(stderr, "standins: %s\n", error.what());
    return 1;
}
