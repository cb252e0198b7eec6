// Process entry of orvelt-engine: seeds the random generators, greets the
// client on standard output and serves commands from standard input.
#include <cstdlib>
#include <ctime>
#include <iostream>

#include "base/random_stream.h"
#include "server/command_server.h"

int main() {
    std::ios::sync_with_stdio(false);
    std::cin.tie(nullptr);

    const bool oldSyntax = std::getenv("ORVELT_OLD_SYNTAX") != nullptr;

    srand48(static_cast<long>(std::time(nullptr)));
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    RandomStream::setSeedBase(static_cast<int32_t>(std::time(nullptr)));

    CommandServer server(std::cin, std::cout, oldSyntax);
    server.greet();
    return server.run();
}
