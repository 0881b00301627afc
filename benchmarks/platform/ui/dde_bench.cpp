// Times single-instance hand-offs: a client connects to a running server, sends an execute
// command and waits for the acknowledgement (the server acknowledges on its own thread).
//
//   dde_bench [hand-offs]
// Uses a private service folder under a temporary $XDG_RUNTIME_DIR.
#include "ddeclient.h"
#include "ddeserver.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    QTemporaryDir runtime;
    if (!runtime.isValid()) {
        std::fprintf(stderr, "dde_bench: no temporary folder\n");
        return 1;
    }
    setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);
    QCoreApplication app(argc, argv);
    CDdeServer server;
    if (!server.Start("OSW", "System")) {
        std::fprintf(stderr, "dde_bench: the server did not start\n");
        return 1;
    }
    int received = 0;
    QObject::connect(&server, &CDdeServer::execute, [&](const QByteArray&) { ++received; });

    using Clock = std::chrono::steady_clock;
    std::vector<double> ms;
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        const auto start = Clock::now();
        if (!SendDdeExecute("OSW", "[goto(\"/src/main.c\",\"12\")]", "System"))
            ++failed;
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    std::sort(ms.begin(), ms.end());
    std::printf("DDE hand-off (connect, send, acknowledge), %d runs: median "
                "%.3f ms, 99th percentile %.3f ms, max %.3f ms; %d failed, %d delivered\n",
                count, ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.back(), failed, received);
    std::printf("target: a hand-off within 200 ms\n");
    return failed == 0 && ms.back() < 200.0 ? 0 : 1;
}
