// Process entry of orvelt-engine: reads the environment switches once, seeds
// the random generators, greets the client on standard output and serves
// commands from standard input. A malformed numeric switch ends the process
// with status 1 before the greeting.
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <stdexcept>

#include "base/environment_switches.h"
#include "base/random_stream.h"
#include "server/command_server.h"

int main() {
    std::ios::sync_with_stdio(false);
    std::cin.tie(nullptr);

    base::EnvironmentSwitches switches;
    try {
        switches = base::readEnvironmentSwitches();
    } catch (const std::invalid_argument& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }

    srand48(static_cast<long>(std::time(nullptr)));
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    RandomStream::setSeedBase(static_cast<int32_t>(std::time(nullptr)));

    CommandServer server(std::cin, std::cout, switches);
    server.greet();
    return server.run();
}
