// A second process for the single-instance tests: "send service topic command" hands a command
// to a running server (exit 0 when acknowledged); "serve service topic" runs a server and prints
// "ready" and then "cmd:<command>" for every command it receives.
#include "ddeclient.h"
#include "ddeserver.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "send") == 0)
        return SendDdeExecute(argv[2], argv[4], argv[3]) ? 0 : 1;
    if (argc == 4 && std::strcmp(argv[1], "serve") == 0) {
        CDdeServer server;
        if (!server.Start(argv[2], argv[3])) {
            std::printf("failed\n");
            return 2;
        }
        QObject::connect(&server, &CDdeServer::execute, [](const QByteArray& command) {
            std::printf("cmd:%s\n", command.constData());
            std::fflush(stdout);
        });
        std::printf("ready\n");
        std::fflush(stdout);
        return QCoreApplication::exec();
    }
    std::fprintf(stderr, "usage: ddeprobe send|serve service topic [command]\n");
    return 64;
}
