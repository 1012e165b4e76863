#pragma once

// Files for tests that need a drive C: of their own.
#include <QCoreApplication>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <string_view>

namespace karnowex::test {

// An empty folder of the running test's own, named after it and the process so that tests run
// in parallel never share one. The test removes it when it ends.
inline std::filesystem::path freshTestFolder(std::string_view purpose) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("karnowex-" + std::string(purpose) + "-" + std::to_string(QCoreApplication::applicationPid()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

inline std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void writeBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace karnowex::test
