// Runs a fuzz target over saved inputs without libFuzzer, so every build replays the corpus and
// every input that once crashed or hung. Arguments are files or folders (read recursively). An
// input that takes longer than KARNOWEX_REPLAY_TIMEOUT seconds (default 60) counts as a hang: the
// run stops there and fails, naming it, as libFuzzer's -timeout would.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<std::filesystem::path> inputsIn(const std::filesystem::path& path) {
    std::vector<std::filesystem::path> inputs;
    if (std::filesystem::is_directory(path)) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
            if (entry.is_regular_file() && entry.path().filename().string().front() != '.')
                inputs.push_back(entry.path());
        }
        std::sort(inputs.begin(), inputs.end());
    } else {
        inputs.push_back(path);
    }
    return inputs;
}

using Clock = std::chrono::steady_clock;

std::atomic<Clock::rep> inputStarted{0}; // 0 while no input runs
std::string currentInput;                // written before inputStarted is set

void watchForHangs(std::chrono::seconds limit) {
    std::thread([limit] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const Clock::rep started = inputStarted.load();
            if (started != 0 &&
                Clock::now() - Clock::time_point(Clock::duration(started)) > limit) {
                std::fprintf(stderr, "\nhang: %s took more than %lld s\n", currentInput.c_str(),
                             static_cast<long long>(limit.count()));
                std::_Exit(3);
            }
        }
    }).detach();
}

} // namespace

int main(int argc, char** argv) {
    LLVMFuzzerInitialize(&argc, &argv);
    const char* timeout = std::getenv("KARNOWEX_REPLAY_TIMEOUT");
    watchForHangs(std::chrono::seconds(timeout ? std::max(1, std::atoi(timeout)) : 60));
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        // A folder of crashers may not exist yet in a fresh checkout: nothing to replay there.
        if (!std::filesystem::exists(argv[i])) {
            std::printf("skipped, not found: %s\n", argv[i]);
            continue;
        }
        for (const auto& input : inputsIn(argv[i])) {
            std::ifstream file(input, std::ios::binary);
            const std::vector<char> bytes{std::istreambuf_iterator<char>(file),
                                          std::istreambuf_iterator<char>()};
            // The name goes out first, so a crash or a hang shows which input caused it.
            std::printf("%s (%zu bytes)", input.string().c_str(), bytes.size());
            std::fflush(stdout);
            currentInput = input.string();
            const auto start = Clock::now();
            inputStarted = start.time_since_epoch().count();
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            inputStarted = 0;
            const std::chrono::duration<double, std::milli> took = Clock::now() - start;
            std::printf(" %.1f ms\n", took.count());
            ++replayed;
        }
    }
    std::printf("replayed %d inputs\n", replayed);
    return replayed > 0 ? 0 : 1;
}
