#include <libindi/baseclient.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
struct C : INDI::BaseClient {
    std::atomic<bool> gone{false};
    void serverDisconnected(int) override { gone = true; }
};
static long hwm() {
    std::ifstream f("/proc/self/status"); std::string l;
    while (std::getline(f, l)) if (l.rfind("VmHWM:", 0) == 0) return std::atol(l.c_str() + 6);
    return -1;
}
int main(int argc, char **argv) {
    C c; c.setServer("127.0.0.1", std::atoi(argv[1]));
    long before = hwm();
    if (!c.connectServer()) { std::puts("no connect"); return 1; }
    auto t0 = std::chrono::steady_clock::now();
    while (!c.gone && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(std::atoi(argv[2])))
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::printf("libindi BaseClient: peak grew %ld kB, disconnected by itself: %s\n", hwm() - before, c.gone ? "yes" : "no");
    std::fflush(stdout);
    std::_Exit(0);
}
