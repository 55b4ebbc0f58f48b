// Runs commands and measures them from outside, with nothing of the
// measuring program's own start-up in the figures.
//
//   measure startup ROUNDS -- COMMAND... [-- COMMAND...]...
//       Runs each command once a round, in a new random order each round so
//       that none always runs first, with standard input and output on
//       /dev/null; prints a line a round with each command's wall time in
//       nanoseconds, in the order given.
//   measure run FILE -- COMMAND...
//       One run with standard input from FILE and standard output on
//       /dev/null; prints "wall_ns cpu_us peak_rss_kib".
//   measure hold SECONDS -- COMMAND...
//       The same with standard input an empty pipe that stays open SECONDS
//       before it is closed, so the command waits at a read.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

struct result {
    long long wall_ns;
    long long cpu_us;
    long peak_rss_kib;
};

using command = std::vector<char*>;

[[noreturn]] void fail(const char* what) {
    std::perror(what);
    std::exit(2);
}

result run(command& argv, int stdin_fd, int stdout_fd, double hold_seconds, int close_after) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, stdin_fd, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, stdout_fd, STDOUT_FILENO);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        fail(argv[0]);
    }
    if (close_after >= 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(hold_seconds));
        close(close_after);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) < 0) {
        fail("wait4");
    }
    const auto stop = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&actions);
    const auto micros = [](const timeval& t) { return t.tv_sec * 1000000LL + t.tv_usec; };
    return {std::chrono::duration_cast<std::chrono::nanoseconds>(stop - start).count(),
            micros(usage.ru_utime) + micros(usage.ru_stime),
            usage.ru_maxrss};
}

std::vector<command> commands_after(int first, int argc, char** argv) {
    std::vector<command> commands;
    for (int i = first; i < argc; ++i) {
        if (std::string(argv[i]) == "--") {
            if (!commands.empty()) {
                commands.back().push_back(nullptr);
            }
            commands.emplace_back();
        } else if (!commands.empty()) {
            commands.back().push_back(argv[i]);
        }
    }
    if (commands.empty() || commands.back().empty()) {
        std::fputs("measure: no command\n", stderr);
        std::exit(2);
    }
    commands.back().push_back(nullptr);
    return commands;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fputs("usage: measure startup ROUNDS | run FILE | hold SECONDS -- COMMAND...\n",
                   stderr);
        return 2;
    }
    const std::string mode = argv[1];
    const int null_fd = open("/dev/null", O_RDWR);
    auto commands = commands_after(3, argc, argv);
    if (mode == "startup") {
        std::vector<long long> times(commands.size());
        std::vector<std::size_t> order(commands.size());
        std::iota(order.begin(), order.end(), 0);
        std::mt19937 random(std::random_device{}());
        for (int round = 0, rounds = std::atoi(argv[2]); round < rounds; ++round) {
            std::shuffle(order.begin(), order.end(), random);
            for (const std::size_t which : order) {
                times[which] = run(commands[which], null_fd, null_fd, 0, -1).wall_ns;
            }
            for (const long long wall_ns : times) {
                std::printf("%lld ", wall_ns);
            }
            std::printf("\n");
        }
        return 0;
    }
    result measured{};
    if (mode == "run") {
        const int input = open(argv[2], O_RDONLY);
        if (input < 0) {
            fail(argv[2]);
        }
        measured = run(commands.front(), input, null_fd, 0, -1);
    } else {
        int pipe_fds[2];
        if (pipe(pipe_fds) != 0) {
            fail("pipe");
        }
        fcntl(pipe_fds[1], F_SETFD, FD_CLOEXEC);
        measured = run(commands.front(), pipe_fds[0], null_fd, std::atof(argv[2]), pipe_fds[1]);
    }
    std::printf("%lld %lld %ld\n", measured.wall_ns, measured.cpu_us, measured.peak_rss_kib);
    return 0;
}
